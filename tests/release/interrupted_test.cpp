// tools/release interrupted at each of its named stages, by SIGINT to its
// process group (a terminal's Ctrl-C) or SIGTERM to it alone: it ends within
// a second with 130 or 143, leaves no process and no temporary folder, and
// the folder holds the last release, whole, where the signal came before the
// moves into place began, or the new one, whole and named on standard
// output, where it came once they had begun (the supervisor lets them
// finish): never a mix, never a part.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "tests/release/release_files.h"
#include "tests/support/stage_interruption.h"

namespace {

struct Stage {
    std::string name;  // as the tool names it (at_stage)
    int signal;
    SignalTo to;
    bool new_release;  // the new release is in place once it has ended
};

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
    const fs::path tools = fs::path(SOURCE_DIR) / "tools";
    const Finished old_release = run_release(tools, options, old_date);
    ASSERT_EQ(old_release.status, 0) << old_release.err;
    const Finished new_release = run_release(tools, reference_options, new_date);
    ASSERT_EQ(new_release.status, 0) << new_release.err;
    const std::vector<std::string> names = release_names();
    std::vector<std::string> old_files;
    std::vector<std::string> new_files;
    std::string paths;
    for (const std::string& name : names) {
        old_files.push_back(read_file(dist / name));
        new_files.push_back(read_file(dir / "new" / name));
        ASSERT_NE(old_files.back(), new_files.back()) << name;
        paths += (dist / name).string() + "\n";
    }

    // From the first step to the last: the build, the zip, the floppy and
    // the FreeDOS package, the page (make-site, a tool of the same run, in
    // its bundle's zip), all made, the marker of the moves made (finishing),
    // the moves done and their paths printed (finished).
    const Stage stages[] = {
        {"built", SIGINT, SignalTo::group, false},
        {"packaged", SIGTERM, SignalTo::group, false},
        {"bundling", SIGINT, SignalTo::group, false},
        {"staged", SIGTERM, SignalTo::tool, false},
        {"finishing", SIGINT, SignalTo::group, true},
        {"finished", SIGTERM, SignalTo::tool, true},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(testing::Message() << (stage.signal == SIGINT ? "SIGINT" : "SIGTERM") << " to the "
                                        << (stage.to == SignalTo::group ? "group" : "tool")
                                        << " at the stage " << stage.name);
        for (std::size_t i = 0; i < names.size(); ++i) write_file(dist / names[i], old_files[i]);

        fs::create_directories(dir / "tmp");
        std::vector<std::string> variables = new_date;
        variables.push_back("TMPDIR=" + (dir / "tmp").string());
        const StageInterruption run =
            interrupt_at_stage(release_launch(tools, options, variables), stage.name, stage.signal,
                               stage.to, dir / "stage");
        ASSERT_TRUE(run.reached) << "status " << run.finished.status << ": " << run.finished.err;
        // Within a second on a machine of its own: the bound here leaves room
        // for a loaded one and still catches a release that runs on or hangs.
        EXPECT_LT(run.taken, std::chrono::seconds(5));
        EXPECT_EQ(run.finished.status, stage.signal == SIGINT ? 130 : 143) << run.finished.err;
        // Nothing but what --allow-dirty says of a work tree with changes.
        std::string err = run.finished.err;
        if (err.starts_with("release: releasing a work tree that differs")) err.erase(0, err.find('\n') + 1);
        EXPECT_EQ(err, "");
        EXPECT_EQ(run.finished.out, stage.new_release ? paths : "");
        for (const ListedProcess& process : run.left) {
            ADD_FAILURE() << process.name << " " << process.pid << " of the release still ran";
        }
        EXPECT_EQ(names_in(dir), (std::set<std::string>{"dist", "new", "stage", "tmp"}))
            << "a temporary folder is left beside dist/";
        EXPECT_EQ(names_in(dir / "tmp"), std::set<std::string>{}) << "the run's folder is left";
        EXPECT_EQ(names_in(dist), std::set<std::string>(names.begin(), names.end()));
        std::vector<std::string> now;
        for (const std::string& name : names) now.push_back(read_file(dist / name));
        EXPECT_TRUE(now == (stage.new_release ? new_files : old_files))
            << "dist/ does not hold the " << (stage.new_release ? "new" : "old") << " release whole";
    }
}

}  // namespace
