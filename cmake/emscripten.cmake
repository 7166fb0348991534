# The WebAssembly build with emscripten: the programs and the tests run under Node.js,
# and web/ builds the page, tabulate.html.
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
# emcc is looked up on PATH (or named by TABULATE_EMCC), emscripten's files beside it
# (or in EMSCRIPTEN_ROOT).
include(${CMAKE_CURRENT_LIST_DIR}/emscripten_root.cmake)
find_program(TABULATE_EMCC emcc)
tabulate_emscripten_root(emscripten_root "${TABULATE_EMCC}")
if(NOT emscripten_root)
  message(FATAL_ERROR "emscripten is not found: put emcc on PATH, name it with -DTABULATE_EMCC=, "
                      "or set EMSCRIPTEN_ROOT (Debian: emscripten)")
endif()
tabulate_check_emscripten_version("${emscripten_root}")
# Node.js, looked up once: for emcc's own JavaScript and for running what is built (the
# plain node: emcmake would add an option Node 20 refuses).
find_program(TABULATE_NODE NAMES node nodejs)
if(NOT TABULATE_NODE)
  message(FATAL_ERROR "Node.js is not found (Debian: nodejs)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${TABULATE_NODE}" CACHE FILEPATH "Runs the programs built")
# emcc's JavaScript needs acorn: emscripten's own node_modules has it, Debian's package
# takes node-acorn's beside Node.js (share/nodejs), which NODE_PATH must then name, for
# configuring and for each compile and link. A NODE_PATH of the environment is kept.
if(NOT DEFINED ENV{NODE_PATH} AND NOT EXISTS "${emscripten_root}/node_modules/acorn")
  get_filename_component(node_real "${TABULATE_NODE}" REALPATH)
  get_filename_component(node_prefix "${node_real}/../.." ABSOLUTE)
  find_path(TABULATE_ACORN_DIR acorn/package.json NO_DEFAULT_PATH
    PATHS "${node_prefix}/share/nodejs" "${node_prefix}/lib/node_modules")
  if(NOT TABULATE_ACORN_DIR)
    message(FATAL_ERROR "emcc needs the Node.js package acorn, which neither emscripten's "
                        "node_modules nor Node.js's own directories hold (Debian: node-acorn); "
                        "set NODE_PATH to the directory that holds acorn/")
  endif()
  set(ENV{NODE_PATH} "${TABULATE_ACORN_DIR}")
endif()
if(DEFINED ENV{NODE_PATH})
  set(CMAKE_CXX_COMPILER_LAUNCHER env "NODE_PATH=$ENV{NODE_PATH}")
  set(CMAKE_CXX_LINKER_LAUNCHER env "NODE_PATH=$ENV{NODE_PATH}")
endif()
include("${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
