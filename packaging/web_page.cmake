# The page, tabulate.html, and the notices of what it bundles (NOTICES.txt), for the
# installation and the packages. Sets web_page_dir to the directory that holds both
# (and the target web_page, which brings them up to date), or leaves it empty.
#
# A page is built once per tree, by the WebAssembly build (cmake/emscripten.cmake), and
# taken from there: TABULATE_WEB_PAGE_HTML names it (build-web/web/tabulate.html), and
# each build checks that it is of the same commit as these sources. TABULATE_WEB_PAGE
# (cmake/tabulate_option.cmake): AUTO takes the page TABULATE_WEB_PAGE_HTML names, and
# builds none by itself; ON requires a page, and where none is named builds one with a
# WebAssembly build of its own (in web-page/ of this build directory, running `npm ci`
# in web/ first where web/node_modules is missing); OFF leaves it out.

tabulate_option(TABULATE_WEB_PAGE "Put tabulate.html in the installation")
set(TABULATE_WEB_PAGE_HTML "" CACHE FILEPATH
  "A tabulate.html already built by this tree's WebAssembly build, for the installation")
set(web_page_dir "")

if(EMSCRIPTEN)
  return()  # this build makes the page itself, in web/
endif()
if(TABULATE_WEB_PAGE STREQUAL "OFF")
  message(STATUS "TABULATE_WEB_PAGE=OFF: the package will not have tabulate.html")
  return()
endif()
macro(web_page_not_built reason)
  tabulate_not_built(TABULATE_WEB_PAGE tabulate.html "${reason}")
endmacro()
find_package(Git QUIET)

if(TABULATE_WEB_PAGE_HTML)
  get_filename_component(web_page_dir "${TABULATE_WEB_PAGE_HTML}" DIRECTORY)
  get_filename_component(name "${TABULATE_WEB_PAGE_HTML}" NAME)
  if(NOT name STREQUAL "tabulate.html" OR NOT EXISTS "${TABULATE_WEB_PAGE_HTML}"
     OR NOT EXISTS "${web_page_dir}/NOTICES.txt")
    message(FATAL_ERROR "TABULATE_WEB_PAGE_HTML names ${TABULATE_WEB_PAGE_HTML}, which is not a "
                        "tabulate.html with NOTICES.txt beside it (build-web/web/ of a WebAssembly build)")
  endif()
  # Checked at each build, before anything installs it.
  add_custom_target(web_page ALL
    COMMAND ${CMAKE_COMMAND} -DGIT=${GIT_EXECUTABLE} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DCHECK=${TABULATE_WEB_PAGE_HTML}.commit -DWHAT=${TABULATE_WEB_PAGE_HTML}
            -P ${PROJECT_SOURCE_DIR}/cmake/source_commit.cmake
    VERBATIM)
  message(STATUS "tabulate.html is taken from ${web_page_dir}")
  return()
endif()
if(NOT TABULATE_WEB_PAGE STREQUAL "ON")
  message(STATUS "tabulate.html is not built by this build: -DTABULATE_WEB_PAGE_HTML=.../tabulate.html "
                 "takes one built by the WebAssembly build, -DTABULATE_WEB_PAGE=ON builds one")
  return()
endif()

# What cmake/emscripten.cmake and the page's build use, looked up here once and handed on.
include(${PROJECT_SOURCE_DIR}/cmake/emscripten_root.cmake)
find_program(TABULATE_EMCC emcc)
tabulate_emscripten_root(emscripten_root "${TABULATE_EMCC}")
if(NOT emscripten_root)
  web_page_not_built("emscripten is not found (Debian: emscripten)")
endif()
tabulate_check_emscripten_version("${emscripten_root}")
include(${PROJECT_SOURCE_DIR}/cmake/find_fast_float.cmake)
if(NOT FAST_FLOAT_INCLUDE_DIR)
  web_page_not_built("fast_float is not found (Debian: libfast-float-dev)")
endif()
find_program(TABULATE_NODE NAMES node nodejs)
if(NOT TABULATE_NODE)
  web_page_not_built("Node.js is not found (Debian: nodejs)")
endif()
set(run_npm OFF)
if(NOT EXISTS ${PROJECT_SOURCE_DIR}/web/node_modules/esbuild)
  find_program(TABULATE_NPM npm)
  if(NOT TABULATE_NPM)
    web_page_not_built("web/node_modules is missing and npm is not found (Debian: npm)")
  endif()
  message(STATUS "web/node_modules is missing: the build runs `npm ci` in web/ first (from the npm registry)")
  set(run_npm ON)
endif()

include(ExternalProject)
set(web_page_dir ${CMAKE_BINARY_DIR}/web-page/web)
ExternalProject_Add(web_page
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/web-page
  PREFIX ${CMAKE_BINARY_DIR}/web-page-steps
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/emscripten.cmake
             -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
             -DTABULATE_EMCC=${TABULATE_EMCC} -DTABULATE_NODE=${TABULATE_NODE}
             -DFAST_FLOAT_INCLUDE_DIR=${FAST_FLOAT_INCLUDE_DIR}
  # Built every time (it is quick when nothing changed), so that the page follows the
  # sources; with the default build command, which shares this build's jobs under make.
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${web_page_dir}/tabulate.html ${web_page_dir}/NOTICES.txt)
if(run_npm)
  # The packages of web/package-lock.json, each checked by its integrity hash.
  ExternalProject_Add_Step(web_page npm_ci
    COMMAND ${TABULATE_NPM} ci --no-audit --no-fund
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/web
    COMMENT "npm ci in web/: the page's packages"
    DEPENDERS configure)
endif()
message(STATUS "tabulate.html is built by the WebAssembly build in ${CMAKE_BINARY_DIR}/web-page")
