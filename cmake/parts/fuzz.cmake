# Fuzz harnesses of the readers of outside input: fuzz/<name>_fuzzer.cpp,
# each defining LLVMFuzzerTestOneInput.
#
# Every build (g++ too) links each harness with the plain replay driver
# (gc_replay_<name>) and adds a test that feeds it its seed corpus and its
# regression inputs, so the normal and the sanitizer test runs replay them.
# With clang and -DGC_FUZZ=ON the harnesses are also built as libFuzzer
# programs (<name>_fuzzer) under AddressSanitizer and UBSan; scripts/fuzz.sh
# builds and runs them.
option(GC_FUZZ "Build the libFuzzer harnesses (clang only)" OFF)

file(GLOB GC_FUZZ_HARNESS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzzer.cpp)
list(SORT GC_FUZZ_HARNESS_SOURCES)
set(GC_FUZZ_SUPPORT_SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_support.cpp)

# The seed corpus generator: writes fuzz/corpus/<name>/ from the project's own
# writers (scripts/fuzz.sh --seeds).
add_executable(gc_fuzz_seeds ${CMAKE_SOURCE_DIR}/fuzz/seed_corpus.cpp ${GC_FUZZ_SUPPORT_SOURCES})
target_compile_options(gc_fuzz_seeds PRIVATE ${GC_WARNINGS})
target_link_libraries(gc_fuzz_seeds PRIVATE gc_driver_full)

if(GC_BUILD_TESTS)
  enable_testing()
  foreach(source IN LISTS GC_FUZZ_HARNESS_SOURCES)
    get_filename_component(harness ${source} NAME_WE)
    string(REGEX REPLACE "_fuzzer$" "" harness ${harness})
    add_executable(gc_replay_${harness} ${source} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp
                   ${GC_FUZZ_SUPPORT_SOURCES})
    target_compile_options(gc_replay_${harness} PRIVATE ${GC_WARNINGS})
    target_link_libraries(gc_replay_${harness} PRIVATE gc_driver_full)
    add_test(NAME fuzz_replay_${harness}
             COMMAND gc_replay_${harness} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${harness}
                     ${CMAKE_SOURCE_DIR}/fuzz/regressions/${harness})
    set_tests_properties(fuzz_replay_${harness} PROPERTIES TIMEOUT 300)
  endforeach()
endif()

if(GC_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "GC_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # The libraries get coverage instrumentation and the sanitizers; the
  # harness programs also link libFuzzer's main.
  set(GC_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  foreach(library IN ITEMS gc_common gc_converters gc_driver_full gc_driver_fast)
    target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link ${GC_FUZZ_FLAGS})
  endforeach()
  # The AES tables are computed at compile time, in more steps than clang
  # allows a constant expression by default.
  target_compile_options(gc_common PRIVATE -fconstexpr-steps=50000000)
  foreach(program IN ITEMS gamedata_converter gamedata_converter_fast gc_fuzz_seeds)
    target_link_options(${program} PRIVATE -fsanitize=address,undefined)
  endforeach()
  foreach(source IN LISTS GC_FUZZ_HARNESS_SOURCES)
    get_filename_component(harness ${source} NAME_WE)
    add_executable(${harness} ${source} ${GC_FUZZ_SUPPORT_SOURCES})
    target_compile_options(${harness} PRIVATE ${GC_WARNINGS} -fsanitize=fuzzer ${GC_FUZZ_FLAGS})
    target_link_options(${harness} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${harness} PRIVATE gc_driver_full)
  endforeach()
endif()
