# cmake -DINPUT=file -DOUTPUT=file [-DPROJECT_VERSION=v] [-DICONV=iconv -DCHARSET=CP1251]
#       -P windows_text.cmake
# Copies a UTF-8 text with CR LF line ends and @PROJECT_VERSION@ replaced, converted to
# CHARSET when one is given.
file(READ ${INPUT} text)
string(CONFIGURE "${text}" text @ONLY)
string(REPLACE "\n" "\r\n" text "${text}")
if(NOT CHARSET)
  file(WRITE ${OUTPUT} "${text}")
  return()
endif()
file(WRITE ${OUTPUT}.utf-8 "${text}")
execute_process(COMMAND ${ICONV} -f UTF-8 -t ${CHARSET} ${OUTPUT}.utf-8
  OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
file(REMOVE ${OUTPUT}.utf-8)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${ICONV} could not convert ${INPUT} to ${CHARSET}")
endif()
