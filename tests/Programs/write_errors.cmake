# Every program's --help and --version: written, they end with 0; to a full disk (/dev/full),
# with 1 and a message on standard error, not silently.
# Usage: cmake -DPROGRAMS="path;path;..." -P write_errors.cmake
set(failures "")
foreach(program ${PROGRAMS})
  get_filename_component(name ${program} NAME)
  foreach(option --help --version)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ORVENDA_HOME=${CMAKE_CURRENT_BINARY_DIR}/write-errors-home
                            ${program} ${option}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0 OR out STREQUAL "")
      string(APPEND failures "  ${name} ${option} gave ${status} and '${out}'\n")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ORVENDA_HOME=${CMAKE_CURRENT_BINARY_DIR}/write-errors-home
                            ${program} ${option}
                    RESULT_VARIABLE status OUTPUT_FILE /dev/full ERROR_VARIABLE err)
    if(NOT status EQUAL 1 OR NOT err MATCHES "cannot write to standard output")
      string(APPEND failures "  ${name} ${option} > /dev/full gave ${status} and '${err}'\n")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE ${CMAKE_CURRENT_BINARY_DIR}/write-errors-home)
if(failures)
  message(FATAL_ERROR "Help and version:\n${failures}")
endif()
