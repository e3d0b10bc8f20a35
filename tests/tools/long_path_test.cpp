// tools/dosrun on each emulated PC with TMPDIR and the build folder
// (VRES_BUILD_DIR) 40 to 250 characters long, among them the lengths at
// which the emulators' fixed-size buffers once overflowed (DOSBox mounting a
// folder of 239 characters or more, Bochs with TMPDIR 137 to 155 characters
// long): VRES's exact report, nothing else, and nothing left in TMPDIR.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/vres_output.h"
#include "tests/tools/spawned_tool.h"

namespace {

namespace fs = std::filesystem;

// A TMPDIR and a build folder of the lengths given, and the run of dosrun on
// each emulated PC with them: the build folder is built once, by the first.
struct LongPaths {
    std::size_t temporary;  // the length of TMPDIR's path
    std::size_t build;      // the length of VRES_BUILD_DIR's
};

void PrintTo(const LongPaths& c, std::ostream* os)
{
    *os << "TMPDIR " << c.temporary << ", VRES_BUILD_DIR " << c.build;
}

// The path top/name, made exactly length characters long by folders of x
// below it.
std::string of_length(const fs::path& top, const std::string& name, std::size_t length)
{
    std::string path = (top / name).string();
    while (path.size() + 1 < length) {
        path += "/" + std::string(std::min<std::size_t>(length - path.size() - 1, 100), 'x');
    }
    if (path.size() < length) path += "x";
    return path;
}

class Dosrun : public testing::TestWithParam<LongPaths> {};

TEST_P(Dosrun, PrintsTheReportAndLeavesNothing)
{
    const LongPaths& c = GetParam();
    // A folder of the case's own under /tmp, where 40 characters is room
    // enough, whatever the clone's path.
    std::string made = "/tmp/vres-paths-XXXXXX";
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    const fs::path top = made;
    const std::string temporary = of_length(top, "t", c.temporary);
    const std::string build = of_length(top, "b", c.build);
    ASSERT_EQ(temporary.size(), c.temporary);
    ASSERT_EQ(build.size(), c.build);
    fs::create_directories(temporary);
    fs::create_directories(build);
    // The npm packages are the tests' own, not installed again: the build
    // folder's path is what is long, whatever it holds.
    if (fs::exists(tests_build_folder() / "node_modules")) {
        fs::create_directory_symlink(tests_build_folder() / "node_modules",
                                     fs::path(build) / "node_modules");
    }

    const struct {
        std::string pc;
        int status;
        std::string count;
    } pcs[] = {
        {"dosbox", 0, "350"}, {"dosbox-x", 0, "350"}, {"qemu", 3, "400"}, {"bochs", 3, "400"}};
    for (const auto& pc : pcs) {
        SCOPED_TRACE("--pc " + pc.pc + " 350");
        const ToolRun run = run_tool(ToolLaunch{
            {tool_path("dosrun"), "--pc", pc.pc, "350"},
            "60",
            {"TMPDIR=" + temporary, "VRES_BUILD_DIR=" + build},
            fs::path(WORK_DIR) / ("long-paths-" + pc.pc + "-" + std::to_string(c.temporary))});
        EXPECT_EQ(run.status, pc.status) << run.err;
        EXPECT_EQ(run.out, report_text(pc.count, "\n"));
        EXPECT_EQ(run.err, "");
        for (const auto& entry : fs::directory_iterator(temporary)) {
            ADD_FAILURE() << entry.path().filename() << " is left in TMPDIR";
        }
    }
    fs::remove_all(top);
}

// TMPDIR where Bochs aborted (137 to 155) and the longest build folder;
// TMPDIR where DOSBox aborted (222 and more: its drive C: 17 deeper) and a
// short build folder.
INSTANTIATE_TEST_SUITE_P(LongPaths, Dosrun, testing::Values(LongPaths{140, 250}, LongPaths{250, 40}));

}  // namespace
