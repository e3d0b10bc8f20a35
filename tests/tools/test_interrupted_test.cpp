// tools/test interrupted while one of its tests is in the middle of an
// emulator run: the start of QEMU's table, stopped at tools/boot-floppy-run's
// stage emulating once QEMU runs. Whatever ends it (Ctrl-C, SIGTERM, SIGHUP,
// SIGKILL of its supervisor), no process of the run is left, nor anything in
// TMPDIR: the tests' own temporary folders and those of the tools they start
// are in the run's folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "tests/support/stage_interruption.h"
#include "tests/tools/spawned_tool.h"

namespace {

namespace fs = std::filesystem;

struct TestInterruption {
    std::string name;
    int signal;
    SignalTo to;
    int status;
};

void PrintTo(const TestInterruption& c, std::ostream* os) { *os << c.name; }

class TestInterrupted : public testing::TestWithParam<TestInterruption> {};

TEST_P(TestInterrupted, InAnEmulatorRunLeavesNoProcessAndTmpdirAsItWas)
{
    const TestInterruption& c = GetParam();
    const fs::path given = fs::path(WORK_DIR) / ("test-interrupted-" + c.name);
    // A short TMPDIR, under /tmp: the emulated-PC tests keep their folders in
    // TMPDIR only where its path is short, and tools/test's own folder is
    // in it.
    std::string pattern = "/tmp/vres-t-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path temporary = pattern;
    const Launch launch = tool_process(ToolLaunch{
        {tool_path("test"), "-R",
         "^Tables/EmulatedPc\\.GivesTheReportsAndStatusesOfItsTable/QemuSeaBios_Plain$"},
        std::nullopt,
        {"TMPDIR=" + temporary.string()},
        given / "work"});
    const StageInterruption run =
        interrupt_at_stage(launch, "emulating", c.signal, c.to, given / "stage");
    ASSERT_TRUE(run.reached) << "status " << run.finished.status << ": " << run.finished.out
                             << run.finished.err;
    EXPECT_EQ(run.finished.status, c.status) << run.finished.err;
    for (const ListedProcess& process : run.left) {
        ADD_FAILURE() << process.name << " " << process.pid << " of the run still ran";
    }
    // The watchdog of a killed supervisor removes the run's folders once it
    // has ended the run; the others, before the tool ends.
    std::set<std::string> left = names_in(temporary);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!left.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left = names_in(temporary);
    }
    for (const std::string& name : left) ADD_FAILURE() << name << " is left in TMPDIR";
    fs::remove_all(temporary);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TestInterrupted,
    testing::Values(TestInterruption{"sigint_to_its_group", SIGINT, SignalTo::group, 130},
                    TestInterruption{"sigterm", SIGTERM, SignalTo::tool, 143},
                    TestInterruption{"sighup", SIGHUP, SignalTo::tool, 129},
                    TestInterruption{"sigkill", SIGKILL, SignalTo::tool, 137}));

}  // namespace
