# Lays out the folder of the programs: BIN_DIR/firebird (private Firebird root),
# BIN_DIR/Raporlar (report layouts, copied from the sources when newer) and
# BIN_DIR/BMData.
file(MAKE_DIRECTORY ${BIN_DIR}/firebird/intl ${BIN_DIR}/firebird/lock ${BIN_DIR}/BMData ${BIN_DIR}/Raporlar)
file(WRITE ${BIN_DIR}/firebird/firebird.conf.new
  "# Private configuration of the embedded engine: several programs on this\n"
  "# machine share one database file.\n"
  "ServerMode = SuperClassic\n"
  "# A program that dies holding locks (killed, crashed, switched off) is found\n"
  "# by the others only when one waiting for its locks looks for dead processes:\n"
  "# every DeadlockTimeout seconds (the engine's default, 10, stops everybody's\n"
  "# saves that long), here once a second.\n"
  "DeadlockTimeout = 1\n")
file(COPY_FILE ${BIN_DIR}/firebird/firebird.conf.new ${BIN_DIR}/firebird/firebird.conf ONLY_IF_DIFFERENT)
file(REMOVE ${BIN_DIR}/firebird/firebird.conf.new)
if(NOT EXISTS ${BIN_DIR}/firebird/intl/libfbintl.so)
  file(CREATE_LINK ${INTL_LIBRARY} ${BIN_DIR}/firebird/intl/libfbintl.so COPY_ON_ERROR)
endif()
get_filename_component(_intl_dir ${INTL_LIBRARY} DIRECTORY)
if(EXISTS ${_intl_dir}/fbintl.conf)
  file(COPY_FILE ${_intl_dir}/fbintl.conf ${BIN_DIR}/firebird/intl/fbintl.conf ONLY_IF_DIFFERENT)
endif()
if(MSG_FILE AND EXISTS ${MSG_FILE})
  file(COPY_FILE ${MSG_FILE} ${BIN_DIR}/firebird/firebird.msg ONLY_IF_DIFFERENT)
endif()
file(GLOB _layouts ${SRC_DIR}/Raporlar/*)
foreach(f ${_layouts})
  get_filename_component(n ${f} NAME)
  if(NOT EXISTS ${BIN_DIR}/Raporlar/${n} OR ${f} IS_NEWER_THAN ${BIN_DIR}/Raporlar/${n})
    file(COPY_FILE ${f} ${BIN_DIR}/Raporlar/${n})
  endif()
endforeach()
