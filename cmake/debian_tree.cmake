# SPDX-License-Identifier: MIT
# Run by cpack on the tree it installed for a package, before it packs it; for
# the .deb alone, it makes that tree what Debian asks of a package: the manual
# pages compressed, the licence as a machine-readable copyright file, and a
# changelog made from the release notes, both beside the README. Compressed
# with gzip -9n: the best compression, and no name or time in the header.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/debian_changelog.cmake)
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/${CPACK_KORAP_DOCDIR})

function(korap_gzip file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${file} failed")
  endif()
endfunction()

# A file written here gets the permissions of the installed ones, whatever the
# umask.
function(korap_write file text)
  file(WRITE ${file} "${text}")
  file(CHMOD ${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

file(GLOB_RECURSE pages ${root}/${CPACK_KORAP_MANDIR}/*.1)
foreach(page IN LISTS pages)
  korap_gzip(${page})
endforeach()

# The copyright file in the format of copyright-format 1.0, from LICENSE: its
# notice gives the Copyright field, its permission text the licence, each line
# indented by one blank and an empty line written as " .". Debian's name of
# this licence is Expat.
file(READ ${CPACK_KORAP_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "\nCopyright \\(c\\) ([^\n]+)\n" notice "${licence}")
string(FIND "${licence}" "Permission is hereby granted" permission)
if(NOT notice OR permission EQUAL -1)
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line or no MIT permission text to put in the copyright file")
endif()
set(holder "${CMAKE_MATCH_1}")
string(SUBSTRING "${licence}" ${permission} -1 licence)
string(STRIP "${licence}" licence)
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
korap_write(${doc}/copyright "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}
Upstream-Contact: ${CPACK_DEBIAN_PACKAGE_MAINTAINER}

Files: *
Copyright: ${holder}
License: Expat
 ${licence}
")
file(REMOVE ${doc}/LICENSE)

korap_debian_changelog(${CPACK_KORAP_SOURCE_DIR}/CHANGELOG.md ${CPACK_PACKAGE_VERSION}
                       "${CPACK_DEBIAN_PACKAGE_MAINTAINER}" changelog)
korap_write(${doc}/changelog "${changelog}")
korap_gzip(${doc}/changelog)
