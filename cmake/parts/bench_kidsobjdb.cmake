# Whole-program speed and peak memory of the object database's decompile and
# compile, each against a yardstick measured in the same run, and the other
# speed targets (small files, name crackers), each with its verdict.
# Built with -DGC_BUILD_BENCH=ON; run build/bench_kidsobjdb (options at the
# top of bench/kidsobjdb_bench.cpp). POSIX only: it measures child processes.
# pugixml (Debian: libpugixml-dev) is a dependency of this bench alone; when
# it is missing the bench runs without its compile yardstick.
if(GC_BUILD_BENCH AND NOT WIN32)
  add_executable(bench_kidsobjdb
      ${CMAKE_SOURCE_DIR}/bench/kidsobjdb_bench.cpp
      ${CMAKE_SOURCE_DIR}/bench/kidsobjdb_generate.cpp
      ${CMAKE_SOURCE_DIR}/bench/kidsobjdb_straight_writer.cpp
      ${CMAKE_SOURCE_DIR}/bench/child_process.cpp
      ${CMAKE_SOURCE_DIR}/bench/crack_timing.cpp)
  target_compile_options(bench_kidsobjdb PRIVATE ${GC_WARNINGS})
  target_link_libraries(bench_kidsobjdb PRIVATE gc_converters)
  target_compile_definitions(bench_kidsobjdb PRIVATE
      GC_CONVERTER_FAST="$<TARGET_FILE:gamedata_converter_fast>")
  add_dependencies(bench_kidsobjdb gamedata_converter_fast)

  find_package(pugixml CONFIG QUIET)
  if(TARGET pugixml::pugixml)
    target_sources(bench_kidsobjdb PRIVATE ${CMAKE_SOURCE_DIR}/bench/kidsobjdb_pugixml.cpp)
    target_link_libraries(bench_kidsobjdb PRIVATE pugixml::pugixml)
    target_compile_definitions(bench_kidsobjdb PRIVATE GC_BENCH_PUGIXML=1)
  else()
    message(STATUS "pugixml not found: bench_kidsobjdb runs without its compile yardstick")
  endif()
endif()
