#pragma once

// A DOS program's C++ side, called by the start-up code (start.S) once the
// processor check has passed; its result is the program's exit status.
extern "C" int dos_entry();
