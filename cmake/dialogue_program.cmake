# A dialogue's folder (tabulate1/, tabulate2/): the dialogue, a library of its own
# (NAME_dialogue), which the program runs on the standard streams, and the check of a
# run (check/), the fuzz target and the page run on consoles of theirs; and the program,
# at the top of the build tree, as build/NAME.
function(dialogue_program name)
  add_library(${name}_dialogue STATIC dialogue.cpp)
  target_include_directories(${name}_dialogue PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_dialogue PUBLIC functya)

  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_dialogue)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()
