# SPDX-License-Identifier: MIT
# Installation and packages. On Linux the program, the README and both manual
# pages go where a Debian system keeps them, and cpack makes a .tar.gz and a
# .deb of that tree. On Windows everything lies in one folder: the statically
# linked korap.exe, which needs no DLL beside the system's own, the README and
# the manual pages, each page also rendered as plain text (CR LF line ends)
# when groff is at hand, since Windows has no man; cpack makes a .zip of it.
#   cmake --build build --target package          # or: cd build && cpack
set(CPACK_PACKAGE_NAME korap)
set(CPACK_PACKAGE_VENDOR "KORAP")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Determinant of a square matrix typed at the console, in 80-bit extended arithmetic")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  install(TARGETS korap RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  install(FILES ${CMAKE_BINARY_DIR}/man/korap.1 DESTINATION .)
  install(FILES ${CMAKE_BINARY_DIR}/man/it/korap.1 DESTINATION . RENAME korap.it.1)
  find_program(KORAP_GROFF groff)
  if(KORAP_GROFF)
    foreach(page korap korap.it)
      set(source ${CMAKE_BINARY_DIR}/man/korap.1)
      if(page STREQUAL "korap.it")
        set(source ${CMAKE_BINARY_DIR}/man/it/korap.1)
      endif()
      add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${page}.txt
                         COMMAND sh -c "${KORAP_GROFF} -man -Tutf8 -P-c -P-b -P-u '${source}' | sed 's/$/\\r/' > '${CMAKE_BINARY_DIR}/${page}.txt'"
                         DEPENDS ${source} VERBATIM)
      list(APPEND KORAP_RENDERED_PAGES ${CMAKE_BINARY_DIR}/${page}.txt)
    endforeach()
    add_custom_target(korap_manual_text ALL DEPENDS ${KORAP_RENDERED_PAGES})
    install(FILES ${KORAP_RENDERED_PAGES} DESTINATION .)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  include(GNUInstallDirs)
  install(TARGETS korap RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/man/korap.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_BINARY_DIR}/man/it/korap.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/it/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "KORAP maintainers")
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  find_program(KORAP_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(KORAP_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the C library it links: the C++ run-time is inside
  endif()
endif()
include(CPack)
