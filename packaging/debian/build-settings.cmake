# The Debian package's build: cmake -C packaging/debian/build-settings.cmake -S . -B build-deb
# A release build without the tests that requires tabulate-plot and the page
# tabulate.html (built by a WebAssembly build of the same tree, packaging/web_page.cmake),
# with Debian's build flags and all of its hardening (dpkg-buildflags: fortified
# functions, stack protector, read-only relocations bound at start), so that lintian
# finds nothing to note.
set(CMAKE_BUILD_TYPE Release CACHE STRING "")
set(BUILD_TESTING OFF CACHE BOOL "")
set(TABULATE_PLOT ON CACHE STRING "")
set(TABULATE_WEB_PAGE ON CACHE STRING "")

get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
foreach(name CPPFLAGS CXXFLAGS LDFLAGS)
  # Run in the source directory, whose path -ffile-prefix-map then keeps out of the
  # programs, so that where the sources lie does not change a byte.
  execute_process(COMMAND dpkg-buildflags --get ${name} WORKING_DIRECTORY "${source_dir}"
    OUTPUT_VARIABLE ${name} OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${name} failed (Debian: dpkg-dev)")
  endif()
endforeach()
# The build directory kept out too (its path is in the debugging data, which the build
# id sums up even after stripping).
set(CMAKE_CXX_FLAGS "${CPPFLAGS} ${CXXFLAGS} -ffile-prefix-map=${CMAKE_BINARY_DIR}=." CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS "${LDFLAGS}" CACHE STRING "")
