# Time per byte of the XML compile on hostile shapes against a plain database
# text of the same size: cmake -DGC_BUILD_BENCH=ON, then run
# build/bench_xml_shapes [size in MB] [work folder].
if(GC_BUILD_BENCH)
  add_executable(bench_xml_shapes ${CMAKE_SOURCE_DIR}/bench/xml_shapes_bench.cpp)
  target_compile_options(bench_xml_shapes PRIVATE ${GC_WARNINGS})
  target_link_libraries(bench_xml_shapes PRIVATE gc_converters)
endif()
