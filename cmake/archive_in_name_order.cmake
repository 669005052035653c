# SPDX-License-Identifier: MIT
# Run by cpack after it made each package, before it copies it to the build
# folder. cpack's own .tar.gz and .zip hold the files in the order the file
# system lists them, which differs from one machine to another, so these two
# are made again from the same tree: the files in name order, every time the
# package's time (SOURCE_DATE_EPOCH, set by cmake/package_time.cmake), owner
# and group 0 with no names, the permissions those of the install whatever the
# umask, and no time or name in the gzip header. The .tar.gz with GNU tar and
# gzip, the .zip with Info-ZIP's zip without its extra fields (the owner, and
# times beside the one in local time that every zip holds, taken in UTC here).
# Where the tool is missing, cpack's package stays, and a warning says it is
# not reproducible.
if(NOT CPACK_GENERATOR MATCHES "^(TGZ|ZIP)$")
  return()
endif()
list(GET CPACK_PACKAGE_FILES 0 package)
get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} NAME)
get_filename_component(parent ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
set(time $ENV{SOURCE_DATE_EPOCH})

function(korap_run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${parent} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "making ${package} again in name order: ${ARGN} failed")
  endif()
endfunction()

if(CPACK_GENERATOR STREQUAL "TGZ")
  execute_process(COMMAND tar --sort=name --version OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(WARNING "GNU tar 1.28 or later not found: ${package} keeps the order of the file system and is not reproducible")
    return()
  endif()
  file(REMOVE ${package})
  korap_run(tar --sort=name --format=gnu --mtime=@${time} --owner=0 --group=0 --numeric-owner
            --mode=u=rwX,go=rX -cf - ${top} COMMAND gzip -9n OUTPUT_FILE ${package})
else()
  find_program(KORAP_ZIP zip)
  find_program(KORAP_TOUCH touch)
  if(NOT KORAP_ZIP OR NOT KORAP_TOUCH)
    message(WARNING "zip or touch not found: ${package} keeps the order of the file system and is not reproducible")
    return()
  endif()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${parent} ${CPACK_TEMPORARY_DIRECTORY}/*)
  list(SORT files)
  korap_run(${KORAP_TOUCH} -d @${time} ${files})
  file(REMOVE ${package})
  korap_run(${CMAKE_COMMAND} -E env TZ=UTC0 ${KORAP_ZIP} -X -D -9 -q ${package} ${files})
endif()
