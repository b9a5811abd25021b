# `cmake --install` with the prefix /usr into a fresh DESTDIR, as a package is made: it lays out
# every file (the autostart entry in /etc/xdg, where sessions read it), writes nothing into the
# build tree, the entries name the installed programs and pass desktop-file-validate, and the
# installed programs find their bundles there (--version reads the bundle).
# Usage: cmake -DBUILD_DIR=... -P install_layout.cmake
string(RANDOM LENGTH 8 tag)
set(destdir ${BUILD_DIR}/install-test-${tag})
set(prefix ${destdir}/usr)
file(REMOVE_RECURSE ${destdir})
set(failures "")
macro(fail text)
  string(APPEND failures "  ${text}\n")
endmacro()

# Entries used to be made in the build tree first, where two installs could swap them.
file(REMOVE_RECURSE ${BUILD_DIR}/installed-entries)
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${destdir} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}${err}")
endif()
if(EXISTS ${BUILD_DIR}/installed-entries)
  fail("the install wrote entries into the build tree (installed-entries/)")
endif()

set(programs myvko doruvez wakro mirelo)
set(expected bin/orvenda-notification-agent
             share/dbus-1/services/com.orvenda.wakro.NotificationAgent.service
             ../etc/xdg/autostart/orvenda-notification-agent.desktop
             share/orvenda/wakro.bundle/fontawesome.ttf
             share/orvenda/myvko.bundle/ManagementConsole.xml)
foreach(program ${programs})
  list(APPEND expected bin/${program} share/orvenda/${program}.bundle/Info.json
                       share/applications/${program}.desktop share/icons/hicolor/scalable/apps/${program}.svg)
endforeach()
foreach(file ${expected})
  if(NOT EXISTS ${prefix}/${file})
    fail("missing ${file}")
  endif()
endforeach()
file(GLOB installed_programs RELATIVE ${prefix}/bin ${prefix}/bin/*)
list(SORT installed_programs)
set(wanted_programs ${programs} orvenda-notification-agent)
list(SORT wanted_programs)
if(NOT installed_programs STREQUAL wanted_programs)
  fail("bin/ holds ${installed_programs}, not ${wanted_programs}")
endif()
file(GLOB_RECURSE stamps ${prefix}/*.made)
if(stamps)
  fail("build stamps installed: ${stamps}")
endif()

# Every program an entry starts is an installed one; the agent's two entries start it alike.
set(entries share/dbus-1/services/com.orvenda.wakro.NotificationAgent.service
            ../etc/xdg/autostart/orvenda-notification-agent.desktop)
foreach(program ${programs})
  list(APPEND entries share/applications/${program}.desktop)
endforeach()
foreach(entry ${entries})
  if(NOT EXISTS ${prefix}/${entry})
    continue()
  endif()
  file(STRINGS ${prefix}/${entry} exec REGEX "^Exec=")
  string(REGEX MATCHALL "\"[^\"]*\"" paths "${exec}")
  if(NOT paths)
    fail("${entry}: no program in ${exec}")
  endif()
  foreach(quoted ${paths})
    string(REPLACE "\"" "" path ${quoted})
    string(FIND "${path}" "/usr/" at)
    if(NOT at EQUAL 0 OR NOT EXISTS ${destdir}${path})
      fail("${entry} names ${path}, which is not installed")
    endif()
  endforeach()
endforeach()
file(STRINGS ${prefix}/share/dbus-1/services/com.orvenda.wakro.NotificationAgent.service name REGEX "^Name=")
if(NOT name STREQUAL "Name=com.orvenda.wakro.NotificationAgent")
  fail("the service file is for ${name}")
endif()
foreach(program ${programs})
  if(EXISTS ${prefix}/share/applications/${program}.desktop)
    file(STRINGS ${prefix}/share/applications/${program}.desktop icon REGEX "^Icon=")
    if(NOT icon STREQUAL "Icon=${program}")
      fail("${program}.desktop shows ${icon}")
    endif()
  endif()
endforeach()

# Every desktop entry is one a desktop accepts.
find_program(validate desktop-file-validate)
if(validate)
  foreach(entry ${entries})
    if(entry MATCHES "\\.desktop$" AND EXISTS ${prefix}/${entry})
      execute_process(COMMAND ${validate} ${prefix}/${entry} RESULT_VARIABLE status OUTPUT_VARIABLE out
                      ERROR_VARIABLE err)
      if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
        fail("desktop-file-validate ${entry}: ${out}${err}")
      endif()
    endif()
  endforeach()
else()
  message(STATUS "desktop-file-validate is not installed (desktop-file-utils): the entries are not validated")
endif()

# Run from the prefix, each program reads its version from its installed bundle.
set(names myvko "myVKO 1.0" doruvez "doruvez 1.0" wakro "wakro 1.0" mirelo "mirelo 1.0")
while(names)
  list(POP_FRONT names program version)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=ORVENDA_BUNDLE ORVENDA_HOME=${prefix}/home
                          ${prefix}/bin/${program} --version
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT out STREQUAL version)
    fail("${program} --version gave ${status}: '${out}' '${err}', not '${version}'")
  endif()
endwhile()

if(failures)
  message(FATAL_ERROR "The installed layout under ${destdir} is wrong:\n${failures}")
endif()
file(REMOVE_RECURSE ${destdir})
