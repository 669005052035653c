# SPDX-License-Identifier: MIT
# Read by cpack before each package: the one time every package holds, so that
# two builds of the same commit give the same bytes. SOURCE_DATE_EPOCH, where
# the caller sets it, wins; otherwise it is the time of the commit built, and
# in a tree without its history (a copy, an unpacked source archive) the start
# of the release date in the release notes. Set in cpack's environment, it is
# every file's time in its .deb and archives, the date of the Debian changelog
# (cmake/debian_tree.cmake) and the time of the archives made again in name
# order (cmake/archive_in_name_order.cmake) and of the Windows installer
# (cmake/windows_installer.cmake), and the MinGW-w64 strip that cpack runs
# writes it as korap.exe's link time.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  # The commit only of this tree's own repository, not of one that holds a copy.
  set(commitTime "")
  execute_process(COMMAND git -C "${CPACK_KORAP_SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE gitTop OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0)
    file(REAL_PATH "${gitTop}" gitTop)
    file(REAL_PATH "${CPACK_KORAP_SOURCE_DIR}" sourceTop)
    if(gitTop STREQUAL sourceTop)
      execute_process(COMMAND git -C "${CPACK_KORAP_SOURCE_DIR}" log -1 --format=%ct
                      OUTPUT_VARIABLE commitTime OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  if(commitTime MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commitTime})
  else()
    include(${CMAKE_CURRENT_LIST_DIR}/release_notes.cmake)
    korap_date_seconds(${CPACK_KORAP_RELEASE_DATE} releaseTime)
    set(ENV{SOURCE_DATE_EPOCH} ${releaseTime})
  endif()
endif()
