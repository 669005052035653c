# SPDX-License-Identifier: MIT
# Reads one version's section of the release notes (CHANGELOG.md): its date and
# its text. The configure step takes the date of the version being built for the
# manual pages, and the Debian changelog is made from the text, so neither is
# written a second time anywhere.

# korap_release_section(<changelog> <version> <date variable> [<text variable>])
# The section starts at the line "## [<version>] - YYYY-MM-DD" and runs to the
# next "## " heading or the end of the file. A missing section or date stops the
# caller: every version that is built has its release notes.
function(korap_release_section changelog version dateVar)
  file(READ "${changelog}" notes)
  set(heading "\n## [${version}] - ")
  string(FIND "${notes}" "${heading}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${changelog} has no section \"## [${version}] - YYYY-MM-DD\" for this version")
  endif()
  string(LENGTH "${heading}" headingLength)
  math(EXPR at "${at} + ${headingLength}")
  string(SUBSTRING "${notes}" ${at} -1 rest)
  string(REGEX MATCH "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\n" date "${rest}")
  if(NOT date)
    message(FATAL_ERROR "${changelog}: the heading of ${version} has no date YYYY-MM-DD")
  endif()
  string(STRIP "${date}" date)
  string(SUBSTRING "${rest}" 11 -1 rest)
  string(FIND "${rest}" "\n## " end)
  if(NOT end EQUAL -1)
    string(SUBSTRING "${rest}" 0 ${end} rest)
  endif()
  set(${dateVar} "${date}" PARENT_SCOPE)
  if(ARGC GREATER 3)
    set(${ARGV3} "${rest}" PARENT_SCOPE)
  endif()
endfunction()

# korap_date_seconds(<YYYY-MM-DD> <variable>): the seconds from 1970-01-01 to
# the start of that day in UTC, for a time stamp where no commit gives one.
function(korap_date_seconds date outVar)
  string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-0*([0-9]+)-0*([0-9]+)$" matched "${date}")
  if(NOT matched)
    message(FATAL_ERROR "korap_date_seconds: ${date} is not YYYY-MM-DD")
  endif()
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  set(day ${CMAKE_MATCH_3})
  # Days counted in years that start on the first of March, so that the leap
  # day falls at the end of a year.
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400 + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
  math(EXPR seconds "${days} * 86400")
  set(${outVar} ${seconds} PARENT_SCOPE)
endfunction()
