// The tests' way of starting a process: the child sees the argument vector
// word for word, the environment with the settings over it, its working
// folder, group and umask; every signal at its default and none blocked
// even where this process ignores or blocks some, as a test started in the
// background does; /dev/null or the test's pipe on standard input; both
// outputs captured. What is left of what it started is listed.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/spawned_process.h"

namespace {

namespace fs = std::filesystem;

Finished shell(const std::string& script, Launch launch = {})
{
    launch.command.insert(launch.command.begin(), {"/bin/sh", "-c", script, "sh"});
    return run_process(launch);
}

TEST(SpawnedProcess, PassesEachWordAsItIsAndCapturesBothOutputs)
{
    Launch launch;
    launch.command = {"it's", "two words", "", "$HOME", "*"};
    const Finished run =
        shell("for word; do printf '[%s]' \"$word\"; done; echo error >&2", launch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "[it's][two words][][$HOME][*]");
    EXPECT_EQ(run.err, "error\n");
}

TEST(SpawnedProcess, ErrorWithOutputKeepsTheirOrder)
{
    const Finished run = shell("echo 1; echo 2 >&2; echo 3", {.error_with_output = true});
    EXPECT_EQ(run.out, "1\n2\n3\n");
    EXPECT_EQ(run.err, "");
}

TEST(SpawnedProcess, ReportsTheStatusAsAShellDoes)
{
    EXPECT_EQ(shell("exit 3").status, 3);
    EXPECT_EQ(shell("kill -TERM $$").status, 128 + SIGTERM);
    const Finished missing = run_process({.command = {"/nonexistent/program"}});
    EXPECT_EQ(missing.status, -1);
    EXPECT_EQ(missing.err, "cannot start /nonexistent/program: No such file or directory");
}

TEST(SpawnedProcess, SetsAndUnsetsVariablesOverTheInheritedEnvironment)
{
    setenv("VRES_SPAWN_KEPT", "kept", 1);
    setenv("VRES_SPAWN_GONE", "gone", 1);
    const Finished run =
        shell("echo \"${VRES_SPAWN_KEPT-} ${VRES_SPAWN_GONE-unset} ${VRES_SPAWN_NEW-}\"",
              {.environment = {"VRES_SPAWN_GONE", "VRES_SPAWN_NEW=first", "VRES_SPAWN_NEW=last"}});
    unsetenv("VRES_SPAWN_KEPT");
    unsetenv("VRES_SPAWN_GONE");
    EXPECT_EQ(run.out, "kept unset last\n");
}

TEST(SpawnedProcess, StartsInItsFolderWithItsUmask)
{
    const fs::path folder = fs::path(WORK_DIR) / "spawned-folder";
    fs::create_directories(folder);
    const Finished run = shell("pwd; umask", {.folder = folder, .umask = 027});
    EXPECT_EQ(run.out, fs::canonical(folder).string() + "\n0027\n");
}

TEST(SpawnedProcess, GetsEverySignalAtItsDefaultAndNoneBlocked)
{
    // This process ignores SIGINT and blocks SIGUSR1, as a test started in
    // the background of a shell may.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    sigaction(SIGINT, &ignore, &before);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigset_t mask_before;
    sigprocmask(SIG_BLOCK, &blocked, &mask_before);
    const Finished run = shell("grep -E '^Sig(Blk|Ign):' /proc/self/status");
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
    sigaction(SIGINT, &before, nullptr);
    unsigned long long blocked_in_child = ~0ULL;
    unsigned long long ignored_in_child = ~0ULL;
    ASSERT_EQ(std::sscanf(run.out.c_str(), "SigBlk: %llx SigIgn: %llx", &blocked_in_child,
                          &ignored_in_child),
              2)
        << run.out;
    EXPECT_EQ(blocked_in_child, 0u) << run.out;
    // Signals 1 to 31; glibc's posix_spawn leaves its own two, 32 and 33,
    // ignored, and every program of glibc sets them again.
    EXPECT_EQ(ignored_in_child & 0x7FFFFFFFu, 0u) << run.out;
}

TEST(SpawnedProcess, ReadsDevNullOrTheTestsPipe)
{
    EXPECT_EQ(shell("cat; echo end").out, "end\n");
    Spawned cat({.command = {"cat"}, .input = true});
    ASSERT_TRUE(cat.started()) << cat.err();
    EXPECT_TRUE(cat.write_input("one\n"));
    EXPECT_TRUE(cat.write_input("two\n"));
    EXPECT_EQ(cat.wait().out, "one\ntwo\n");
}

TEST(SpawnedProcess, ListsWhatIsLeftBelowItAndInItsGroup)
{
    Spawned parent(
        {.command = {"/bin/sh", "-c", "sleep 30 & echo $!; wait"}, .own_process_group = true});
    ASSERT_TRUE(parent.started()) << parent.err();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (parent.out().empty() && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const pid_t sleeper = std::stoi("0" + parent.out());
    // The shell prints the number of its child as soon as it has forked it:
    // the child bears the shell's name until it has started sleep.
    std::vector<std::string> below;
    do {
        below.clear();
        for (const ListedProcess& process : processes_below(parent.pid())) {
            if (process.pid == sleeper) below.push_back(process.name);
        }
        if (below == std::vector<std::string>{"sleep"}) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < give_up);
    EXPECT_EQ(below, std::vector<std::string>{"sleep"});

    // The shell ends alone: the sleep is left running in its group.
    ASSERT_TRUE(parent.signal(SIGKILL));
    EXPECT_EQ(parent.wait().status, 128 + SIGKILL);
    EXPECT_TRUE(has_ended(parent.pid()));
    std::vector<pid_t> left;
    for (const ListedProcess& process : running_in_group(parent.pid())) left.push_back(process.pid);
    EXPECT_EQ(left, std::vector<pid_t>{sleeper});
    EXPECT_FALSE(has_ended(sleeper));
    kill(sleeper, SIGKILL);
}

}  // namespace
