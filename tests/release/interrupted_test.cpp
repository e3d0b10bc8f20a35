// tools/release interrupted at any moment, by SIGINT or SIGTERM to its
// process group: it ends within a second with 130 or 143, leaves no process
// and no temporary folder, and the folder holds the last release or the new
// one, whole: never a mix, never a part. The moments are spread over the time
// a release takes on this machine, measured first, so that a fast machine
// and a slow one interrupt the same parts of it.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/release/release_files.h"

namespace {

using Clock = std::chrono::steady_clock;

// A release run to its end, and how long it took.
Clock::duration timed_release(const std::vector<std::string>& options,
                              const std::vector<std::string>& variables, Finished& finished)
{
    const auto start = Clock::now();
    finished = run_release(fs::path(SOURCE_DIR) / "tools", options, variables);
    return Clock::now() - start;
}

// The two releases differ by their date.
TEST(ReleaseInterrupted, LeavesTheOldReleaseOrTheNewOneWholeAndNothingElse)
{
    const fs::path dir = fresh_dir("release-interrupted");
    const fs::path dist = dir / "dist";
    const std::vector<std::string> old_date = {"SOURCE_DATE_EPOCH=1000000000"};
    const std::vector<std::string> new_date = {"SOURCE_DATE_EPOCH=1100000000"};
    const std::string emulators = stand_in_emulators_dist("release-interrupted-emulators");
    std::vector<std::string> options = release_options(dist, emulators);
    options.push_back("--allow-dirty");
    std::vector<std::string> reference_options = release_options(dir / "new", emulators);
    reference_options.push_back("--allow-dirty");
    Finished old_release{};
    const auto old_taken = timed_release(options, old_date, old_release);
    ASSERT_EQ(old_release.status, 0) << old_release.err;
    Finished new_release{};
    const auto new_taken = timed_release(reference_options, new_date, new_release);
    ASSERT_EQ(new_release.status, 0) << new_release.err;
    std::vector<std::string> old_files;
    std::vector<std::string> new_files;
    for (const std::string& name : release_names()) {
        old_files.push_back(read_file(dist / name));
        new_files.push_back(read_file(dir / "new" / name));
        ASSERT_NE(old_files.back(), new_files.back()) << name;
    }

    // Seven moments within a release, one after it. The time a release takes
    // is that of the shorter of the two above, then that of the last one
    // that ended before its moment came: the load of the machine may change
    // while the test runs. A moment meant to fall within a release that
    // ended first is tried again, twice at the most.
    auto taken = std::min(old_taken, new_taken);
    const double fractions[] = {0.05, 0.15, 0.25, 0.4, 0.55, 0.7, 0.85, 1.3};
    int interrupted = 0;
    for (std::size_t moment = 0; moment < std::size(fractions); ++moment) {
        const double fraction = fractions[moment];
        const int signal = moment % 2 == 0 ? SIGINT : SIGTERM;
        bool ended_first = true;
        for (int attempt = 0; ended_first && attempt < (fraction < 1 ? 3 : 1); ++attempt) {
            const auto delay =
                std::chrono::duration_cast<std::chrono::microseconds>(taken * fraction);
            SCOPED_TRACE(testing::Message()
                         << (signal == SIGINT ? "SIGINT" : "SIGTERM") << " after "
                         << delay.count() / 1000 << " ms of a release of "
                         << std::chrono::duration_cast<std::chrono::milliseconds>(taken).count()
                         << " ms");
            for (std::size_t i = 0; i < old_files.size(); ++i)
                write_file(dist / release_names()[i], old_files[i]);

            Spawned release(release_launch(fs::path(SOURCE_DIR) / "tools", options, new_date));
            ASSERT_TRUE(release.started()) << release.err();
            const auto started = Clock::now();
            ended_first = ends_within(release.pid(), delay);
            if (ended_first) {
                taken = Clock::now() - started;
            } else {
                release.signal_group(signal);
            }
            const auto signalled = Clock::now();
            const Finished finished = release.wait();
            // It stops at once, within a second on a machine of its own: the
            // bound here leaves room for a loaded one and still catches a
            // release that runs on or hangs.
            EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(5));
            if (ended_first) {
                EXPECT_EQ(finished.status, 0) << finished.err;
            } else if (finished.status != 0) {
                EXPECT_EQ(finished.status, signal == SIGINT ? 130 : 143) << finished.err;
                ++interrupted;
            }
            // What it started ends with it: its group empties.
            for (const ListedProcess& process :
                 running_in_group_at(release.pid(), signalled + std::chrono::seconds(5))) {
                ADD_FAILURE() << process.name << " " << process.pid << " of the release still runs";
                kill(process.pid, SIGKILL);
            }

            EXPECT_EQ(names_in(dir), (std::set<std::string>{"dist", "new"}))
                << "a temporary folder is left beside dist/";
            const std::vector<std::string> names = release_names();
            EXPECT_EQ(names_in(dist), std::set<std::string>(names.begin(), names.end()));
            std::vector<std::string> now;
            for (const std::string& name : names) now.push_back(read_file(dist / name));
            std::string which;
            for (std::size_t i = 0; i < names.size(); ++i) {
                which += names[i] + (now[i] == old_files[i]   ? " old\n"
                                     : now[i] == new_files[i] ? " new\n"
                                                              : " neither\n");
            }
            EXPECT_TRUE(now == old_files || now == new_files)
                << "dist/ holds a mix or a part of a release (status " << finished.status << "):\n"
                << which << finished.err;
            if (finished.status == 0) {
                EXPECT_TRUE(now == new_files);
            }
        }
    }
    // The moments meant to fall within a release do, but for a few at most.
    EXPECT_GE(interrupted, 4);
}

}  // namespace
