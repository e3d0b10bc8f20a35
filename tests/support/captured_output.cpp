/*
 * Collects what the program writes to standard output in one string for the tests.
 */
#include "tests/support/captured_output.h"

#include "app/standard_output.h"

std::string& captured_output()
{
    static std::string output;
    return output;
}

void write_standard_output(const char* text, std::size_t length)
{
    captured_output().append(text, length);
}
