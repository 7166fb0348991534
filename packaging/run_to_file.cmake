# cmake -DCOMMAND="program;args" -DINPUT=file -DOUTPUT=file -P run_to_file.cmake
# Runs the command on INPUT and writes its standard output to OUTPUT; fails when it fails.
execute_process(COMMAND ${COMMAND} ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${COMMAND} ${INPUT}: ${status}")
endif()
