# The WebAssembly build with Debian's emscripten: the programs and the tests run under
# Node.js, and web/ builds the page, tabulate.html.
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
# Debian's emscripten needs NODE_PATH=/usr/share/nodejs (where node-acorn is) when it
# links: set here for configuring, and for each compile and link of the build.
set(ENV{NODE_PATH} /usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
# The tests run with the plain node (emcmake would add an option Node 20 refuses).
find_program(NODE_JS_EXECUTABLE NAMES nodejs node)
set(CMAKE_CROSSCOMPILING_EMULATOR "${NODE_JS_EXECUTABLE}" CACHE FILEPATH "Runs the programs built")
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
