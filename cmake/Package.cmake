# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of it (in a
# Release build configured with -DCMAKE_INSTALL_PREFIX=/usr):
#   bin/                          orbiline, orbiline-export, orbiline-sim
#   share/man/man1/               their manual pages, from man/*.1.scd by scdoc
#   share/orbiline/               the samples drive.log and WAYPOI.DAT
#   share/applications/, share/icons/hicolor/128x128/apps/   the desktop entry and its icon
#   share/doc/orbiline/           README.md, copyright, changelog.gz
#   lib/systemd/system/           orbiline-logger@.service (/lib/systemd/system for /usr)
include_guard(GLOBAL)
include(GNUInstallDirs)

orbiline_require_program(ORBILINE_SCDOC scdoc scdoc)
orbiline_require_program(ORBILINE_GZIP gzip gzip)

# NAME.gz beside NAME, the way Debian compresses manual pages and changelogs.
set(ORBILINE_GZIP_COMMAND ${ORBILINE_GZIP} -9 -n -k -f)

# Manual pages: build/man/NAME.1 (the test compares it with --help) and NAME.1.gz.
set(ORBILINE_MAN_PAGES orbiline)
if(ORBILINE_TOOLS)
  list(APPEND ORBILINE_MAN_PAGES orbiline-export orbiline-sim)
endif()
set(man_outputs)
foreach(page ${ORBILINE_MAN_PAGES})
  set(source ${CMAKE_SOURCE_DIR}/man/${page}.1.scd)
  set(roff ${CMAKE_BINARY_DIR}/man/${page}.1)
  add_custom_command(OUTPUT ${roff} ${roff}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "\"$0\" < \"$1\" > \"$2\"" ${ORBILINE_SCDOC} ${source} ${roff}
    COMMAND ${ORBILINE_GZIP_COMMAND} ${roff}
    DEPENDS ${source}
    COMMENT "Manual page ${page}(1)" VERBATIM)
  list(APPEND man_outputs ${roff}.gz)
  install(FILES ${roff}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The icon: the sky plot of the program's own canvas, at the 900th fix of the sample drive.
add_executable(icongen tools/icongen/icongen.cpp)
target_compile_options(icongen PRIVATE ${ORBILINE_WARNINGS})
target_link_libraries(icongen PRIVATE PNG::PNG)
set(icon_dir ${CMAKE_BINARY_DIR}/icon)
add_custom_command(OUTPUT ${icon_dir}/orbiline.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
  COMMAND ${CMAKE_COMMAND} -E env GPS= ASP= SPD= $<TARGET_FILE:orbiline> --headless --mode 0
    --file ${CMAKE_SOURCE_DIR}/samples/drive.log --start 259,112 --plot-mode 0 --scale 2
    --keys "at:900 F8 e" --png ${icon_dir}/canvas.png
  COMMAND icongen ${icon_dir}/canvas.png ${icon_dir}/orbiline.png 128
  WORKING_DIRECTORY ${icon_dir}
  DEPENDS orbiline icongen ${CMAKE_SOURCE_DIR}/samples/drive.log
  COMMENT "The icon, from the canvas" VERBATIM)

# The Debian changelog of a native package: this version.
set(ORBILINE_MAINTAINER "ORBILINE developers <orbiline@example.org>" CACHE STRING
  "The package's maintainer")
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog CONTENT
  "orbiline (${PROJECT_VERSION}) unstable; urgency=medium\n\n  * Version ${PROJECT_VERSION}.\n\n -- ${ORBILINE_MAINTAINER}  ${changelog_date}\n")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${ORBILINE_GZIP_COMMAND} ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog VERBATIM)
add_custom_target(orbiline_installed_files ALL
  DEPENDS ${man_outputs} ${icon_dir}/orbiline.png ${CMAKE_BINARY_DIR}/doc/changelog.gz)

# The systemd unit: where systemd looks for a package's units, under the prefix otherwise.
set(unit_dir ${CMAKE_INSTALL_LIBDIR}/systemd/system)
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  pkg_get_variable(unit_dir systemd systemdsystemunitdir)
  if(NOT unit_dir)
    set(unit_dir /lib/systemd/system)
  endif()
endif()
configure_file(packaging/orbiline-logger@.service.in
  ${CMAKE_BINARY_DIR}/systemd/orbiline-logger@.service @ONLY)

install(TARGETS orbiline RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(ORBILINE_TOOLS)
  install(TARGETS orbiline-export orbiline-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES samples/drive.log samples/WAYPOI.DAT DESTINATION ${CMAKE_INSTALL_DATADIR}/orbiline)
install(FILES packaging/orbiline.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${icon_dir}/orbiline.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
install(FILES README.md packaging/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_BINARY_DIR}/systemd/orbiline-logger@.service DESTINATION ${unit_dir})

# The Debian package: orbiline_VERSION_ARCH.deb. dpkg-shlibdeps finds the libraries the programs
# link; the ones they load by name (ORBILINE_LOADED_DEPENDS) are added by hand.
list(JOIN ORBILINE_LOADED_DEPENDS ", " loaded_depends)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbiline)
set(CPACK_PACKAGE_VENDOR "ORBILINE developers")
set(CPACK_PACKAGE_CONTACT "${ORBILINE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_STRIP_PROGRAM ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/StripForDebian.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${loaded_depends}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "live display for GPS receivers
ORBILINE shows the fix of a GPS receiver on one 640x200 two-colour
canvas: time, position, height, speed and heading with a compass, the
track on a scrolling plot, the eight channels with signal bars and a sky
plot, and the way to its waypoints. It reads the IPS-3000 receiver, any
NMEA 0183 receiver on a serial port or USB, or the gpsd daemon; it draws
in a window or headless into PNG pictures, logs every sentence, writes
comments and GPX tracks, and replays its logs.
.
The package also holds orbiline-export (recorded files to GPX),
orbiline-sim (a receiver simulator) and a systemd unit that logs a
receiver on a board without a screen.")
include(CPack)
