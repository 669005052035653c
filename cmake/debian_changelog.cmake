# SPDX-License-Identifier: MIT
# The Debian changelog of the package, made from the release notes: the section
# of the packaged version becomes the one entry, its "### Added" and the like
# top-level items and its list items their sub-items, every line re-wrapped to
# fit 79 columns. The entry is signed by the package's maintainer, dated by
# SOURCE_DATE_EPOCH (the commit's time while packaging), and goes to the
# distribution unstable with urgency medium. Included by the Debian packaging
# step, or run alone:
#   cmake -DCHANGELOG=CHANGELOG.md -DVERSION=1.1.0 -DMAINTAINER="Name <address>" \
#         -DOUTPUT=changelog -P cmake/debian_changelog.cmake
include(${CMAKE_CURRENT_LIST_DIR}/release_notes.cmake)

# korap_wrap(<text> <first prefix> <next prefix> <variable>): the words of the
# text, as many to a line as fit in 79 columns after the prefix; a word longer
# than that stands alone on its line.
function(korap_wrap text first next outVar)
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  string(STRIP "${text}" text)
  set(wrapped "")
  set(line "${first}")
  set(lineEmpty TRUE)
  while(NOT text STREQUAL "")
    string(FIND "${text}" " " space)
    if(space EQUAL -1)
      set(word "${text}")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${space} word)
      math(EXPR space "${space} + 1")
      string(SUBSTRING "${text}" ${space} -1 text)
    endif()
    if(lineEmpty)
      set(candidate "${line}${word}")
    else()
      set(candidate "${line} ${word}")
    endif()
    string(LENGTH "${candidate}" length)
    if(length GREATER 79 AND NOT lineEmpty)
      string(APPEND wrapped "${line}\n")
      set(line "${next}${word}")
    else()
      set(line "${candidate}")
    endif()
    set(lineEmpty FALSE)
  endwhile()
  set(${outVar} "${wrapped}${line}\n" PARENT_SCOPE)
endfunction()

# korap_debian_changelog(<changelog> <version> <maintainer> <variable>)
function(korap_debian_changelog changelog version maintainer outVar)
  korap_release_section("${changelog}" "${version}" date notes)
  set(entry "")
  set(item "")        # the item being gathered, its lines joined
  set(inGroup FALSE)  # under a "### " heading: items are sub-items
  string(APPEND notes "\n")
  while(NOT notes STREQUAL "")
    string(FIND "${notes}" "\n" end)
    string(SUBSTRING "${notes}" 0 ${end} line)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${notes}" ${end} -1 notes)
    string(STRIP "${line}" stripped)
    # An item ends at an empty line, a heading or the next item.
    if(stripped STREQUAL "" OR line MATCHES "^### " OR line MATCHES "^[-*] ")
      if(NOT item STREQUAL "")
        if(inGroup)
          korap_wrap("${item}" "    - " "      " wrapped)
        else()
          korap_wrap("${item}" "  * " "    " wrapped)
        endif()
        string(APPEND entry "${wrapped}")
        set(item "")
      endif()
    endif()
    if(line MATCHES "^### +(.*)$")
      korap_wrap("${CMAKE_MATCH_1}:" "  * " "    " wrapped)
      string(APPEND entry "${wrapped}")
      set(inGroup TRUE)
    elseif(line MATCHES "^[-*] +(.*)$")
      set(item "${CMAKE_MATCH_1}")
    elseif(NOT stripped STREQUAL "")
      string(APPEND item " ${stripped}")
    endif()
  endwhile()
  if(entry STREQUAL "")
    message(FATAL_ERROR "${changelog}: the section of ${version} is empty")
  endif()

  # The date in the form of RFC 5322, with English names whatever the locale.
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  string(TIMESTAMP weekday "%w" UTC)
  string(TIMESTAMP month "%m" UTC)
  math(EXPR month "${month} - 1")
  list(GET weekdays ${weekday} weekday)
  list(GET months ${month} month)
  string(TIMESTAMP stamp "${weekday}, %d ${month} %Y %H:%M:%S +0000" UTC)
  set(${outVar} "korap (${version}) unstable; urgency=medium\n\n${entry}\n -- ${maintainer}  ${stamp}\n"
      PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(name CHANGELOG VERSION MAINTAINER OUTPUT)
    if(NOT DEFINED ${name})
      message(FATAL_ERROR "debian_changelog.cmake: -D${name}= is missing")
    endif()
  endforeach()
  korap_debian_changelog("${CHANGELOG}" "${VERSION}" "${MAINTAINER}" text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
