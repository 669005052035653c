# SPDX-License-Identifier: MIT
# Run by cpack after it made the Windows .zip: the Windows installer of the
# same files, korap-VERSION-windows-x86_64.msi beside the .zip, built by wixl
# (Debian's wixl, of msitools) from packaging/korap.wxs. Two builds of one
# version give the same bytes: the product and package codes are derived from
# the version (a new version gets new ones, as Windows Installer wants), the
# cabinet's file times are SOURCE_DATE_EPOCH (set by cmake/package_time.cmake)
# taken in UTC, and wixl, which stamps the summary information with the time
# it runs and a random revision code, runs under faketime at that same time
# and has the revision code set to the package code afterwards (msibuild).
# wixl 0.101 knows no <Environment>, so the row that puts the folder on the
# user's PATH, and the two standard actions that write and remove it, are put
# in here with msibuild's SQL. Where wixl, msibuild or faketime is missing, no
# installer is made and a warning says so.
if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()
find_program(KORAP_WIXL wixl)
find_program(KORAP_MSIBUILD msibuild)
find_program(KORAP_FAKETIME faketime)
if(NOT KORAP_WIXL OR NOT KORAP_MSIBUILD OR NOT KORAP_FAKETIME)
  message(WARNING "wixl, msibuild or faketime not found (Debian: wixl, msitools, faketime): no Windows installer")
  return()
endif()
set(version ${CPACK_PACKAGE_VERSION})
set(time $ENV{SOURCE_DATE_EPOCH})
list(GET CPACK_PACKAGE_FILES 0 zip)
get_filename_component(name ${zip} NAME)
string(REGEX REPLACE "\\.zip$" ".msi" name ${name})
set(msi ${CPACK_PACKAGE_DIRECTORY}/${name})
set(draft ${CPACK_TEMPORARY_DIRECTORY}.msi)  # made here, then moved beside the .zip

# Fixed names under which each version's codes are made (UUID version 5).
set(namespace 6F2C1D0E-5A47-4E43-9B8E-0C3A7D6B1F25)  # the UpgradeCode, the same for every version
string(UUID productCode NAMESPACE ${namespace} NAME "korap product ${version}" TYPE SHA1 UPPER)
string(UUID packageCode NAMESPACE ${namespace} NAME "korap package ${version}" TYPE SHA1 UPPER)
string(TIMESTAMP stamp "%Y-%m-%d %H:%M:%S" UTC)  # SOURCE_DATE_EPOCH, as string(TIMESTAMP) honours it

function(korap_run)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${KORAP_FAKETIME} -f "${stamp}" ${ARGN}
                  WORKING_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "making ${msi}: ${ARGN} failed")
  endif()
endfunction()

file(GLOB files ${CPACK_TEMPORARY_DIRECTORY}/*)
execute_process(COMMAND touch -d @${time} ${files})
file(REMOVE ${draft} ${msi})
korap_run(${KORAP_WIXL} -a x64 -D Version=${version} -D ProductCode=${productCode} -D PackageCode=${packageCode}
          -D SourceDir=. -o ${draft} ${CPACK_KORAP_SOURCE_DIR}/packaging/korap.wxs)
# The user's PATH: "=-" sets the variable at install and takes the value out
# again at uninstall, no "*" makes it the user's, "[~];" appends to what is
# there. Called here and not through korap_run, whose arguments would be cut at
# that semicolon.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${KORAP_FAKETIME} -f "${stamp}" ${KORAP_MSIBUILD} ${draft}
                -q "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL, \
`Value` CHAR(255), `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)"
                -q "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) \
VALUES ('UserPath', '=-PATH', '[~];[INSTALLDIR]', 'UserPath')"
                -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
                -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)"
                -s "KORAP ${version}" "KORAP developers" "x64;1033" "{${packageCode}}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "making ${msi}: msibuild failed to add the PATH row or the summary")
endif()
file(RENAME ${draft} ${msi})
