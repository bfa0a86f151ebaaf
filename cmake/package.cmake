# The Debian package: `cpack -G DEB` in the build folder (tools/setup.sh package)
# makes teknik-servis_<version>_amd64.deb from the install rules below.
#
#   /usr/lib/teknik-servis/      the program, kovanet-db, schema.sql, the report
#                                layouts and the private Firebird root (read
#                                only: the programs keep their files in each
#                                user's folder, see DataDir())
#   /usr/bin/                    teknik-servis and kovanet-db (links)
#   /usr/share/applications, icons/hicolor, metainfo, man/man1, doc
set(KOVANET_PACKAGE teknik-servis)
set(KOVANET_ID tr.com.bemara.TeknikServis)
set(KOVANET_LIBDIR lib/${KOVANET_PACKAGE})
set(KOVANET_STAGE ${CMAKE_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${KOVANET_STAGE})
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(_data_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

install(TARGETS TeknikServis kovanet-db RUNTIME DESTINATION ${KOVANET_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/schema.sql DESTINATION ${KOVANET_LIBDIR} PERMISSIONS ${_data_permissions})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Raporlar/ DESTINATION ${KOVANET_LIBDIR}/Raporlar
        FILE_PERMISSIONS ${_data_permissions})

# The private Firebird root as the build lays it out (cmake/runtime.cmake), with
# real copies of the system's files: the engine refuses a symbolic link to its
# character-set module.
install(FILES ${KOVANET_BIN_DIR}/firebird/firebird.conf DESTINATION ${KOVANET_LIBDIR}/firebird
        PERMISSIONS ${_data_permissions})
file(REAL_PATH ${FIREBIRD_INTL_LIBRARY} _intl)
install(FILES ${_intl} DESTINATION ${KOVANET_LIBDIR}/firebird/intl RENAME libfbintl.so
        PERMISSIONS ${_data_permissions})
get_filename_component(_intl_dir ${FIREBIRD_INTL_LIBRARY} DIRECTORY)
if(EXISTS ${_intl_dir}/fbintl.conf)
  file(REAL_PATH ${_intl_dir}/fbintl.conf _intl_conf)
  install(FILES ${_intl_conf} DESTINATION ${KOVANET_LIBDIR}/firebird/intl RENAME fbintl.conf
          PERMISSIONS ${_data_permissions})
endif()
if(FIREBIRD_MSG_FILE)
  file(REAL_PATH ${FIREBIRD_MSG_FILE} _msg)
  install(FILES ${_msg} DESTINATION ${KOVANET_LIBDIR}/firebird RENAME firebird.msg PERMISSIONS ${_data_permissions})
endif()

# The commands on the path.
foreach(link teknik-servis:TeknikServis kovanet-db:kovanet-db)
  string(REPLACE ":" ";" link ${link})
  list(GET link 0 name)
  list(GET link 1 target)
  file(CREATE_LINK ../lib/${KOVANET_PACKAGE}/${target} ${KOVANET_STAGE}/${name} SYMBOLIC)
  install(FILES ${KOVANET_STAGE}/${name} DESTINATION bin)
endforeach()

# The desktop menu: entry, icon, AppStream description.
install(FILES ${CMAKE_SOURCE_DIR}/package/${KOVANET_ID}.desktop DESTINATION share/applications
        PERMISSIONS ${_data_permissions})
install(FILES ${CMAKE_SOURCE_DIR}/package/icons/${KOVANET_ID}.svg DESTINATION share/icons/hicolor/scalable/apps
        PERMISSIONS ${_data_permissions})
foreach(size 48 256)
  install(FILES ${CMAKE_SOURCE_DIR}/package/icons/${KOVANET_ID}-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${KOVANET_ID}.png
          PERMISSIONS ${_data_permissions})
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/package/${KOVANET_ID}.metainfo.xml.in ${KOVANET_STAGE}/${KOVANET_ID}.metainfo.xml
               @ONLY)
install(FILES ${KOVANET_STAGE}/${KOVANET_ID}.metainfo.xml DESTINATION share/metainfo PERMISSIONS ${_data_permissions})

# Manual pages and the changelog, compressed as Debian wants them.
execute_process(COMMAND date -u -R -d ${KOVANET_RELEASE_DATE} OUTPUT_VARIABLE KOVANET_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${CMAKE_SOURCE_DIR}/package/changelog.in ${KOVANET_STAGE}/changelog @ONLY)
set(_compressed)
foreach(f ${CMAKE_SOURCE_DIR}/package/kovanet-db.1 ${CMAKE_SOURCE_DIR}/package/teknik-servis.1
          ${KOVANET_STAGE}/changelog)
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${KOVANET_STAGE}/${name}.gz
                     COMMAND gzip -9 -n -c ${f} > ${KOVANET_STAGE}/${name}.gz
                     DEPENDS ${f}
                     VERBATIM)
  list(APPEND _compressed ${KOVANET_STAGE}/${name}.gz)
endforeach()
add_custom_target(kovanet_package_files ALL DEPENDS ${_compressed})
install(FILES ${KOVANET_STAGE}/kovanet-db.1.gz ${KOVANET_STAGE}/teknik-servis.1.gz DESTINATION share/man/man1
        PERMISSIONS ${_data_permissions})
install(FILES ${KOVANET_STAGE}/changelog.gz ${CMAKE_SOURCE_DIR}/package/copyright
        DESTINATION share/doc/${KOVANET_PACKAGE} PERMISSIONS ${_data_permissions})

# The package itself.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KOVANET_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Bemara Yazılım")
set(CPACK_PACKAGE_CONTACT "Bemara Yazılım <destek@bemara.com.tr>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "technical-service tracking for computer repair shops (Turkish)")
set(CPACK_PACKAGE_DESCRIPTION
    "Teknik Servis Takibi keeps a computer service shop's customer cards,\n"
    "its field-service calls per working day with their staff and states,\n"
    "workshop intake forms with spare parts, and statistics. Several\n"
    "workstations share one Firebird database and see each other's changes\n"
    "at once. The user interface is Turkish and keyboard-driven.\n"
    "\n"
    "kovanet-db creates the database and sets up a shop's server and desks.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.bemara.com.tr")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so not found in the binaries: the client library, the
# embedded engine and the Turkish texts of Qt's standard dialogs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfbclient2, firebird3.0-server-core, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
