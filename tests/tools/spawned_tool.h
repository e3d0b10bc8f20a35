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
#include <optional>
#include <string>
#include <vector>

extern char** environ;

struct ToolRun {
    int status;  // -1: it did not exit
    std::string out;
    std::string err;
};

inline std::string file_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs tools/NAME with the arguments, VRES_EMULATOR_TIMEOUT set to timeout
// (unset when there is none) and TMPDIR set to the folder work, which also
// takes the two outputs. Other VRES_ variables are unset.
inline ToolRun run_tool(const std::string& name, const std::vector<std::string>& arguments,
                        const std::optional<std::string>& timeout,
                        const std::filesystem::path& work)
{
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    std::vector<std::string> environment_text;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        if (text.rfind("VRES_", 0) != 0 && text.rfind("TMPDIR=", 0) != 0) {
            environment_text.push_back(text);
        }
    }
    if (timeout) environment_text.push_back("VRES_EMULATOR_TIMEOUT=" + *timeout);
    environment_text.push_back("TMPDIR=" + work.string());
    std::vector<char*> environment;
    for (auto& variable : environment_text) environment.push_back(variable.data());
    environment.push_back(nullptr);

    const std::string program = std::string(SOURCE_DIR) + "/tools/" + name;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const std::string out = (work / "stdout").string();
    const std::string err = (work / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {-1, "", "spawn failed"};
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    return {WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, file_text(out), file_text(err)};
}
