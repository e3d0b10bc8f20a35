# Prints the size of a built program: cmake -DPROGRAM=FILE -P print-size.cmake
file(SIZE "${PROGRAM}" size)
get_filename_component(name "${PROGRAM}" NAME)
message(STATUS "${name}: ${size} bytes")
