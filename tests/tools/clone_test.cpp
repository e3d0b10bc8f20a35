// The tools in a clone that its user cannot write, and called through a
// symbolic link. The clone is a copy of the source tree without its write
// permissions; the tests' user is root, who writes anywhere, the tools run as
// the unprivileged user nobody.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/tools/spawned_tool.h"
#include "tests/support/vres_output.h"

namespace {

namespace fs = std::filesystem;

const std::string report_350 = report_text("350", "\n");

// The user nobody of Debian, and its group.
const std::vector<std::string> as_nobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                            "--clear-groups", "--"};

class ReadOnlyClone : public testing::Test {
protected:
    // A copy of the source tree, without the folders that tools write, in a
    // folder of the test's own; nothing in it can be written.
    void SetUp() override
    {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::path(WORK_DIR) / (std::string("read-only-clone-") + test->name());
        clone = folder / "vres";
        writable = folder / "writable";
        // A clone left by an earlier run is made writable to be removed.
        if (fs::exists(folder)) {
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                if (!entry.is_symlink()) {
                    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
                }
            }
        }
        fs::remove_all(folder);
        fs::create_directories(clone);
        for (const auto& entry : fs::directory_iterator(SOURCE_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "build" || name == "node_modules" || name == "dist" || name == ".git")
                continue;
            fs::copy(entry.path(), clone / name, fs::copy_options::recursive);
        }
        const auto write =
            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        for (const auto& entry : fs::recursive_directory_iterator(clone)) {
            if (!entry.is_symlink()) fs::permissions(entry.path(), write, fs::perm_options::remove);
        }
        fs::permissions(clone, write, fs::perm_options::remove);
        // A folder anyone may write: the temporary files, and a build folder.
        fs::create_directories(writable / "tmp");
        fs::create_directories(writable / "build");
        for (const auto& path : {writable, writable / "tmp", writable / "build"}) {
            fs::permissions(path, fs::perms::all);
        }
        if (geteuid() == 0) {
            runner = as_nobody;
            const ToolRun probe = run_tool(ToolLaunch{
                [&] {
                    auto command = runner;
                    command.insert(command.end(), {"/bin/sh", "-c", "test -x \"$0\"",
                                                   (clone / "tools" / "dosrun").string()});
                    return command;
                }(),
                std::nullopt,
                {},
                folder / "probe"});
            if (probe.status != 0) {
                GTEST_SKIP() << "the user nobody cannot reach " << clone
                             << ": a folder above it is closed to other users";
            }
        }
    }

    ToolRun run(const std::string& tool, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment)
    {
        std::vector<std::string> command = runner;
        command.push_back((clone / "tools" / tool).string());
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::vector<std::string> settings = environment;
        settings.push_back("TMPDIR=" + (writable / "tmp").string());
        return run_tool(ToolLaunch{command, "60", settings, folder / ("run-" + tool)});
    }

    fs::path folder;
    fs::path clone;
    fs::path writable;
    std::vector<std::string> runner;
};

TEST_F(ReadOnlyClone, EachToolSaysInOneLineWhichFolderCannotBeWrittenAndHowToBuildElsewhere)
{
    const std::string why = "the build folder " + (clone / "build").string() +
                            " cannot be written; build elsewhere with VRES_BUILD_DIR=FOLDER\n";
    const struct {
        std::string tool;
        std::vector<std::string> arguments;
        int status;
    } cases[] = {{"dosrun", {"350"}, 125},
                 {"run", {"350"}, 125},
                 {"test", {}, 1},
                 {"setup", {"build"}, 1},
                 {"release", {"--out", (writable / "dist").string()}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        const ToolRun result = run(c.tool, c.arguments, {"VRES_BUILD_DIR"});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.tool + ": " + why);
    }
    EXPECT_FALSE(fs::exists(clone / "build"));
}

TEST_F(ReadOnlyClone, BuildsAndRunsInTheFolderThatVresBuildDirNames)
{
    const ToolRun result =
        run("dosrun", {"350"}, {"VRES_BUILD_DIR=" + (writable / "build").string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, report_350);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(fs::exists(writable / "build" / "dos" / "VRES.COM"));
}

// A tool called through a symbolic link, or a link to a link, as one in
// ~/bin would be: it finds its own folder through the links.
TEST(LinkedTool, RunsAsTheToolItselfDoes)
{
    const fs::path bin = fs::path(WORK_DIR) / "linked-tools";
    fs::remove_all(bin);
    fs::create_directories(bin);
    fs::create_symlink(fs::path(SOURCE_DIR) / "tools" / "run", bin / "run");
    fs::create_symlink("run", bin / "vres-host");
    fs::create_symlink(fs::path(SOURCE_DIR) / "tools" / "dosrun", bin / "dosrun");

    const ToolRun host = run_tool(ToolLaunch{{(bin / "vres-host").string(), "--bios", "ega", "200"},
                                             std::nullopt,
                                             {},
                                             bin / "run-host"});
    EXPECT_EQ(host.status, 3) << host.err;
    EXPECT_EQ(host.out, report_350);
    EXPECT_EQ(host.err, "");

    const ToolRun help = run_tool(
        ToolLaunch{{(bin / "dosrun").string(), "--help"}, std::nullopt, {}, bin / "run-help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Usage: tools/dosrun ", 0), 0u) << help.out;
}

}  // namespace
