# fast_float (header-only; Debian: libfast-float-dev), looked up on the host, outside a
# cross build's root: FAST_FLOAT_INCLUDE_DIR. The host's include directories are named,
# as an emscripten build does not search them by itself.
find_path(FAST_FLOAT_INCLUDE_DIR fast_float/fast_float.h NO_CMAKE_FIND_ROOT_PATH
  PATHS /usr/include /usr/local/include)
