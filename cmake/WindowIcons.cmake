# Each program's window icon: its desktop icon (<folder>/Desktop/<program>.svg) drawn at 64 x 64
# into its bundle as AppIcon.png, which the desktop host hands the window (_NET_WM_ICON).
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
foreach(app Shared/myvko Doruvez/doruvez Wakro/wakro Mirelo/mirelo)
  get_filename_component(folder ${app} DIRECTORY)
  get_filename_component(program ${app} NAME)
  if(NOT TARGET ${program})
    continue()
  endif()
  set(bundle ${CMAKE_BINARY_DIR}/${folder}/${program}.bundle)
  set(svg ${CMAKE_SOURCE_DIR}/${folder}/Desktop/${program}.svg)
  add_custom_command(OUTPUT ${bundle}/AppIcon.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bundle}
    COMMAND ${RSVG_CONVERT} -w 64 -h 64 -o ${bundle}/AppIcon.png ${svg}
    DEPENDS ${svg}
    COMMENT "Drawing ${program}'s window icon")
  add_custom_target(${program}_window_icon DEPENDS ${bundle}/AppIcon.png)
  add_dependencies(${program} ${program}_window_icon)
endforeach()
