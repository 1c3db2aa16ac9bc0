# What `cmake --install` puts in place: the program, its content pack in the data folder it looks
# in, a desktop entry with the icon the content generator draws, AppStream metadata, and the manual
# page made from the program's own option and key lists.
set(QV_APP_ID net.qvdemo.qvdemo)
# The day of this version's release, shown in the AppStream metadata (one place with the version).
set(QV_RELEASE_DATE 2026-12-18)
# A game's program goes into games/ beside bin/, as Debian's policy has it.
set(QV_INSTALL_BINDIR games CACHE STRING "Where the program is installed, relative to the prefix")
if(IS_ABSOLUTE ${QV_INSTALL_BINDIR})
  set(QV_INSTALL_FULL_BINDIR ${QV_INSTALL_BINDIR})
else()
  set(QV_INSTALL_FULL_BINDIR ${CMAKE_INSTALL_PREFIX}/${QV_INSTALL_BINDIR})
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/qvdemo.desktop.in ${CMAKE_BINARY_DIR}/${QV_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/metainfo.xml.in ${CMAKE_BINARY_DIR}/${QV_APP_ID}.metainfo.xml @ONLY)

add_executable(qvmanpage app/man_page_main.cpp)
target_link_libraries(qvmanpage PRIVATE qv_app)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/qvdemo.6
  COMMAND qvmanpage ${CMAKE_BINARY_DIR}/qvdemo.6 ${CMAKE_INSTALL_FULL_DATADIR}/games/qvdemo
  DEPENDS qvmanpage
  COMMENT "Writing the manual page qvdemo.6")
add_custom_target(manpage ALL DEPENDS ${CMAKE_BINARY_DIR}/qvdemo.6)

install(TARGETS qvdemo RUNTIME DESTINATION ${QV_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/qvdemo.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/${QV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/${QV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
if(QV_CONTENT)
  install(FILES ${CMAKE_BINARY_DIR}/do0z.avi DESTINATION ${QV_INSTALL_PACK_DIR})
  install(FILES ${CMAKE_BINARY_DIR}/qvdemo.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
endif()
