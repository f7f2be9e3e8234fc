# Writes a C file that carries a resource file's bytes, exported under the names the headless
# dialog layer looks for (win32emu/resource_directory.h).
#
#   cmake -DINPUT=tabulor.res -DOUTPUT=tabulor_res.c [-DKEEP_HALF=ON] -P EmbedResourceFile.cmake
#
# KEEP_HALF embeds only the first half of the file, for the test of a module whose resource
# file is cut short.
file(READ "${INPUT}" hex HEX)
if(KEEP_HALF)
  string(LENGTH "${hex}" digits)
  math(EXPR half "${digits} / 4 * 2")
  string(SUBSTRING "${hex}" 0 ${half} hex)
endif()
string(LENGTH "${hex}" digits)
if(digits EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n  " bytes "${bytes}")
file(WRITE "${OUTPUT}" "/* Generated from ${INPUT} at build time: the module's resource file. */
#include <stdint.h>

#include \"win32emu/resource_directory.h\"

__attribute__((visibility(\"default\"), aligned(4))) const unsigned char WIN32EMU_RESOURCE_FILE[${size}] = {
  ${bytes}
};
__attribute__((visibility(\"default\"))) const uint32_t WIN32EMU_RESOURCE_FILE_SIZE = ${size}u;
")
