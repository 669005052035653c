# SPDX-License-Identifier: MIT
# The web row's two forms of the program, from the same objects. korap.js in
# the build directory runs under node: it reads standard input and writes the
# reports in the current directory (NODERAWFS: the real file system), in one
# file with the WebAssembly inside, since node 20 cannot fetch a .wasm beside
# it by name. site/korap.js with site/korap.wasm is the page's: a module the
# page instantiates once per run (createKorap), its reports in emscripten's
# in-memory file system, its keyboard reads waiting on the page through
# asyncify. Each form links its own host (src/os/web/host_*.js).
set(webHost ${CMAKE_CURRENT_SOURCE_DIR}/src/os/web)
# Debian's emscripten runs its optimizer under node with the distribution's
# modules (acorn), which node finds only through NODE_PATH.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")

set(webCommon -sEXIT_RUNTIME=1)
target_link_options(korap PRIVATE ${webCommon} -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1
                    "SHELL:--js-library ${webHost}/host_node.js")
set_property(TARGET korap APPEND PROPERTY LINK_DEPENDS ${webHost}/host_node.js)

add_executable(korap_page src/driver/main.cpp)
target_link_libraries(korap_page PRIVATE korap_driver)
target_link_options(korap_page PRIVATE ${webCommon} -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=createKorap
                    -sASYNCIFY=1 "-sASYNCIFY_IMPORTS=['korap_host_read']" "-sEXPORTED_RUNTIME_METHODS=['FS']"
                    -sFORCE_FILESYSTEM=1 "SHELL:--js-library ${webHost}/host_page.js")
set_property(TARGET korap_page APPEND PROPERTY LINK_DEPENDS ${webHost}/host_page.js)
set_target_properties(korap_page PROPERTIES OUTPUT_NAME korap RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site)

# The digits probe of the tests, under node: its output must be the native
# probe's, byte for byte (scripts/ci/web_page_and_node.sh).
add_executable(digits_probe tests/textio/digits_probe.cpp)
target_include_directories(digits_probe PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/textio)
target_link_libraries(digits_probe PRIVATE korap_textio)
target_link_options(digits_probe PRIVATE ${webCommon} -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1
                    "SHELL:--js-library ${webHost}/host_node.js")
set_target_properties(digits_probe PROPERTIES EXCLUDE_FROM_ALL ON)
