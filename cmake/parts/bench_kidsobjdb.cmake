# Benchmark of the object database: load, save, decompile and compile of a
# generated database (about 64 MB by default). Built with -DGC_BUILD_BENCH=ON;
# run build/bench_kidsobjdb [size in MB] [work folder].
if(GC_BUILD_BENCH)
  add_executable(bench_kidsobjdb ${CMAKE_SOURCE_DIR}/bench/kidsobjdb_bench.cpp)
  target_compile_options(bench_kidsobjdb PRIVATE ${GC_WARNINGS})
  target_link_libraries(bench_kidsobjdb PRIVATE gc_converters)
endif()
