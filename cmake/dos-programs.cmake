# The DOS build, configured with cmake/dos-toolchain.cmake: VRES.COM and the
# test aid PROBE.COM, flat binaries with nothing of a C runtime in them.
enable_language(ASM)

# Applied here rather than through CMAKE_CXX_FLAGS, so that flags a user
# passes on the command line add to these instead of replacing them.
#   -march=i386      newer instructions (cmov and the like) hang an 80386
#   -mregparm=3      arguments in registers (EAX, EDX, ECX): smaller code than
#                    on the stack (the assembly routines' declarations say so
#                    themselves)
#   -Oz              the smallest code; the one optimisation option (the
#                    presets set no build type, whose flags would add another)
#   -flto            lets the linker drop and merge across the small files
#   -fomit-frame-pointer -flive-range-shrinkage
#                    fewer registers saved and spilled: smaller code (the
#                    assembly routines keep EBP themselves)
set(DOS_CODE_OPTIONS
    -m16 -march=i386 -mregparm=3 -mpreferred-stack-boundary=2 -Oz -flto
    -fomit-frame-pointer -flive-range-shrinkage
    -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
    -fno-pic -fno-stack-protector -fno-threadsafe-statics
    -ffunction-sections -fdata-sections)
# VRES_DOS_PROGRAM: machine/operations.h declares the assembly routines'
# calling convention for the DOS program.
add_compile_definitions(VRES_DOS_PROGRAM)
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${DOS_CODE_OPTIONS}>"
                    "$<$<COMPILE_LANGUAGE:ASM>:-m16;-march=i386>")
add_link_options(${DOS_CODE_OPTIONS} -nostdlib -static -no-pie
                 -Wl,--gc-sections -Wl,--build-id=none)

set(DOS_LINKER_SCRIPT "${CMAKE_SOURCE_DIR}/platform/dos/com.ld")
add_library(dos_start OBJECT platform/dos/start.S platform/dos/dos_output.cpp)
target_include_directories(dos_start PRIVATE "${CMAKE_SOURCE_DIR}")

function(add_com_program name)
    add_executable(${name} ${ARGN} $<TARGET_OBJECTS:dos_start>)
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
    set_target_properties(${name} PROPERTIES SUFFIX ".COM" LINK_DEPENDS "${DOS_LINKER_SCRIPT}")
    target_link_options(${name} PRIVATE "-T${DOS_LINKER_SCRIPT}"
                        "-Wl,-Map=${CMAKE_CURRENT_BINARY_DIR}/${name}.map")
    add_custom_command(TARGET ${name} POST_BUILD
                       COMMAND "${CMAKE_COMMAND}" -DPROGRAM=$<TARGET_FILE:${name}>
                               -P "${CMAKE_SOURCE_DIR}/cmake/print-size.cmake"
                       VERBATIM)
endfunction()

add_com_program(VRES ${VRES_CORE_SOURCES}
                platform/dos/command_tail.cpp
                platform/dos/port_io.cpp
                platform/dos/video_bios.cpp
                platform/dos/video_bios_call.S
                platform/dos/version_text.S
                platform/dos/vres_entry.cpp)
# The version that VRES.COM carries as text: VERSION's, through project().
set_source_files_properties(platform/dos/version_text.S PROPERTIES
                            COMPILE_DEFINITIONS "VRES_VERSION_TEXT=\"VRES ${PROJECT_VERSION}\"")
add_com_program(PROBE app/decimal_conversion.cpp app/decimal_format.cpp
                app/standard_output.cpp
                platform/dos/command_tail.cpp
                platform/dos/port_io.cpp
                platform/dos/video_bios.cpp
                platform/dos/video_bios_call.S
                tests/dos-aids/probe/crtc_probe.cpp
                tests/dos-aids/probe/probe_report.cpp)

# A test aid: HOSTILE.COM runs VRES.COM behind a hostile video BIOS, in
# assembly alone, with a start of its own.
add_executable(HOSTILE tests/dos-aids/hostile.S tests/dos-aids/hostile_video_bios.S)
set_target_properties(HOSTILE PROPERTIES SUFFIX ".COM" LINK_DEPENDS "${DOS_LINKER_SCRIPT}")
target_link_options(HOSTILE PRIVATE "-T${DOS_LINKER_SCRIPT}")

# A test aid: the boot sector and runner of the boot floppy that stands in
# for DOS on QEMU and Bochs (tools/make-boot-floppy makes the floppy).
add_executable(BOOTRUN tests/dos-aids/boot_runner.S tests/dos-aids/hostile_video_bios.S)
set_target_properties(BOOTRUN PROPERTIES SUFFIX ".BIN")
target_link_options(BOOTRUN PRIVATE -Wl,-Ttext=0x7C00 -Wl,--oformat=binary -Wl,-e,boot)

# The boot sector of the release floppy, a data disk: it says so and lets the
# machine try the next boot device (tools/release puts it on the image).
add_executable(DATADISK platform/dos/data_disk_boot.S)
set_target_properties(DATADISK PROPERTIES SUFFIX ".BIN")
target_link_options(DATADISK PRIVATE -Wl,-Ttext=0x7C00 -Wl,--oformat=binary -Wl,-e,boot)

# The compiler's version, for the size test's message and the release: the
# bytes of VRES.COM, and so its size, are those of one compiler version.
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" --version
                OUTPUT_VARIABLE compiler_version OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "\n.*" "" compiler_version "${compiler_version}")
file(WRITE "${CMAKE_BINARY_DIR}/compiler-version.txt" "${compiler_version}\n")

# cmake --install: the program, its manual, what changed in each version and
# the licence in the layout of a FreeDOS package (BIN/, DOC/VRES/), the texts
# as DOS text (CR LF), under the names that the release gives them.
# CHANGES.TXT is made from CHANGELOG.md as the release makes it, by
# tools/lib/changes-text.awk, when the DOS programs are built: a changelog
# that breaks its form fails that build, with its line named, not the
# configure.
find_program(AWK awk REQUIRED)
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/install")
set(changes_text "${CMAKE_BINARY_DIR}/install/CHANGES.TXT")
add_custom_command(OUTPUT "${changes_text}"
                   COMMAND "${AWK}" -f "${CMAKE_SOURCE_DIR}/tools/lib/changes-text.awk"
                           "${CMAKE_SOURCE_DIR}/CHANGELOG.md" "${changes_text}"
                   DEPENDS "${CMAKE_SOURCE_DIR}/tools/lib/changes-text.awk"
                           "${CMAKE_SOURCE_DIR}/CHANGELOG.md"
                   COMMENT "Making CHANGES.TXT from CHANGELOG.md"
                   VERBATIM)
add_custom_target(changes_text ALL DEPENDS "${changes_text}")
install(FILES "${changes_text}" DESTINATION DOC/VRES)
foreach(text VRES.TXT=docs/VRES.TXT LICENSE.TXT=LICENSE)
    string(REPLACE "=" ";" text "${text}")
    list(GET text 0 name)
    list(GET text 1 source)
    file(READ "${CMAKE_SOURCE_DIR}/${source}" content)
    string(REPLACE "\r\n" "\n" content "${content}")
    string(REPLACE "\n" "\r\n" content "${content}")
    file(WRITE "${CMAKE_BINARY_DIR}/install/${name}" "${content}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${source}")
    install(FILES "${CMAKE_BINARY_DIR}/install/${name}" DESTINATION DOC/VRES)
endforeach()
install(FILES "${CMAKE_BINARY_DIR}/VRES.COM" DESTINATION BIN)
