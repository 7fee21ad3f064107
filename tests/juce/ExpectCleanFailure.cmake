# Runs the host on a bundle that does not exist: it must end with exit code 2
# and say why, not crash or report success.
execute_process(COMMAND ${HOST} ${BUNDLE}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result STREQUAL "2")
  message(FATAL_ERROR "expected exit code 2, got '${result}'\n${out}\n${err}")
endif()
if(NOT err MATCHES "bundle not found")
  message(FATAL_ERROR "expected a 'bundle not found' message, got:\n${err}")
endif()
