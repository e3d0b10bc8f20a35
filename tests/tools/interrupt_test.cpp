// The emulator tools interrupted as a terminal interrupts a job (SIGINT to
// its whole process group), as a process manager ends one (SIGTERM to the
// tool alone), as a closed terminal does (SIGHUP) or killed (SIGKILL), once
// their emulator is up and waiting: each exits 130 (143, 129; 137 killed)
// within a few seconds and writes nothing; every process it started has
// ended and its temporary files are gone within a few seconds more.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/stage_interruption.h"
#include "tests/tools/spawned_tool.h"

namespace {

namespace fs = std::filesystem;

struct Interruption {
    std::string name;
    std::vector<std::string> command;  // the tool first, relative to tools/
    std::string emulator;  // the process that shows that the emulator is up; none: the console
    int signal;
    int status;
    double settle;  // seconds between the emulator's start (for DOSBox, its batch's) and the signal
    bool to_main = false;  // the signal to the tool's own bash, below its supervisor
};

// The case's name, which ctest shows as the test's.
void PrintTo(const Interruption& c, std::ostream* os) { *os << c.name; }

class Interrupted : public testing::TestWithParam<Interruption> {};

// A folder of a test's own, made afresh: tmp/ for the tool's TMPDIR, and
// the drive c/ with WAIT.BAT, a batch that waits for a key. tools/dosbox-
// batch's DOSBox, which runs the drive's own folder, writes UP.TXT there
// once the batch runs, after its splash screen.
struct WaitingDrive {
    fs::path given, drive, temporary;
};
WaitingDrive waiting_drive(const std::string& name)
{
    const WaitingDrive made{fs::path(WORK_DIR) / name, fs::path(WORK_DIR) / name / "c",
                            fs::path(WORK_DIR) / name / "tmp"};
    fs::remove_all(made.given);
    fs::create_directories(made.temporary);
    fs::create_directories(made.drive);
    write_file(made.drive / "WAIT.BAT", "@ECHO OFF\r\nECHO waiting\r\nECHO up> UP.TXT\r\nPAUSE\r\n");
    return made;
}

// Each of the processes ended by the time given: one that is left fails
// the test and is killed.
void expect_ended_by(const std::vector<ListedProcess>& processes,
                     std::chrono::steady_clock::time_point until)
{
    for (const auto& process : processes) {
        while (!has_ended(process.pid) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (has_ended(process.pid)) continue;
        ADD_FAILURE() << process.name << " " << process.pid << " is left";
        kill(process.pid, SIGKILL);
    }
}

TEST_P(Interrupted, EndsAllItStartedAndExitsWithItsStatus)
{
    const Interruption& c = GetParam();
    // What the tool is given, made before it starts, apart from work, which
    // tool_process makes afresh.
    const auto [given, drive, temporary] = waiting_drive("interrupted-" + c.name);
    const fs::path work = given / "work";
    // A boot sector that waits for ever (sti; hlt; jmp to the hlt), on a
    // 1.44 MB floppy: a halted processor, which QEMU emulates without using
    // the host's while the test waits.
    std::string image(1474560, '\0');
    image[0] = '\xFB';
    image[1] = '\xF4';
    image[2] = '\xEB';
    image[3] = '\xFD';
    image[510] = '\x55';
    image[511] = '\xAA';
    write_file(given / "hang.img", image);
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
    Spawned tool(tool_process(launch));
    ASSERT_TRUE(tool.started()) << tool.err();
    const pid_t pid = tool.pid();

    // Looked for every 10 ms: a look at every process of the machine takes a
    // few, and the emulator being waited for needs the processor meanwhile.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool up = false;
    while (!up && std::chrono::steady_clock::now() < give_up && !has_ended(pid)) {
        if (c.emulator.empty()) {
            // With no emulator process of its own, the console shows it is up.
            up = read_file(console).find("waiting") != std::string::npos;
        } else {
            for (const auto& process : processes_below(pid)) up = up || process.name == c.emulator;
            if (c.command[0] == "dosbox-batch") up = up && fs::exists(drive / "UP.TXT");
        }
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(up) << c.emulator << " never started; " << tool.err();
    std::this_thread::sleep_for(std::chrono::duration<double>(c.settle));
    const std::vector<ListedProcess> started = processes_below(pid);

    const auto signalled = std::chrono::steady_clock::now();
    if (c.to_main) {
        // The child of the supervisor that has children of its own (the
        // other, its watchdog, has none).
        pid_t main = 0;
        for (const auto& process : started) {
            for (const auto& other : started) {
                if (process.parent == pid && other.parent == process.pid) main = process.pid;
            }
        }
        ASSERT_NE(main, 0);
        ASSERT_EQ(kill(main, c.signal), 0);
    } else {
        ASSERT_TRUE(c.signal == SIGINT ? tool.signal_group(SIGINT) : tool.signal(c.signal));
    }
    const ToolRun run = tool.wait();
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - signalled;

    EXPECT_EQ(run.status, c.status);
    EXPECT_LT(taken.count(), 5.0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // A killed supervisor's watchdog ends the rest once the supervisor has
    // gone: within a second on a machine of its own, five on a loaded one.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    expect_ended_by(started, until);
    for (const auto& process : running_in_group(pid)) {
        ADD_FAILURE() << process.name << " " << process.pid << " is left in the tool's group";
        kill(process.pid, SIGKILL);
    }
    while (!fs::is_empty(temporary) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (const auto& entry : fs::directory_iterator(temporary)) {
        ADD_FAILURE() << entry.path().filename() << " is left in TMPDIR";
    }
    // Nothing half-made where the tool puts what it makes.
    if (fs::exists(given / "out")) {
        for (const auto& entry : fs::directory_iterator(given / "out")) {
            ADD_FAILURE() << entry.path().filename() << " is left in the output folder";
        }
    }
}

// The processes below a tool that a stop did not stop: all but its
// watchdog, a child of the tool that leads a group of its own and has no
// child, which only reads a pipe.
std::vector<ListedProcess> running_below(pid_t tool)
{
    const std::vector<ListedProcess> below = processes_below(tool);
    std::vector<ListedProcess> running;
    for (const ListedProcess& process : below) {
        bool parent = false;
        for (const ListedProcess& other : below) parent = parent || other.parent == process.pid;
        const bool watchdog = process.parent == tool && process.group == process.pid && !parent;
        if (!watchdog && process.state != 'T' && process.state != 'Z') running.push_back(process);
    }
    return running;
}

// Ctrl-Z (SIGTSTP to the job's group) stops the tool and all it started,
// while its emulator waits; fg (SIGCONT to the group) continues them, and
// Ctrl-C then ends them.
TEST(StoppedTool, StopsWholeAndGoesOnWhenContinued)
{
    const auto [given, drive, temporary] = waiting_drive("stopped-tool");
    Spawned tool(tool_process(ToolLaunch{{tool_path("dosbox-x-batch"), drive.string(), "WAIT.BAT"},
                                         "60",
                                         {"TMPDIR=" + temporary.string()},
                                         given / "work",
                                         true}));
    ASSERT_TRUE(tool.started()) << tool.err();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool up = false;
    while (!up && std::chrono::steady_clock::now() < give_up && !has_ended(tool.pid())) {
        for (const auto& process : processes_below(tool.pid())) up = up || process.name == "node";
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(up) << "node never started; " << tool.err();

    ASSERT_TRUE(tool.signal_group(SIGTSTP));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    auto state_of = [&] {
        for (const ListedProcess& process : listed_processes()) {
            if (process.pid == tool.pid()) return process.state;
        }
        return '?';
    };
    while (state_of() != 'T' && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(state_of(), 'T') << "the tool did not stop";
    for (const ListedProcess& process : running_below(tool.pid())) {
        ADD_FAILURE() << process.name << " " << process.pid << " ran on while the tool was stopped";
    }

    ASSERT_TRUE(tool.signal_group(SIGCONT));
    std::vector<ListedProcess> stopped = processes_below(tool.pid());
    while (!stopped.empty() && std::chrono::steady_clock::now() < until + std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stopped.clear();
        for (const ListedProcess& process : processes_below(tool.pid())) {
            if (process.state == 'T') stopped.push_back(process);
        }
    }
    for (const ListedProcess& process : stopped) {
        ADD_FAILURE() << process.name << " " << process.pid << " stayed stopped once continued";
    }
    const std::vector<ListedProcess> started = processes_below(tool.pid());
    ASSERT_TRUE(tool.signal_group(SIGINT));
    const ToolRun run = tool.wait();
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_EQ(run.err, "");
    expect_ended_by(started, std::chrono::steady_clock::now() + std::chrono::seconds(5));
    EXPECT_TRUE(fs::is_empty(temporary));
}

// A supervisor killed with its watchdog (held at its stage watching, then
// killed too) leaves its emulator running and its folders in TMPDIR: the
// next tool that starts with that TMPDIR, whatever it does, ends the one and
// removes the others.
TEST(KilledRun, IsSweptByTheNextToolThatStarts)
{
    const auto [given, drive, temporary] = waiting_drive("killed-run");
    const fs::path stage = given / "stage";
    Spawned tool(tool_process(ToolLaunch{{tool_path("dosbox-batch"), drive.string(),
                                          (drive / "WAIT.BAT").string()},
                                         "60",
                                         {"TMPDIR=" + temporary.string(), "VRES_TEST_STAGE=watching",
                                          "VRES_TEST_STAGE_FILE=" + stage.string()},
                                         given / "work",
                                         true}));
    ASSERT_TRUE(tool.started()) << tool.err();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool up = false;
    pid_t watchdog = 0;
    while (!(up && watchdog != 0) && std::chrono::steady_clock::now() < give_up &&
           !has_ended(tool.pid())) {
        for (const auto& process : processes_below(tool.pid())) up = up || process.name == "dosbox";
        watchdog = stopped_at(stage, "watching");
        if (!(up && watchdog != 0)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(up && watchdog != 0) << "dosbox or the watchdog never came; " << tool.err();
    const std::vector<ListedProcess> started = processes_below(tool.pid());
    ASSERT_TRUE(tool.signal(SIGKILL));
    ASSERT_EQ(kill(watchdog, SIGKILL), 0);
    EXPECT_EQ(tool.wait().status, 137);
    EXPECT_TRUE(ends_within(watchdog, std::chrono::seconds(5)));
    std::size_t running = 0;
    for (const auto& process : started) running += has_ended(process.pid) ? 0 : 1;
    EXPECT_GT(running, 0U) << "nothing was left to sweep";
    EXPECT_FALSE(fs::is_empty(temporary)) << "nothing was left to sweep";

    const ToolRun next = run_tool(ToolLaunch{
        {tool_path("run"), "--version"}, std::nullopt, {"TMPDIR=" + temporary.string()}, given / "next"});
    EXPECT_EQ(next.status, 0) << next.err;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    expect_ended_by(started, until);
    for (const auto& entry : fs::directory_iterator(temporary)) {
        ADD_FAILURE() << entry.path().filename() << " is left in TMPDIR";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    EmulatorTools, Interrupted,
    testing::Values(
        Interruption{"dosbox_batch_sigint", {"dosbox-batch", "DRIVE", "DRIVE/WAIT.BAT"}, "dosbox",
                     SIGINT, 130, 0.1},
        Interruption{"dosbox_batch_sigterm", {"dosbox-batch", "DRIVE", "DRIVE/WAIT.BAT"}, "dosbox",
                     SIGTERM, 143, 0.1},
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
        Interruption{"dosrun_dosbox_sigterm", {"dosrun", "--", "200"}, "dosbox", SIGTERM, 143, 0.0},
        // A terminal closed, and the supervisor killed: its watchdog ends
        // the rest.
        Interruption{"dosbox_batch_sighup", {"dosbox-batch", "DRIVE", "DRIVE/WAIT.BAT"}, "dosbox",
                     SIGHUP, 129, 0.1},
        Interruption{"dosbox_batch_sigkill", {"dosbox-batch", "DRIVE", "DRIVE/WAIT.BAT"}, "dosbox",
                     SIGKILL, 137, 0.1},
        Interruption{"dosbox_x_batch_sigkill", {"dosbox-x-batch", "DRIVE", "WAIT.BAT"}, "node",
                     SIGKILL, 137, 1.0},
        Interruption{"boot_floppy_run_bochs_sigkill", {"boot-floppy-run", "--pc", "bochs", "HANG.IMG"},
                     "bochs-bin", SIGKILL, 137, 0.5},
        Interruption{"dosrun_dosbox_sighup", {"dosrun", "350"}, "dosbox", SIGHUP, 129, 0.0},
        // The tool's own process ended: its supervisor ends what it started.
        Interruption{"boot_floppy_run_qemu_sigterm_to_main",
                     {"boot-floppy-run", "--pc", "qemu", "HANG.IMG"}, "qemu-system-i38", SIGTERM, 143,
                     0.5, true}));
// clang-format on

}  // namespace
