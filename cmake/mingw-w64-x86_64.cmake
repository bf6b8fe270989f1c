# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads, so
# std::thread and std::mutex work). With the desktop program, chain-loaded by
# the toolchain file of Qt for Windows (scripts/hollowmere windows does so);
# alone with -DHOLLOWMERE_BUILD_GUI=OFF. Tests run under Wine through the
# emulator the top-level CMakeLists.txt sets.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_hm_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_hm_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_hm_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_hm_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_hm_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime goes into each executable, so nothing has to be
# copied beside it for Wine or a Windows machine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
