# A part of the build that needs what a machine may lack (PLplot for tabulate-plot,
# emscripten for the page): its cache option is AUTO (built where what it needs is
# found), ON (required, so that a package cannot lose the part by accident: configure
# fails without it) or OFF (left out).
function(tabulate_option name doc)
  set(${name} AUTO CACHE STRING "${doc}: AUTO, ON or OFF")
  set_property(CACHE ${name} PROPERTY STRINGS AUTO ON OFF)
  if(NOT ${name} MATCHES "^(AUTO|ON|OFF)$")
    message(FATAL_ERROR "${name} is AUTO, ON or OFF, not \"${${name}}\"")
  endif()
endfunction()

# The part left out, with the reason: an error where its option is ON. A macro, so that
# its return() leaves the file that calls it.
macro(tabulate_not_built name part reason)
  if(${name} STREQUAL "ON")
    message(FATAL_ERROR "${name}=ON, but ${reason}")
  endif()
  message(STATUS "${reason}: ${part} is not built")
  return()
endmacro()
