# The Firebird C client: only its headers at build time. The library itself
# (libfbclient.so.2) is loaded by the program when it is first needed, so a
# machine without it still starts the program and hears why it cannot connect.
find_path(FIREBIRD_INCLUDE_DIR ibase.h PATH_SUFFIXES firebird REQUIRED)
add_library(Firebird::headers INTERFACE IMPORTED)
set_target_properties(Firebird::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${FIREBIRD_INCLUDE_DIR})

# The system's character-set module; the private root beside the programs needs
# a real copy or hard link of it (a symbolic link is not accepted by the engine).
find_file(FIREBIRD_INTL_LIBRARY libfbintl.so
  PATHS /usr/lib/x86_64-linux-gnu/firebird/3.0/intl /usr/lib/firebird/3.0/intl
  NO_DEFAULT_PATH)
find_file(FIREBIRD_MSG_FILE firebird.msg
  PATHS /usr/lib/x86_64-linux-gnu/firebird/3.0 /usr/lib/firebird/3.0 /usr/share/firebird/3.0
  NO_DEFAULT_PATH)
