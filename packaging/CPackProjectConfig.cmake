# Read by cpack for each generator. The Debian package also gets the component "debian":
# the copyright file and the changelog that Debian's policy asks for.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_dir)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${build_dir} tabulate debian /)
endif()
