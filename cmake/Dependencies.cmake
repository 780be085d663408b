# Finding what the build needs, one call per dependency, each naming the Debian package that
# brings it: a missing one stops the configure with that package and the script that installs
# it, instead of CMake's own message.
#   orbiline_require_pkg(PREFIX MODULE PACKAGE...)      a pkg-config module, as PkgConfig::PREFIX
#   orbiline_require_package(NAME PACKAGE... [CONFIG])  find_package(NAME)
#   orbiline_require_program(VAR PROGRAM PACKAGE...)    an executable, its path in VAR
#   orbiline_require_file(VAR PATH PACKAGE...)          a file, its path in VAR (a cache entry)
include_guard(GLOBAL)

function(orbiline_missing what)
  string(REPLACE ";" " " packages "${ARGN}")
  message(FATAL_ERROR
    "${what} not found: it comes with the Debian package ${packages}.\n"
    "Install everything the build needs with: scripts/install-deps build\n"
    "(or leave out the part that needs it: -DORBILINE_WINDOW=OFF, -DORBILINE_TESTS=OFF, "
    "-DORBILINE_TOOLS=OFF).")
endfunction()

find_package(PkgConfig QUIET)
if(NOT PKG_CONFIG_FOUND)
  orbiline_missing("pkg-config" pkg-config)
endif()

macro(orbiline_require_pkg prefix module)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${module})
  if(NOT ${prefix}_FOUND)
    orbiline_missing("The pkg-config module ${module}" ${ARGN})
  endif()
endmacro()

macro(orbiline_require_package name)
  set(_orbiline_packages ${ARGN})
  set(_orbiline_mode)
  if("CONFIG" IN_LIST _orbiline_packages)
    list(REMOVE_ITEM _orbiline_packages CONFIG)
    set(_orbiline_mode CONFIG)
  endif()
  find_package(${name} ${_orbiline_mode} QUIET)
  if(NOT ${name}_FOUND)
    orbiline_missing("${name}" ${_orbiline_packages})
  endif()
endmacro()

function(orbiline_require_program var program)
  find_program(${var} ${program})
  if(NOT ${var})
    orbiline_missing("The program ${program}" ${ARGN})
  endif()
endfunction()

function(orbiline_require_file var path)
  set(${var} ${path} CACHE FILEPATH "${path}, from the Debian package ${ARGN}")
  if(NOT EXISTS "${${var}}")
    orbiline_missing("${${var}}" ${ARGN})
  endif()
endfunction()
