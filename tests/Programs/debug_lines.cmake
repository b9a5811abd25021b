# myVKO with a QA service set in its bundle: the SDK's lines about the settings that bundle sets
# ("Settings applied from info.plist file", "Cannot change the serverURL setting") are debug
# lines, on standard error only with ORVENDA_DEBUG.
# Usage: cmake -DPROGRAM=.../myvko -DBUNDLE=.../myvko.bundle -P debug_lines.cmake
string(RANDOM LENGTH 8 tag)
set(work ${CMAKE_CURRENT_BINARY_DIR}/debug-lines-${tag})
file(REMOVE_RECURSE ${work})
file(COPY ${BUNDLE}/ DESTINATION ${work}/myvko.bundle)
file(READ ${work}/myvko.bundle/Info.json info)
# A service on loopback that answers nothing: the start is all that is looked at.
string(JSON info SET "${info}" W2RServerURL "\"https://127.0.0.1:9/\"")
file(WRITE ${work}/myvko.bundle/Info.json "${info}")
set(failures "")
foreach(debug 0 1)
  file(REMOVE_RECURSE ${work}/home)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ORVENDA_DEBUG=${debug} ORVENDA_BUNDLE=${work}/myvko.bundle
                          SDL_AUDIODRIVER=dummy ${PROGRAM} --headless --run-for=0.3 --home ${work}/home
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "Settings applied from info.plist file" applied)
  string(FIND "${err}" "Cannot change the serverURL setting" locked)
  if(debug AND (applied EQUAL -1 OR locked EQUAL -1))
    string(APPEND failures "  with ORVENDA_DEBUG=1 the settings lines are missing:\n${err}\n")
  elseif(NOT debug AND (NOT applied EQUAL -1 OR NOT locked EQUAL -1))
    string(APPEND failures "  without ORVENDA_DEBUG the settings lines show:\n${err}\n")
  endif()
endforeach()
file(REMOVE_RECURSE ${work})
if(failures)
  message(FATAL_ERROR "myVKO's debug lines:\n${failures}")
endif()
