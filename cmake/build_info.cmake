# Writes the build-information source (version, commit, build type) from its
# template. Run with cmake -P at every build; the output is rewritten only when
# its text changes, so an unchanged commit recompiles nothing.
#
# Inputs: TEMPLATE, OUTPUT, SOURCE_DIR, FOUNTAIN_VERSION, FOUNTAIN_BUILD_TYPE.
set(FOUNTAIN_COMMIT "unknown")
find_program(GIT_PROGRAM git)
if(GIT_PROGRAM)
  execute_process(COMMAND ${GIT_PROGRAM} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE commit_result ERROR_QUIET)
  if(commit_result EQUAL 0 AND commit)
    set(FOUNTAIN_COMMIT ${commit})
    # Changes to tracked files that are not committed yet.
    execute_process(COMMAND ${GIT_PROGRAM} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
      OUTPUT_VARIABLE changes RESULT_VARIABLE status_result ERROR_QUIET)
    if(status_result EQUAL 0 AND NOT changes STREQUAL "")
      string(APPEND FOUNTAIN_COMMIT "-modified")
    endif()
  endif()
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
