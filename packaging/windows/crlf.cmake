# Copies the text file IN to OUT with Windows' line ends, for Notepad, and
# @VERSION@ as VERSION where it is given.
cmake_policy(SET CMP0053 NEW)
file(READ ${IN} text)
if(DEFINED VERSION)
  string(CONFIGURE "${text}" text @ONLY)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
