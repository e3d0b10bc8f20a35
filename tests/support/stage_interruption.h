#pragma once

// A tool interrupted at one of its named stages. The tools' test hook
// (at_stage in tools/lib/cli.bash): where VRES_TEST_STAGE names a stage, the
// tool appends "STAGE PID" to the file VRES_TEST_STAGE_FILE on reaching it
// and stops there (SIGSTOP). The harness starts the tool in a process group
// of its own, as a terminal starts a job, waits until the process named has
// stopped at the stage, signals the tool or its group there, and gathers
// how it ended and what it left running: the same step every time, however
// fast or loaded the machine.

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/spawned_process.h"
#include "tests/support/test_files.h"

// Where a signal is sent: to the tool alone (a process manager's SIGTERM),
// or to its whole group (a terminal's Ctrl-C).
enum class SignalTo { tool, group };

struct StageInterruption {
    bool reached = false;  // the tool stopped at the stage (else it ended first)
    Finished finished{};   // its status and all it wrote
    std::chrono::steady_clock::duration taken{};  // from the signal to its end
    // What still ran five seconds after the end: in its group, in that of
    // the stage, or below the tool at the stage.
    std::vector<ListedProcess> left;
};

// The process that said it stopped at STAGE in the file, once it has: 0
// until then.
inline pid_t stopped_at(const std::filesystem::path& file, const std::string& stage)
{
    const std::string text = read_file(file);
    const std::string line = stage + " ";
    const auto at = text.find(line);
    if (at == std::string::npos || (at > 0 && text[at - 1] != '\n')) return 0;
    const pid_t pid = std::stoi(text.substr(at + line.size()));
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && stat.substr(close + 2, 1) == "T" ? pid : 0;
}

// The group of a process, from /proc (0 where it has gone).
inline pid_t group_of(pid_t pid)
{
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    char state = 0;
    int parent = 0;
    int group = 0;
    return std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &group) == 3
               ? group
               : 0;
}

// Starts the launch with the hook set to STAGE (its file made afresh beside
// nothing else, at STAGE_FILE), and, once it has stopped there, sends SIGNAL
// to it or to its group. Where it never reaches the stage (it fails, or
// ends, first), no signal is sent and reached is false. What still runs in
// the tool's group or in the stopped process's (its supervisor's child's),
// or of the processes below the tool at the stage, five seconds after the
// end (a watchdog ends what a SIGKILL of the supervisor leaves) is listed
// and killed.
inline StageInterruption interrupt_at_stage(Launch launch, const std::string& stage, int signal,
                                            SignalTo to, const std::filesystem::path& stage_file)
{
    using Clock = std::chrono::steady_clock;
    std::filesystem::remove(stage_file);
    launch.environment.push_back("VRES_TEST_STAGE=" + stage);
    launch.environment.push_back("VRES_TEST_STAGE_FILE=" + stage_file.string());
    launch.own_process_group = true;
    StageInterruption result;
    Spawned tool(launch);
    if (!tool.started()) {
        result.finished = tool.wait();
        return result;
    }
    // A look every millisecond at a file and a line of /proc, until the stage
    // is reached or the tool has ended; bounded, for a tool that hangs.
    const auto give_up = Clock::now() + std::chrono::seconds(120);
    pid_t stopped = 0;
    while ((stopped = stopped_at(stage_file, stage)) == 0 && !has_ended(tool.pid()) &&
           Clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    result.reached = stopped != 0;
    const pid_t stage_group = stopped != 0 ? group_of(stopped) : 0;
    const std::vector<ListedProcess> below =
        stopped != 0 ? processes_below(tool.pid()) : std::vector<ListedProcess>{};
    const auto signalled = Clock::now();
    if (result.reached) {
        if (to == SignalTo::group) {
            tool.signal_group(signal);
        } else {
            tool.signal(signal);
        }
    }
    result.finished = tool.wait();
    result.taken = Clock::now() - signalled;
    const auto until = Clock::now() + std::chrono::seconds(5);
    for (const pid_t group : {tool.pid(), stage_group}) {
        if (group == 0) continue;
        for (const ListedProcess& process : running_in_group_at(group, until)) {
            result.left.push_back(process);
            kill(process.pid, SIGKILL);
        }
    }
    for (const ListedProcess& process : below) {
        while (!has_ended(process.pid) && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (has_ended(process.pid)) continue;
        result.left.push_back(process);
        kill(process.pid, SIGKILL);
    }
    return result;
}
