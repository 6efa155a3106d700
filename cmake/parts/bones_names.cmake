# The built-in bones names table: converters/data/bones_names.txt is turned
# into a C++ source at build time and compiled into the converter library, so
# both programs carry it and nothing is read at run time.
#
# This file is both the build fragment (included by the root CMakeLists) and
# the generator script it runs (cmake -DINPUT=... -DOUTPUT=... -P this file).

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${INPUT}" gc_hex HEX)
  string(LENGTH "${gc_hex}" gc_hex_length)
  math(EXPR gc_size "${gc_hex_length} / 2")
  # Sixteen bytes per source line, each as 0xNN.
  string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])"
         "\\1\n    " gc_hex "${gc_hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " gc_bytes "${gc_hex}")
  string(REPLACE ", \n" ",\n" gc_bytes "${gc_bytes}")
  file(WRITE "${OUTPUT}.tmp"
       "// Generated from converters/data/bones_names.txt by cmake/parts/bones_names.cmake.\n"
       "#include \"converters/bones_names.h\"\n\n"
       "const unsigned char bones_names[] = {\n    ${gc_bytes}0x00\n};\n\n"
       "const size_t bones_names_size = ${gc_size};\n")
  # Only touch the output when it changed, so an unchanged table rebuilds nothing.
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
  file(REMOVE "${OUTPUT}.tmp")
  return()
endif()

set(GC_BONES_NAMES_INPUT ${CMAKE_SOURCE_DIR}/converters/data/bones_names.txt)
set(GC_BONES_NAMES_SOURCE ${CMAKE_BINARY_DIR}/generated/bones_names_data.cpp)
add_custom_command(
  OUTPUT ${GC_BONES_NAMES_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CMAKE_COMMAND} -DINPUT=${GC_BONES_NAMES_INPUT} -DOUTPUT=${GC_BONES_NAMES_SOURCE}
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${GC_BONES_NAMES_INPUT} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Generating the built-in bones names table"
  VERBATIM)
target_sources(gc_converters PRIVATE ${GC_BONES_NAMES_SOURCE})
