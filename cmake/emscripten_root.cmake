# Where emscripten is, and which version: for cmake/emscripten.cmake and for the page's
# build from another build (packaging/web_page.cmake).

# The directory of emscripten's own files (cmake/Modules, src/, system/): EMSCRIPTEN_ROOT
# where it is set (the cache or the environment), else that of the compiler emcc, its
# links followed (Debian's /usr/bin/emcc leads to a wrapper beside them). Empty when
# neither holds emscripten.
function(tabulate_emscripten_root var emcc)
  set(root "")
  if(EMSCRIPTEN_ROOT)
    set(root "${EMSCRIPTEN_ROOT}")
  elseif(DEFINED ENV{EMSCRIPTEN_ROOT})
    set(root "$ENV{EMSCRIPTEN_ROOT}")
  elseif(emcc AND EXISTS "${emcc}")
    get_filename_component(real "${emcc}" REALPATH)
    get_filename_component(root "${real}" DIRECTORY)
  endif()
  if(NOT EXISTS "${root}/cmake/Modules/Platform/Emscripten.cmake")
    set(root "")
  endif()
  set(${var} "${root}" PARENT_SCOPE)
endfunction()

# cmake/emscripten_node.js mends internals of this version, which it was checked on.
set(tabulate_emscripten_version 3.1.6)

# Stops the configure where emscripten at root is another version than the one
# cmake/emscripten_node.js was checked on.
function(tabulate_check_emscripten_version root)
  set(version "")
  if(EXISTS "${root}/emscripten-version.txt")
    file(READ "${root}/emscripten-version.txt" version)
    string(REGEX REPLACE "[\" \n]" "" version "${version}")
  endif()
  if(NOT version STREQUAL tabulate_emscripten_version)
    message(FATAL_ERROR
      "emscripten in ${root} is version \"${version}\", but cmake/emscripten_node.js mends "
      "internals of emscripten ${tabulate_emscripten_version} (FS.utime, SYSCALLS.doWritev and "
      "the others its comments name). Check each mend against this version's src/library_*.js "
      "(drop those the version no longer needs, adapt the others), run the WebAssembly build's "
      "tests, then set tabulate_emscripten_version in cmake/emscripten_root.cmake to "
      "\"${version}\"; or use emscripten ${tabulate_emscripten_version}.")
  endif()
endfunction()
