# SPDX-License-Identifier: MIT
# Read by cpack before each package: the one time every package holds, so that
# two builds of the same commit give the same bytes. SOURCE_DATE_EPOCH, where
# the caller sets it, wins; otherwise it is the time of the commit built, and
# in a tree without its history (a copy, an unpacked source archive) the start
# of the release date in the release notes. cpack's own archives, its .deb and
# every time stamp of the steps after it (cmake/debian_tree.cmake,
# cmake/archive_in_name_order.cmake) take it from there.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  execute_process(COMMAND git -C "${CPACK_KORAP_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE commitTime OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND commitTime MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commitTime})
  else()
    include(${CMAKE_CURRENT_LIST_DIR}/release_notes.cmake)
    korap_date_seconds(${CPACK_KORAP_RELEASE_DATE} releaseTime)
    set(ENV{SOURCE_DATE_EPOCH} ${releaseTime})
  endif()
endif()
