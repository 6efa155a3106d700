# Tests that count heap allocations or make them fail. They replace the global
# operator new and delete, or limit the address space of the process, so they
# live in a binary of their own instead of gc_unit_tests.
if(GC_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  file(GLOB GC_ALLOC_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/alloc/*.cpp)
  add_executable(gc_alloc_tests ${GC_ALLOC_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/temp_dir.cpp)
  target_include_directories(gc_alloc_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(gc_alloc_tests PRIVATE ${GC_WARNINGS})
  target_link_libraries(gc_alloc_tests PRIVATE gc_common GTest::gtest GTest::gtest_main)
  gtest_discover_tests(gc_alloc_tests DISCOVERY_TIMEOUT 60)
endif()
