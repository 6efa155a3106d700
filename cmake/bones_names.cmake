# Turns the built-in bones names table (converters/data/bones_names.txt) into
# a C++ source, at build time (converters/CMakeLists.txt runs it):
#
#   cmake -DINPUT=bones_names.txt -DOUTPUT=bones_names_data.cpp -P cmake/bones_names.cmake

file(READ "${INPUT}" gc_hex HEX)
string(LENGTH "${gc_hex}" gc_hex_length)
math(EXPR gc_size "${gc_hex_length} / 2")
# Sixteen bytes per source line, each as 0xNN.
string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])"
       "\\1\n    " gc_hex "${gc_hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " gc_bytes "${gc_hex}")
string(REPLACE ", \n" ",\n" gc_bytes "${gc_bytes}")
file(WRITE "${OUTPUT}.tmp"
     "// Generated from converters/data/bones_names.txt by cmake/bones_names.cmake.\n"
     "#include \"converters/bones_names.h\"\n\n"
     "const unsigned char bones_names[] = {\n    ${gc_bytes}0x00\n};\n\n"
     "const size_t bones_names_size = ${gc_size};\n")
# Only touch the output when it changed, so an unchanged table rebuilds nothing.
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
file(REMOVE "${OUTPUT}.tmp")
