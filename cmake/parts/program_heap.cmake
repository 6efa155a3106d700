# The two programs take every block from the heap of common/block_heap.h
# through their own operator new and delete. Only the programs: the tests,
# the benches and the fuzzers keep the runtime's heap.
target_sources(gamedata_converter PRIVATE ${CMAKE_SOURCE_DIR}/converters/program/new_delete.cpp)
target_sources(gamedata_converter_fast PRIVATE ${CMAKE_SOURCE_DIR}/converters/program/new_delete.cpp)
