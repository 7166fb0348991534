# The page, tabulate.html, and the notices of what it bundles (NOTICES.txt), for the
# installation and the packages: built from this tree by a WebAssembly build of its own
# (cmake/emscripten.cmake, in web-page/ of this build directory) as a step of this build.
# AUTO builds it where emscripten, Node.js and the page's npm packages (web/node_modules)
# are found; ON requires it (so that a package cannot lose the page by accident) and
# runs `npm ci` in web/ first where web/node_modules is missing; OFF leaves it out.
# Sets web_page_dir to the directory that will hold both files, or leaves it empty.

set(TABULATE_WEB_PAGE AUTO CACHE STRING
  "Build tabulate.html for the installation: AUTO (where emscripten is found), ON or OFF")
set_property(CACHE TABULATE_WEB_PAGE PROPERTY STRINGS AUTO ON OFF)
if(TABULATE_WEB_PAGE STREQUAL "")
  # A build directory of an earlier version, where this named a page built elsewhere.
  set_property(CACHE TABULATE_WEB_PAGE PROPERTY VALUE AUTO)
endif()
if(NOT TABULATE_WEB_PAGE MATCHES "^(AUTO|ON|OFF)$")
  message(FATAL_ERROR "TABULATE_WEB_PAGE is AUTO, ON or OFF (the build makes the page itself), "
                      "not \"${TABULATE_WEB_PAGE}\"")
endif()
set(web_page_dir "")

# The page left out, with the reason: an error where TABULATE_WEB_PAGE=ON requires it.
macro(web_page_not_built reason)
  if(TABULATE_WEB_PAGE STREQUAL "ON")
    message(FATAL_ERROR "TABULATE_WEB_PAGE=ON, but ${reason}")
  endif()
  message(STATUS "the page is not built: ${reason}; the package will not have tabulate.html")
  return()
endmacro()

if(EMSCRIPTEN)
  return()  # this build makes the page itself, in web/
endif()
if(TABULATE_WEB_PAGE STREQUAL "OFF")
  message(STATUS "TABULATE_WEB_PAGE=OFF: the package will not have tabulate.html")
  return()
endif()

# What cmake/emscripten.cmake and the page's build use.
find_program(TABULATE_EMCC emcc)
if(NOT TABULATE_EMCC OR NOT EXISTS "${TABULATE_EMCC}"
   OR NOT EXISTS /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
  web_page_not_built("emscripten is not found (Debian: emscripten)")
endif()
if(NOT EXISTS /usr/include/fast_float/fast_float.h)
  web_page_not_built("fast_float is not found (Debian: libfast-float-dev)")
endif()
find_program(TABULATE_NODE NAMES node nodejs)
if(NOT TABULATE_NODE)
  web_page_not_built("Node.js is not found (Debian: nodejs)")
endif()
set(run_npm OFF)
if(NOT EXISTS ${PROJECT_SOURCE_DIR}/web/node_modules/esbuild)
  if(NOT TABULATE_WEB_PAGE STREQUAL "ON")
    web_page_not_built("web/node_modules is missing (run `npm ci` in web/, or configure with -DTABULATE_WEB_PAGE=ON, which runs it)")
  endif()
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
