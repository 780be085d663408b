# Builds of the programs with one of the libraries they load given a soname that does not exist,
# as on a machine without its package: build/without/orbiline-without-proj and so on.
foreach(key ${ORBILINE_LOADED_LIBRARIES})
  string(TOLOWER ${key} lower)
  set(names ${CMAKE_BINARY_DIR}/generated/library_names_without_${lower}.cpp)
  orbiline_library_names(${names} ${key})
  add_executable(orbiline-without-${lower} ${names})
  target_include_directories(orbiline-without-${lower} PRIVATE src)
  target_link_libraries(orbiline-without-${lower} PRIVATE orbiline_main)
  set(programs orbiline-without-${lower})
  if(NOT key STREQUAL "Sdl")
    add_executable(orbiline-export-without-${lower} ${names} tools/export/main.cpp)
    target_include_directories(orbiline-export-without-${lower} PRIVATE src)
    target_link_libraries(orbiline-export-without-${lower} PRIVATE orbiline_export_lib
      CLI11::CLI11)
    list(APPEND programs orbiline-export-without-${lower})
  endif()
  set_target_properties(${programs} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
    ${CMAKE_BINARY_DIR}/without)
  add_dependencies(test_${name} ${programs})
endforeach()
if(ORBILINE_WINDOW)
  target_compile_definitions(test_${name} PRIVATE ORBILINE_TEST_WINDOW=1)
endif()
