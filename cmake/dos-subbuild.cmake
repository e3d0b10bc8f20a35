# Builds the DOS programs in a configure of their own, apart from the host's
# flags (sanitizers, optimisation), into ${VRES_DOS_BINARY_DIR}. Warnings are
# errors there as they are here: CMAKE_COMPILE_WARNING_AS_ERROR is passed on
# (-DCMAKE_COMPILE_WARNING_AS_ERROR=OFF turns it off in both builds).
include(ExternalProject)
set(VRES_DOS_BINARY_DIR "${CMAKE_BINARY_DIR}/dos")
ExternalProject_Add(dos_programs
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${VRES_DOS_BINARY_DIR}"
    CMAKE_ARGS "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/dos-toolchain.cmake"
               "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}"
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)
