# SPDX-License-Identifier: MIT
# Run by cpack after it made each package. cpack's .deb gives its three members
# (debian-binary, control.tar.gz, data.tar.gz) the permissions the umask left
# them, so that two builds under different umasks differ in those bytes; each
# member's mode field in the ar header is set to 100644, what dpkg-deb writes.
# An ar header is 60 bytes after the 8 of "!<arch>\n": the name (16), the time
# (12), owner and group (6 each), the mode (8), the size (10) and "`\n"; each
# member starts at an even offset.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
list(GET CPACK_PACKAGE_FILES 0 package)
file(SIZE ${package} size)
file(READ ${package} magic LIMIT 8)
if(NOT magic STREQUAL "!<arch>\n")
  message(FATAL_ERROR "${package} is not an ar archive")
endif()
set(mode ${CPACK_TOPLEVEL_DIRECTORY}/deb-member-mode)
file(WRITE ${mode} "100644  ")
set(at 8)
while(at LESS size)
  file(READ ${package} header OFFSET ${at} LIMIT 60)
  string(SUBSTRING "${header}" 58 2 end)
  if(NOT end STREQUAL "`\n")
    message(FATAL_ERROR "${package}: no ar member header at byte ${at}")
  endif()
  string(SUBSTRING "${header}" 48 10 length)
  string(STRIP "${length}" length)
  math(EXPR field "${at} + 40")
  execute_process(COMMAND dd of=${package} bs=1 seek=${field} conv=notrunc status=none
                  INPUT_FILE ${mode} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${package}: the mode of the member at byte ${at} could not be set")
  endif()
  math(EXPR at "${at} + 60 + ${length} + ${length} % 2")
endwhile()
