/*
 * Reads the program's version from its own executable file. VersionTextOf loads the whole file,
 * and elfSection finds the ".fileversion" section through the ELF64 section-header table and the
 * section that holds the section names. The first sixteen bytes of that section are read as four
 * 32-bit words: the first must equal kSignature, and the third and fourth hold the four 16-bit
 * parts of "a.b.c.d". Any failure along the way gives the empty text, and VersionText applies this
 * to the running program's own path.
 */
#include "common/core/version.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdint>
#include <cstring>
#include <elf.h>

namespace {

constexpr std::uint32_t kSignature = 0xFEEF04BDu;

// Finds the named section of an ELF64 file and returns its bytes.
QByteArray elfSection(const QByteArray& file, const char* wanted)
{
    if (file.size() < static_cast<qsizetype>(sizeof(Elf64_Ehdr)))
        return {};
    Elf64_Ehdr eh;
    // The header is copied out with memcpy, so the byte array's alignment does not matter; the
    // copies of section headers below do the same.
    std::memcpy(&eh, file.constData(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
        return {};
    // Section headers must have exactly the size this code copies, and the name section must be
    // one of them, or reading by index would leave the table.
    if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum)
        return {};
    const auto fileSize = static_cast<std::uint64_t>(file.size());
    if (eh.e_shoff + std::uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr) > fileSize)
        return {};
    auto section = [&](int i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, file.constData() + eh.e_shoff + std::uint64_t(i) * sizeof(Elf64_Shdr), sizeof sh);
        return sh;
    };
    const Elf64_Shdr names = section(eh.e_shstrndx);
    if (names.sh_offset + names.sh_size > fileSize)
        return {};
    for (int i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr sh = section(i);
        if (sh.sh_name >= names.sh_size)
            continue;
        const char* name = file.constData() + names.sh_offset + sh.sh_name;
        const auto maxLen = names.sh_size - sh.sh_name;
        // strnlen limits the search for the terminator to the rest of the name section, so a name
        // with no terminator inside it is never read past the section's end; only an equal length
        // lets strcmp run.
        if (strnlen(name, maxLen) == std::strlen(wanted) && std::strcmp(name, wanted) == 0) {
            // A SHT_NOBITS section has no bytes in the file, so its offset and size describe
            // nothing to read.
            if (sh.sh_type == SHT_NOBITS || sh.sh_offset + sh.sh_size > fileSize)
                return {};
            return file.mid(static_cast<qsizetype>(sh.sh_offset), static_cast<qsizetype>(sh.sh_size));
        }
    }
    return {};
}

} // namespace

QString VersionTextOf(const QString& executablePath)
{
    QFile f(executablePath);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = f.readAll();
    const QByteArray record = elfSection(bytes, ".fileversion");
    if (record.size() < 16)
        return QString();
    std::uint32_t words[4];
    std::memcpy(words, record.constData(), sizeof words);
    if (words[0] != kSignature)
        return QString();
    const std::uint32_t ms = words[2];
    const std::uint32_t ls = words[3];
    return QStringLiteral("%1.%2.%3.%4").arg(ms >> 16).arg(ms & 0xFFFF).arg(ls >> 16).arg(ls & 0xFFFF);
}

QString VersionText()
{
    return VersionTextOf(QCoreApplication::applicationFilePath());
}
