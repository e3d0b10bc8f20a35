# The host build: the core over the simulated VGA, and the host program vres.
add_library(vres_core STATIC ${VRES_CORE_SOURCES})
target_include_directories(vres_core PUBLIC "${CMAKE_SOURCE_DIR}")

add_library(simulated_pc STATIC platform/host/simulated_pc.cpp)
target_link_libraries(simulated_pc PUBLIC vres_core)

add_executable(vres platform/host/main.cpp platform/host/stdout_writer.cpp)
target_link_libraries(vres PRIVATE vres_core simulated_pc)
