# Builds the DOS programs in a configure of their own, apart from the host's
# flags (sanitizers, optimisation), into VRES_DOS_BINARY_DIR. Warnings are
# errors there as they are here: CMAKE_COMPILE_WARNING_AS_ERROR is passed on
# (-DCMAKE_COMPILE_WARNING_AS_ERROR=OFF turns it off in both builds).
#
# tools/test names the dos preset's folder of the build folder, which the
# tools build VRES.COM in, and the lock under which they build it: one build
# of the DOS programs then serves the tests and the tools, and a tool started
# meanwhile waits for it instead of building in the same folder at once.
include(ExternalProject)
set(VRES_DOS_BINARY_DIR "${CMAKE_BINARY_DIR}/dos" CACHE PATH "Where the DOS programs are built")
set(VRES_DOS_BUILD_LOCK "" CACHE FILEPATH
    "A lock file held (flock) while the DOS programs are configured and built; none when empty")
set(locked "")
if(VRES_DOS_BUILD_LOCK)
    set(locked flock "${VRES_DOS_BUILD_LOCK}")
endif()
ExternalProject_Add(dos_programs
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${VRES_DOS_BINARY_DIR}"
    CONFIGURE_COMMAND ${locked} "${CMAKE_COMMAND}" -G "${CMAKE_GENERATOR}"
                      "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/dos-toolchain.cmake"
                      "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}"
                      "<SOURCE_DIR>"
    BUILD_COMMAND ${locked} "${CMAKE_COMMAND}" --build "<BINARY_DIR>"
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)
