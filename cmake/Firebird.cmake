# The Firebird C client library: no pkg-config or CMake package is shipped.
find_path(FIREBIRD_INCLUDE_DIR ibase.h PATH_SUFFIXES firebird REQUIRED)
find_library(FIREBIRD_LIBRARY NAMES fbclient REQUIRED)
add_library(Firebird::fbclient UNKNOWN IMPORTED)
set_target_properties(Firebird::fbclient PROPERTIES
  IMPORTED_LOCATION ${FIREBIRD_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${FIREBIRD_INCLUDE_DIR})

# The system's character-set module; the private root beside the programs needs
# a real copy or hard link of it (a symbolic link is not accepted by the engine).
find_file(FIREBIRD_INTL_LIBRARY libfbintl.so
  PATHS /usr/lib/x86_64-linux-gnu/firebird/3.0/intl /usr/lib/firebird/3.0/intl
  NO_DEFAULT_PATH)
find_file(FIREBIRD_MSG_FILE firebird.msg
  PATHS /usr/lib/x86_64-linux-gnu/firebird/3.0 /usr/lib/firebird/3.0 /usr/share/firebird/3.0
  NO_DEFAULT_PATH)
