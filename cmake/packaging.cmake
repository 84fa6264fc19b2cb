# Install rules and the Debian package (Linux only). `make install` installs under PREFIX and
# honours DESTDIR; `make package` builds build/quiltforge_VERSION_amd64.deb with CPack.
include(GNUInstallDirs)

set(QF_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(QF_STAGED ${CMAKE_BINARY_DIR}/packaging)

# The files that name the version, and the gzip -9n copies Debian wants of the manual pages and
# the changelog (-n: no name or time stamp, so the package is the same every build).
find_program(QF_GZIP gzip REQUIRED)
foreach(page quiltforge.1 quiltforge-batch.1)
  configure_file(${QF_PACKAGING}/${page} ${QF_STAGED}/${page} @ONLY)
endforeach()
configure_file(${QF_PACKAGING}/changelog ${QF_STAGED}/changelog @ONLY)
configure_file(${QF_PACKAGING}/org.quiltforge.quiltforge.metainfo.xml
               ${QF_STAGED}/org.quiltforge.quiltforge.metainfo.xml @ONLY)
add_custom_command(OUTPUT ${QF_STAGED}/quiltforge.1.gz ${QF_STAGED}/quiltforge-batch.1.gz ${QF_STAGED}/changelog.gz
                   COMMAND ${QF_GZIP} -9nkf quiltforge.1 quiltforge-batch.1 changelog
                   WORKING_DIRECTORY ${QF_STAGED}
                   DEPENDS ${QF_STAGED}/quiltforge.1 ${QF_STAGED}/quiltforge-batch.1 ${QF_STAGED}/changelog)
add_custom_target(qf_packaging_files ALL DEPENDS ${QF_STAGED}/quiltforge.1.gz ${QF_STAGED}/quiltforge-batch.1.gz
                                                 ${QF_STAGED}/changelog.gz)

install(TARGETS quiltforge quiltforge-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QF_PACKAGING}/quiltforge.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QF_PACKAGING}/quiltforge-job.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME quiltforge.xml)
install(FILES ${QF_STAGED}/org.quiltforge.quiltforge.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 32 48 64 128 256)
  install(FILES ${QF_PACKAGING}/icons/quiltforge-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quiltforge.png)
endforeach()
install(FILES ${QF_PACKAGING}/icons/quiltforge.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${QF_STAGED}/quiltforge.1.gz ${QF_STAGED}/quiltforge-batch.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QF_PACKAGING}/copyright ${QF_STAGED}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quiltforge)
# The bundled jobs and their images, as examples/bundled.list names them: not the script that
# draws them, nor what a run left in examples/ (output folders, notes). An edited list configures again.
set(QF_EXAMPLES_LIST ${CMAKE_SOURCE_DIR}/examples/bundled.list)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QF_EXAMPLES_LIST})
file(STRINGS ${QF_EXAMPLES_LIST} QF_EXAMPLE_FILES REGEX "^[^#]")
foreach(example ${QF_EXAMPLE_FILES})
  get_filename_component(folder ${example} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/examples/${example} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quiltforge/examples/${folder})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quiltforge)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "quiltforge developers <packages@quiltforge.org>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quiltforge.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "transition tiles between two terrains for 2D tile maps")
# The synopsis comes from the summary; CPack puts this text under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "From two base terrain tiles and red/green masks it composes the twelve
transition tiles a tile map needs, square or isometric, with a live preview.")
set(CPACK_PACKAGE_FILE_NAME quiltforge_${PROJECT_VERSION}_amd64)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
