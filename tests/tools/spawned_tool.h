#pragma once

// A tool of tools/ as a user runs it: its command line, the variables that
// matter to it set or unset, its exact standard output and standard error,
// and its exit status.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

struct ToolRun {
    int status;  // as a shell reports it: 128 + the signal that ended it
    std::string out;
    std::string err;
};

inline std::string file_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How a tool is started. The folder work is made afresh; it takes the two
// outputs, and is the tool's TMPDIR unless the environment names another.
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

// Starts the tool with the environment of the tests, less TMPDIR and the
// VRES_ variables (VRES_BUILD_DIR alone passes, so that every tool builds
// where the tests were built); returns its process id, or -1.
inline pid_t start_tool(const ToolLaunch& launch)
{
    std::filesystem::remove_all(launch.work);
    std::filesystem::create_directories(launch.work);
    // Each name's last setting: a value, or none to unset it.
    std::map<std::string, std::optional<std::string>> settings;
    std::vector<std::string> given = launch.environment;
    given.insert(given.begin(), "TMPDIR=" + launch.work.string());
    if (launch.timeout) given.insert(given.begin(), "VRES_EMULATOR_TIMEOUT=" + *launch.timeout);
    for (const auto& setting : given) {
        const auto equals = setting.find('=');
        settings[setting.substr(0, equals)] =
            equals == std::string::npos ? std::nullopt : std::optional(setting);
    }
    std::vector<std::string> environment_text;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        const std::string name = text.substr(0, text.find('='));
        if ((name.rfind("VRES_", 0) != 0 || name == "VRES_BUILD_DIR") && !settings.contains(name)) {
            environment_text.push_back(text);
        }
    }
    for (const auto& [name, setting] : settings) {
        if (setting) environment_text.push_back(*setting);
    }
    std::vector<char*> environment;
    for (auto& variable : environment_text) environment.push_back(variable.data());
    environment.push_back(nullptr);

    std::vector<char*> argv;
    for (const auto& word : launch.command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    const std::string out = (launch.work / "stdout").string();
    const std::string err = (launch.work / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (launch.own_process_group) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid;
    const int spawned =
        posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Waits for the tool that start_tool started, and reads what it wrote.
inline ToolRun finish_tool(pid_t pid, const std::filesystem::path& work)
{
    if (pid < 0) return {-1, "", "spawn failed"};
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    const int status =
        WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return {status, file_text(work / "stdout"), file_text(work / "stderr")};
}

inline ToolRun run_tool(const ToolLaunch& launch)
{
    return finish_tool(start_tool(launch), launch.work);
}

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
