# Speed of the name crackers against an exhaustive enumeration of the same
# order of trial: cmake -DGC_BUILD_BENCH=ON, then run gc_crack_bench.
if(GC_BUILD_BENCH)
  add_executable(gc_crack_bench
      ${CMAKE_SOURCE_DIR}/bench/crack_bench.cpp
      ${CMAKE_SOURCE_DIR}/bench/crack_timing.cpp
      ${CMAKE_SOURCE_DIR}/tests/support/crack_reference.cpp)
  target_include_directories(gc_crack_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(gc_crack_bench PRIVATE ${GC_WARNINGS})
  target_link_libraries(gc_crack_bench PRIVATE gc_converters)
endif()
