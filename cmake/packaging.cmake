# SPDX-License-Identifier: MIT
# Installation and packages. On Linux the program, the README, the licence and
# both manual pages go where a Debian system keeps them, and cpack makes a
# .tar.gz and a .deb of that tree; the .deb's tree is then made what Debian asks
# for (cmake/debian_tree.cmake). On Windows everything lies in one folder: the
# statically linked korap.exe, which needs no DLL beside the system's own, the
# README, the licence and the manual pages, each page also rendered as plain
# text (CR LF line ends) when groff is at hand, since Windows has no man; cpack
# makes a .zip of it, and cmake/windows_installer.cmake an .msi installer of
# the program, the README and the licence. Every package is the same, byte for byte, from any build of
# the same commit: cmake/package_time.cmake gives them one time, and
# cmake/archive_in_name_order.cmake and cmake/deb_member_modes.cmake take out
# what cpack would take from the machine.
#   cmake --build build --target package          # or: cd build && cpack
set(CPACK_PACKAGE_NAME korap)
set(CPACK_PACKAGE_VENDOR "KORAP")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Who answers for the packages: the Debian package's Maintainer field and the
# signature of its changelog. The project has no mail domain of its own yet;
# example.org stands for it until it has one.
set(KORAP_MAINTAINER "KORAP developers <korap@example.org>")
set(CPACK_PACKAGE_CONTACT "${KORAP_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "determinant of a square matrix typed at the keyboard")
set(CPACK_PACKAGE_DESCRIPTION [[
KORAP asks for the order of a square matrix, 1 to 99, and for its elements,
column by column, one value a line, at a text console or from a redirected
file. It reduces the matrix to lower-triangular form by Gaussian elimination
with row exchanges, twice, in 80-bit extended arithmetic, and shows the
determinant and its tolerance in a framed box, with a warning when the result
is not to be trusted. Every run writes the matrix and its reduced form as two
code page 437 text reports in the current directory. The dialogue is in
Italian; the manual page is in English and in Italian.]])
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
# What the steps of cpack below read, beside the CPACK_ settings above.
set(CPACK_KORAP_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_KORAP_RELEASE_DATE ${KORAP_RELEASE_DATE})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_time.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_tree.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/archive_in_name_order.cmake
                             ${PROJECT_SOURCE_DIR}/cmake/deb_member_modes.cmake
                             ${PROJECT_SOURCE_DIR}/cmake/windows_installer.cmake)
# Folders as Debian wants them, whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  install(TARGETS korap RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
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
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_KORAP_DOCDIR ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_KORAP_MANDIR ${CMAKE_INSTALL_MANDIR})
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORAP_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  find_program(KORAP_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(KORAP_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the C library it links: the C++ run-time is inside
  endif()
endif()
include(CPack)
