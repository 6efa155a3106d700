# Cross build of the Windows x86-64 programs with Debian's mingw-w64 (POSIX
# threads flavour). Everything is linked statically, so each .exe imports only
# DLLs that come with Windows. Test programs run under wine. TinyXML and
# GoogleTest are compiled from source in the build (CMakeLists.txt).
#
#   cmake --preset windows     (CMakePresets.json: build-windows/, this file)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GC_MINGW_TRIPLET x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${GC_MINGW_TRIPLET}-gcc-posix ${GC_MINGW_TRIPLET}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${GC_MINGW_TRIPLET}-g++-posix ${GC_MINGW_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${GC_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${GC_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${GC_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

# Libraries and headers of the target come only from the mingw-w64 sysroot
# (zlib from libz-mingw-w64-dev); programs run at build time come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${GC_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The static zlib, never the import library of zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)
set(ZLIB_LIBRARY /usr/${GC_MINGW_TRIPLET}/lib/libz.a CACHE FILEPATH "static zlib")

# The runtime's C99 formatter and scanner ("%zd", "%llu", two-digit
# exponents), as the current Windows C runtime has them.
set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")

# No libgcc, libstdc++ or winpthread DLLs next to the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs (and GoogleTest's listing of them) run under wine.
find_program(GC_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(GC_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GC_WINE})
endif()
