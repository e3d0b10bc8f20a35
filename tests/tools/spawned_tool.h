#pragma once

// A tool of tools/ as a user runs it: its command line, the variables that
// matter to it set or unset, its exact standard output and standard error,
// and its exit status.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/spawned_process.h"
#include "tests/support/test_files.h"

using ToolRun = Finished;

// How a tool is started. The folder work is made afresh, and is the tool's
// TMPDIR unless the environment names another.
struct ToolLaunch {
    std::vector<std::string> command;      // the program first: a tool, or what runs one
    std::optional<std::string> timeout;    // VRES_EMULATOR_TIMEOUT, unset when there is none
    std::vector<std::string> environment;  // NAME=VALUE set, or NAME unset, over the others
    std::filesystem::path work;
    bool own_process_group = false;  // as a shell starts a job: the group's leader
};

inline std::string tool_path(const std::string& name)
{
    return std::string(SOURCE_DIR) + "/tools/" + name;
}

// The process launch of a tool: the environment of the tests less TMPDIR and
// the VRES_ variables (VRES_BUILD_DIR passes, so that every tool builds
// where the tests were built, and VRES_RUNS, so that the run of tools/test
// that runs the tests ends what they leave), then the launch's own settings.
inline Launch tool_process(const ToolLaunch& launch)
{
    std::filesystem::remove_all(launch.work);
    std::filesystem::create_directories(launch.work);
    std::vector<std::string> settings;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        const std::string name = text.substr(0, text.find('='));
        if (name.starts_with("VRES_") && name != "VRES_BUILD_DIR" && name != "VRES_RUNS") {
            settings.push_back(name);
        }
    }
    if (launch.timeout) settings.push_back("VRES_EMULATOR_TIMEOUT=" + *launch.timeout);
    settings.push_back("TMPDIR=" + launch.work.string());
    settings.insert(settings.end(), launch.environment.begin(), launch.environment.end());
    return Launch{.command = launch.command,
                  .environment = settings,
                  .own_process_group = launch.own_process_group};
}

inline ToolRun run_tool(const ToolLaunch& launch) { return run_process(tool_process(launch)); }

// Runs tools/NAME with the arguments and VRES_EMULATOR_TIMEOUT set to
// timeout (unset when there is none), in the folder work.
inline ToolRun run_tool(const std::string& name, const std::vector<std::string>& arguments,
                        const std::optional<std::string>& timeout,
                        const std::filesystem::path& work)
{
    std::vector<std::string> command{tool_path(name)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_tool(ToolLaunch{command, timeout, {}, work});
}
