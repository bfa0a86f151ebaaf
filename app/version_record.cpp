// The file-version record of the program, kept in a section of its own in the
// executable file so that the program (and anyone else) can read it from the
// file: a fixed-size record in the layout of a fixed file-information block.
#include <cstdint>

namespace {

struct FixedFileInfo
{
    std::uint32_t signature;
    std::uint32_t structVersion;
    std::uint32_t fileVersionMS;
    std::uint32_t fileVersionLS;
    std::uint32_t productVersionMS;
    std::uint32_t productVersionLS;
    std::uint32_t fileFlagsMask;
    std::uint32_t fileFlags;
    std::uint32_t fileOS;
    std::uint32_t fileType;
    std::uint32_t fileSubtype;
    std::uint32_t fileDateMS;
    std::uint32_t fileDateLS;
};

constexpr std::uint32_t ms = (KOVANET_VERSION_MAJOR << 16) | KOVANET_VERSION_MINOR;
constexpr std::uint32_t ls = (KOVANET_VERSION_RELEASE << 16) | KOVANET_VERSION_BUILD;

[[gnu::used, gnu::section(".fileversion")]] const FixedFileInfo kFileVersion = {
    0xFEEF04BDu, 0x00010000u, ms, ls, ms, ls, 0x3Fu, 0u, 0u, 1u, 0u, 0u, 0u};

} // namespace
