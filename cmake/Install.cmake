# `cmake --install build --prefix DIR`: the four programs and the notification agent in bin/, their
# bundles in share/orvenda (where a program in bin/ looks for its bundle), a desktop entry and an
# icon for each program, and the agent's session-bus service file and autostart entry. The entries
# name the programs by their installed paths, so they are written at install time, for the prefix
# given then.
include(GNUInstallDirs)

install(TARGETS myvko doruvez wakro mirelo orvenda-notification-agent RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(program myvko doruvez wakro mirelo)
  install(DIRECTORY $<TARGET_FILE_DIR:${program}>/${program}.bundle DESTINATION ${CMAKE_INSTALL_DATADIR}/orvenda
          PATTERN .made EXCLUDE)
endforeach()

# Writes TEMPLATE (a file ending in .in) into DESTINATION under the prefix (under DESTDIR when
# that is set), with @APP@ the installed PROGRAM, @BUNDLE@ its bundle and @AGENT@ the installed
# agent. The entry is made at install time, for the prefix given then, and written nowhere else
# (not into the build tree, where two installs would share it). SYSCONF: DESTINATION is under the
# system configuration folder, which for the prefix /usr is /etc (sessions read /etc/xdg only).
function(install_entry template destination program)
  cmake_parse_arguments(ENTRY "SYSCONF" "" "" ${ARGN})
  get_filename_component(name ${template} NAME)
  string(REGEX REPLACE "\\.in$" "" name ${name})
  set(sysconf "")
  if(ENTRY_SYSCONF)
    set(sysconf "if(prefix STREQUAL \"/usr\")\n      set(folder \"/${destination}\")\n    endif()")
  endif()
  install(CODE "
    get_filename_component(prefix \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
    set(APP \"\${prefix}/${CMAKE_INSTALL_BINDIR}/${program}\")
    set(AGENT \"\${prefix}/${CMAKE_INSTALL_BINDIR}/orvenda-notification-agent\")
    set(BUNDLE \"\${prefix}/${CMAKE_INSTALL_DATADIR}/orvenda/${program}.bundle\")
    set(folder \"\${prefix}/${destination}\")
    ${sysconf}
    file(READ \"${template}\" text)
    string(CONFIGURE \"\${text}\" text @ONLY)
    set(path \"\$ENV{DESTDIR}\${folder}/${name}\")
    message(STATUS \"Installing: \${path}\")
    file(WRITE \"\${path}\" \"\${text}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${folder}/${name}\")")
endfunction()

set(applications ${CMAKE_INSTALL_DATADIR}/applications)
set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(app Shared/myvko Doruvez/doruvez Wakro/wakro Mirelo/mirelo)
  get_filename_component(folder ${app} DIRECTORY)
  get_filename_component(program ${app} NAME)
  install_entry(${CMAKE_SOURCE_DIR}/${folder}/Desktop/${program}.desktop.in ${applications} ${program})
  install(FILES ${CMAKE_SOURCE_DIR}/${folder}/Desktop/${program}.svg DESTINATION ${icons})
endforeach()
install_entry(${CMAKE_SOURCE_DIR}/Wakro/Desktop/com.orvenda.wakro.NotificationAgent.service.in
              ${CMAKE_INSTALL_DATADIR}/dbus-1/services wakro)
install_entry(${CMAKE_SOURCE_DIR}/Wakro/Desktop/orvenda-notification-agent.desktop.in
              ${CMAKE_INSTALL_SYSCONFDIR}/xdg/autostart wakro SYSCONF)
