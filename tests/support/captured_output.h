#pragma once

#include <string>

// What the code under test wrote to standard output since the last clear.
std::string& captured_output();
