# The host build: the core over the simulated VGA, and the host program vres.
add_library(vres_core STATIC ${VRES_CORE_SOURCES})
target_include_directories(vres_core PUBLIC "${CMAKE_SOURCE_DIR}")

# The simulated BIOS kinds, one a row of platform/host/bios-kinds, which
# tools/run reads too: BiosKind (each "-" of a name a "_") and the names, in
# bios_kinds.h of the build folder; a change to the file configures anew.
set(bios_kinds_file "${CMAKE_SOURCE_DIR}/platform/host/bios-kinds")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${bios_kinds_file}")
file(STRINGS "${bios_kinds_file}" bios_kind_rows REGEX "^[^# ]")
set(bios_kind_enumerators "")
set(bios_kind_names "")
foreach(row IN LISTS bios_kind_rows)
    if(NOT row MATCHES "^([a-z][a-z0-9-]*)( |$)")
        message(FATAL_ERROR "${bios_kinds_file}: a kind's name is of small letters, digits and \"-\": ${row}")
    endif()
    string(REPLACE "-" "_" enumerator "${CMAKE_MATCH_1}")
    string(APPEND bios_kind_enumerators "    ${enumerator},\n")
    string(APPEND bios_kind_names "    \"${CMAKE_MATCH_1}\",\n")
endforeach()
configure_file(platform/host/bios_kinds.h.in "${CMAKE_BINARY_DIR}/generated/platform/host/bios_kinds.h" @ONLY)

add_library(simulated_pc STATIC platform/host/simulated_pc.cpp)
target_link_libraries(simulated_pc PUBLIC vres_core)
target_include_directories(simulated_pc PUBLIC "${CMAKE_BINARY_DIR}/generated")

add_executable(vres platform/host/main.cpp platform/host/stdout_writer.cpp)
target_link_libraries(vres PRIVATE vres_core simulated_pc)
