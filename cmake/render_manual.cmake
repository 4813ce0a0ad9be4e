# Renders a manual page as a text file for Windows: groff's plain ASCII
# output (no overstrikes, bold or underlining, no hyphenated words, so a
# search finds every word) with CR LF line ends, which every Notepad shows.
#
# cmake -DGROFF=<groff> -DPAGE=<page.1> -DTEXT=<page.txt> -P render_manual.cmake

execute_process(
  COMMAND ${GROFF} -man -Tascii -rHY=0 -P-c -P-b -P-u -P-o ${PAGE}
  OUTPUT_VARIABLE text
  ERROR_VARIABLE warnings
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff did not render ${PAGE} cleanly (status ${status}):\n${warnings}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
