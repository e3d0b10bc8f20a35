#pragma once

// The name of a test case that runs a tool: its command line as a person
// would type it, short enough to read. Paths in the source tree are shown
// relative to it, so that no name holds the clone's own path.

#include <optional>
#include <string>
#include <vector>

#include "tests/support/printable.h"

inline std::string case_argument(const std::string& argument)
{
    const std::string source = SOURCE_DIR;
    std::string shown = argument;
    if (shown == source) {
        shown = ".";
    } else if (shown.rfind(source + "/", 0) == 0) {
        shown.erase(0, source.size() + 1);
    }
    if (shown.size() > 24) {
        shown = shown.substr(0, 8) + "...(" + std::to_string(shown.size()) + " characters)";
    }
    shown = printable(shown);
    if (shown.empty() || shown.find_first_of(" '\"") != std::string::npos) return "'" + shown + "'";
    return shown;
}

inline std::string case_name(const std::string& tool, const std::vector<std::string>& arguments,
                             const std::optional<std::string>& timeout)
{
    std::string name;
    if (timeout) name = "VRES_EMULATOR_TIMEOUT=" + case_argument(*timeout) + " ";
    name += tool;
    for (const auto& argument : arguments) name += " " + case_argument(argument);
    return name;
}
