# The package's documentation files, made at configure time from the
# repository's LICENSE and CHANGELOG.md: the copyright file in Debian's
# machine-readable format and the changelog in Debian's format, compressed
# at build time. Included by packaging.cmake, which names the maintainer.
set(QUARVEL_LICENSE_FILE ${CMAKE_SOURCE_DIR}/LICENSE)
set(QUARVEL_CHANGELOG_FILE ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUARVEL_LICENSE_FILE} ${QUARVEL_CHANGELOG_FILE})

# Copyright: the holder's line and the licence text that follows it, each
# text line indented by one blank and each empty line written " .".
file(STRINGS ${QUARVEL_LICENSE_FILE} license_lines)
set(holder "")
set(license_text "")
foreach(line IN LISTS license_lines)
  if(holder STREQUAL "")
    if(line MATCHES "^Copyright \\(c\\) (.+)$")
      set(holder "${CMAKE_MATCH_1}")
    endif()
  elseif(line STREQUAL "")
    string(APPEND license_text " .\n")
  else()
    string(APPEND license_text " ${line}\n")
  endif()
endforeach()
if(holder STREQUAL "")
  message(FATAL_ERROR "LICENSE has no \"Copyright (c) ...\" line")
endif()
string(REGEX REPLACE "^ \\.\n" "" license_text "${license_text}")
# Debian's name for the MIT licence that expat also uses.
set(QUARVEL_COPYRIGHT_FILE ${CMAKE_BINARY_DIR}/doc/copyright)
file(WRITE ${QUARVEL_COPYRIGHT_FILE}
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${PROJECT_NAME}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n"
  "\n"
  "License: Expat\n"
  "${license_text}")

# The day of the week of a date, for the changelog's RFC 5322 dates
# (Zeller's congruence).
function(quarvel_weekday year month day out)
  if(month LESS 3)
    math(EXPR month "${month} + 12")
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR k "${year} % 100")
  math(EXPR j "${year} / 100")
  math(EXPR h "(${day} + (13 * (${month} + 1)) / 5 + ${k} + ${k} / 4 + ${j} / 4 + 5 * ${j}) % 7")
  list(GET QUARVEL_WEEKDAYS ${h} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()
set(QUARVEL_WEEKDAYS Sat Sun Mon Tue Wed Thu Fri)
set(QUARVEL_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

# Changelog: every "## VERSION - YYYY-MM-DD" heading of CHANGELOG.md opens
# an entry, its "- " items become "  * " items, their continuation lines keep
# their place under the item's text.
file(STRINGS ${QUARVEL_CHANGELOG_FILE} changelog_lines)
set(changelog "")
set(trailer "")
set(first_version "")
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^## ([0-9][^ ]*) - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    set(version ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_2})
    math(EXPR month "${CMAKE_MATCH_3}")
    math(EXPR day "${CMAKE_MATCH_4}")
    if(first_version STREQUAL "")
      set(first_version ${version})
    endif()
    quarvel_weekday(${year} ${month} ${day} weekday)
    math(EXPR month_index "${month} - 1")
    list(GET QUARVEL_MONTHS ${month_index} month_name)
    string(APPEND changelog "${trailer}${PROJECT_NAME} (${version}) unstable; urgency=medium\n\n")
    set(trailer "\n -- ${QUARVEL_PACKAGE_MAINTAINER}  ${weekday}, ${day} ${month_name} ${year} 00:00:00 +0000\n\n")
  elseif(trailer STREQUAL "")
    # The file's own heading and introduction.
  elseif(line MATCHES "^- (.*)$")
    string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.*)$")
    string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md: a line that is no heading, item or continuation: ${line}")
  endif()
endforeach()
if(NOT first_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md: the newest entry is ${first_version}, the project version ${PROJECT_VERSION}")
endif()
string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
set(QUARVEL_CHANGELOG ${CMAKE_BINARY_DIR}/doc/changelog)
file(WRITE ${QUARVEL_CHANGELOG} "${changelog}${trailer}")

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${QUARVEL_GZIP} -9 -n -k -f ${QUARVEL_CHANGELOG}
  DEPENDS ${QUARVEL_CHANGELOG}
  COMMENT "Compressing the changelog")
add_custom_target(quarvel_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)

install(FILES ${QUARVEL_COPYRIGHT_FILE} ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
