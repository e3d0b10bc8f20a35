# Builds the DOS programs in a configure of their own, apart from the host's
# flags (sanitizers, optimisation), into ${VRES_DOS_BINARY_DIR}.
include(ExternalProject)
set(VRES_DOS_BINARY_DIR "${CMAKE_BINARY_DIR}/dos")
ExternalProject_Add(dos_programs
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${VRES_DOS_BINARY_DIR}"
    CMAKE_ARGS "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/dos-toolchain.cmake"
               -DCMAKE_BUILD_TYPE=MinSizeRel
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)
