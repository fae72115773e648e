# Cross-build for 64-bit Windows with Debian's mingw-w64; the tests run under wine.
# The whole program builds against a Qt for Windows given with CMAKE_PREFIX_PATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
# The plain mingw compilers lack std::mutex; the -posix ones have it.
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)
# The -posix suffix hides the triple from CMake's search for the binutils, which
# would then take the host's ELF-only ones.
foreach(tool AR RANLIB NM OBJCOPY OBJDUMP STRIP DLLTOOL)
    string(TOLOWER "${tool}" name)
    find_program(CMAKE_${tool} NAMES ${mingw_triple}-${name} PATHS /usr/bin NO_DEFAULT_PATH)
endforeach()

# Headers, libraries and packages of the target only, never the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
    if(IS_ABSOLUTE "${prefix}" AND EXISTS "${prefix}")
        list(APPEND CMAKE_FIND_ROOT_PATH "${prefix}")
    endif()
endforeach()
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
