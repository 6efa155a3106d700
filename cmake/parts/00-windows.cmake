# Windows cross build (cmake/toolchains/mingw-w64-x86_64.cmake): TinyXML is
# compiled from Debian's patched source, unpacked by scripts/windows-deps.sh,
# and GoogleTest from the system's sources. The native build is untouched.
# Named to come first among the fragments: others look for GoogleTest too.
if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
  return()
endif()

set(GC_TINYXML_SOURCE_DIR "${CMAKE_SOURCE_DIR}/build-windows-src/tinyxml" CACHE PATH
    "Debian's TinyXML source with its patches applied (scripts/windows-deps.sh)")
if(NOT EXISTS "${GC_TINYXML_SOURCE_DIR}/tinyxml.cpp")
  message(FATAL_ERROR "No TinyXML source in ${GC_TINYXML_SOURCE_DIR}: run scripts/windows-deps.sh")
endif()

add_library(gc_tinyxml STATIC
    ${GC_TINYXML_SOURCE_DIR}/tinystr.cpp
    ${GC_TINYXML_SOURCE_DIR}/tinyxml.cpp
    ${GC_TINYXML_SOURCE_DIR}/tinyxmlerror.cpp
    ${GC_TINYXML_SOURCE_DIR}/tinyxmlparser.cpp)
# As Debian builds it: with the std::string interface.
target_compile_definitions(gc_tinyxml PUBLIC TIXML_USE_STL)
target_include_directories(gc_tinyxml SYSTEM PUBLIC ${GC_TINYXML_SOURCE_DIR})
# The stand-in tinyxml.pc gives an empty target; fill it with the library.
set_property(TARGET PkgConfig::TINYXML APPEND PROPERTY INTERFACE_LINK_LIBRARIES gc_tinyxml)

if(GC_BUILD_TESTS)
  set(GC_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GC_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # find_package(GTest) then takes the targets just defined.
  file(WRITE ${CMAKE_BINARY_DIR}/gtest-from-source/GTestConfig.cmake
       "# GoogleTest is built from source in this tree (cmake/parts/windows.cmake).\n")
  set(GTest_DIR ${CMAKE_BINARY_DIR}/gtest-from-source CACHE PATH "" FORCE)
  # The test programs are listed when ctest runs, under wine, not while building.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

  # A program for the process tests to start; the unit tests find it in the
  # folder they start in (the build folder).
  add_executable(gc_test_arg_echo ${CMAKE_SOURCE_DIR}/tests/windows/arg_echo.cpp)
  target_compile_options(gc_test_arg_echo PRIVATE ${GC_WARNINGS})
  target_link_libraries(gc_test_arg_echo PRIVATE gc_common)
endif()

# Runs once every target of the root CMakeLists exists.
function(gc_windows_finish_tests)
  if(TARGET gc_unit_tests AND TARGET gc_test_arg_echo)
    add_dependencies(gc_unit_tests gc_test_arg_echo)
    target_compile_definitions(gc_unit_tests PRIVATE GC_TEST_ARG_ECHO="$<TARGET_FILE_NAME:gc_test_arg_echo>")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL gc_windows_finish_tests)

# The version API (version.dll, part of Windows) for executables' versions.
target_link_libraries(gc_common PUBLIC version)
