# Run by cpack before it packs (CPACK_PRE_BUILD_SCRIPTS): removes from the staged programs the
# sections that a plain strip leaves and Debian's dh_strip removes (.comment and .note).
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_STRIP_PROGRAM} --remove-section=.comment --remove-section=.note
    ${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
