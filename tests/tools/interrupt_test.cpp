// The emulator tools interrupted as a terminal interrupts a job (SIGINT to
// its whole process group) or as a process manager ends one (SIGTERM to the
// tool alone), once their emulator is up and waiting: each exits 130 (143)
// within a few seconds, having ended every process it started and removed
// its temporary files, and writes nothing.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/spawned_tool.h"

namespace {

namespace fs = std::filesystem;

// A file of /proc, read with read(2): its process may end while it is read,
// which a stream reports by throwing.
std::string proc_text(const std::string& path)
{
    std::string text;
    const int file = open(path.c_str(), O_RDONLY);
    if (file < 0) return text;
    char buffer[512];
    for (ssize_t got; (got = read(file, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    close(file);
    return text;
}

struct Process {
    pid_t pid;
    std::string name;  // as the kernel shows it, at most 15 characters
};

// Every process below top, from /proc: its parent is the fourth field of
// stat, after the name in parentheses.
std::vector<Process> processes_below(pid_t top)
{
    std::multimap<pid_t, Process> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = proc_text(entry.path().string() + "/stat");
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        pid_t parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %*c %d", &parent) != 1) continue;
        children.emplace(parent, Process{std::stoi(pid), stat.substr(open + 1, close - open - 1)});
    }
    std::vector<Process> below;
    std::vector<pid_t> parents{top};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        const auto [first, last] = children.equal_range(parent);
        for (auto child = first; child != last; ++child) {
            below.push_back(child->second);
            parents.push_back(child->second.pid);
        }
    }
    return below;
}

// A process that has ended, or only waits for its parent to reap it.
bool ended(pid_t pid)
{
    const std::string stat = proc_text("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close == std::string::npos || stat.substr(close + 2, 1) == "Z";
}

struct Interruption {
    std::string name;
    std::vector<std::string> command;  // the tool first, relative to tools/
    std::string emulator;  // the process that shows that the emulator is up; none: the console
    int signal;
    int status;
    double settle;  // seconds between the emulator's start and the signal
};

// The case's name, which ctest shows as the test's.
void PrintTo(const Interruption& c, std::ostream* os) { *os << c.name; }

class Interrupted : public testing::TestWithParam<Interruption> {};

TEST_P(Interrupted, EndsAllItStartedAndExitsWithItsStatus)
{
    const Interruption& c = GetParam();
    const fs::path work = fs::path(WORK_DIR) / ("interrupted-" + c.name);
    // What the tool is given, made before it starts, apart from work, which
    // start_tool makes afresh.
    const fs::path given = fs::path(WORK_DIR) / ("interrupted-" + c.name + "-given");
    const fs::path temporary = given / "tmp";
    const fs::path drive = given / "c";
    fs::remove_all(given);
    fs::create_directories(temporary);
    fs::create_directories(drive);
    // A batch that waits for a key, and a boot sector that loops (jmp $),
    // on a 1.44 MB floppy.
    std::ofstream(drive / "WAIT.BAT", std::ios::binary) << "@ECHO OFF\r\nECHO waiting\r\nPAUSE\r\n";
    std::string image(1474560, '\0');
    image[0] = '\xEB';
    image[1] = '\xFE';
    image[510] = '\x55';
    image[511] = '\xAA';
    std::ofstream(given / "hang.img", std::ios::binary) << image;
    const fs::path console = given / "console.txt";

    ToolLaunch launch{
        {tool_path(c.command[0])}, "60", {"TMPDIR=" + temporary.string()}, work, true};
    for (std::size_t i = 1; i < c.command.size(); ++i) {
        std::string word = c.command[i];
        if (word == "DRIVE") word = drive.string();
        if (word == "DRIVE/WAIT.BAT") word = (drive / "WAIT.BAT").string();
        if (word == "HANG.IMG") word = (given / "hang.img").string();
        if (word == "CONSOLE") word = console.string();
        if (word == "OUT") word = (given / "out").string();
        launch.command.push_back(word);
    }
    const pid_t pid = start_tool(launch);
    ASSERT_GT(pid, 0);

    std::vector<Process> started;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool up = false;
    while (!up && std::chrono::steady_clock::now() < give_up && !ended(pid)) {
        started = processes_below(pid);
        for (const auto& process : started) up = up || process.name == c.emulator;
        // With no emulator process of its own, the console shows it is up.
        up = up || (c.emulator.empty() && file_text(console).find("waiting") != std::string::npos);
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!up) kill(-pid, SIGKILL);
    ASSERT_TRUE(up) << c.emulator << " never started; " << file_text(work / "stderr");
    std::this_thread::sleep_for(std::chrono::duration<double>(c.settle));
    started = processes_below(pid);

    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(c.signal == SIGINT ? kill(-pid, SIGINT) : kill(pid, c.signal), 0);
    const ToolRun run = finish_tool(pid, work);
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - signalled;

    EXPECT_EQ(run.status, c.status);
    EXPECT_LT(taken.count(), 5.0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    for (const auto& process : started) {
        EXPECT_TRUE(ended(process.pid)) << process.name << " " << process.pid << " is left";
    }
    errno = 0;
    EXPECT_EQ(kill(-pid, 0), -1) << "a process of the tool's group is left";
    EXPECT_EQ(errno, ESRCH);
    for (const auto& entry : fs::directory_iterator(temporary)) {
        ADD_FAILURE() << entry.path().filename() << " is left in TMPDIR";
    }
    // Nothing half-made where the tool puts what it makes.
    if (fs::exists(given / "out")) {
        for (const auto& entry : fs::directory_iterator(given / "out")) {
            ADD_FAILURE() << entry.path().filename() << " is left in the output folder";
        }
    }
    for (const auto& process : processes_below(pid)) kill(process.pid, SIGKILL);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    EmulatorTools, Interrupted,
    testing::Values(
        Interruption{"dosbox_batch_sigint", {"dosbox-batch", "DRIVE", "DRIVE/WAIT.BAT"}, "dosbox",
                     SIGINT, 130, 0.5},
        Interruption{"dosbox_batch_sigterm", {"dosbox-batch", "DRIVE", "DRIVE/WAIT.BAT"}, "dosbox",
                     SIGTERM, 143, 0.5},
        Interruption{"dosbox_x_batch_sigint", {"dosbox-x-batch", "DRIVE", "WAIT.BAT"}, "node",
                     SIGINT, 130, 1.0},
        Interruption{"dosbox_x_batch_js_sigterm",
                     {"dosbox-x-batch.js", "--console", "CONSOLE", "DRIVE", "WAIT.BAT"}, "",
                     SIGTERM, 143, 0.2},
        Interruption{"boot_floppy_run_qemu_sigint", {"boot-floppy-run", "--pc", "qemu", "HANG.IMG"},
                     "qemu-system-i38", SIGINT, 130, 0.5},
        Interruption{"boot_floppy_run_bochs_sigint", {"boot-floppy-run", "--pc", "bochs", "HANG.IMG"},
                     "bochs-bin", SIGINT, 130, 0.5},
        Interruption{"boot_floppy_run_bochs_sigterm", {"boot-floppy-run", "--pc=bochs", "HANG.IMG"},
                     "bochs-bin", SIGTERM, 143, 0.5},
        // Its batch waits once the screen is drawn, before the picture.
        Interruption{"screenshots_sigint", {"screenshots", "--out", "OUT"}, "node", SIGINT, 130, 0.2},
        // VRES itself does not wait: the signal goes as soon as DOSBox is
        // there, before it has started DOS.
        Interruption{"dosrun_dosbox_sigint", {"dosrun", "350"}, "dosbox", SIGINT, 130, 0.0},
        Interruption{"dosrun_dosbox_sigterm", {"dosrun", "--", "200"}, "dosbox", SIGTERM, 143, 0.0}));
// clang-format on

}  // namespace
