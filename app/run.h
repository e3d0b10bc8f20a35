#pragma once

// The whole run of vres: argument vector in (the program name first), report
// or error message out on standard output, exit status back.
//   0  the report was written
//   1  exactly one argument was given and it is not 200, 350 or 400
//   3  a count was selected, and the adapter, read back, displays another
int run_vres(int argc, const char* const argv[]);
