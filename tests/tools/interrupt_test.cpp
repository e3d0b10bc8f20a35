// The emulator tools interrupted as a terminal interrupts a job (SIGINT to
// its whole process group) or as a process manager ends one (SIGTERM to the
// tool alone), once their emulator is up and waiting: each exits 130 (143)
// within a few seconds, having ended every process it started and removed
// its temporary files, and writes nothing.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/spawned_tool.h"

namespace {

namespace fs = std::filesystem;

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
    // What the tool is given, made before it starts, apart from work, which
    // tool_process makes afresh.
    const fs::path given = fs::path(WORK_DIR) / ("interrupted-" + c.name);
    const fs::path work = given / "work";
    const fs::path temporary = given / "tmp";
    const fs::path drive = given / "c";
    fs::remove_all(given);
    fs::create_directories(temporary);
    fs::create_directories(drive);
    // A batch that waits for a key, and a boot sector that loops (jmp $),
    // on a 1.44 MB floppy.
    write_file(drive / "WAIT.BAT", "@ECHO OFF\r\nECHO waiting\r\nPAUSE\r\n");
    std::string image(1474560, '\0');
    image[0] = '\xEB';
    image[1] = '\xFE';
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
        }
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(up) << c.emulator << " never started; " << tool.err();
    std::this_thread::sleep_for(std::chrono::duration<double>(c.settle));
    const std::vector<ListedProcess> started = processes_below(pid);

    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_TRUE(c.signal == SIGINT ? tool.signal_group(SIGINT) : tool.signal(c.signal));
    const ToolRun run = tool.wait();
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - signalled;

    EXPECT_EQ(run.status, c.status);
    EXPECT_LT(taken.count(), 5.0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    for (const auto& process : started) {
        if (has_ended(process.pid)) continue;
        ADD_FAILURE() << process.name << " " << process.pid << " is left";
        kill(process.pid, SIGKILL);
    }
    for (const auto& process : running_in_group(pid)) {
        ADD_FAILURE() << process.name << " " << process.pid << " is left in the tool's group";
        kill(process.pid, SIGKILL);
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
