// The tools in a clone that its user cannot write, and called through a
// symbolic link. The clone is a copy of the source files without their write
// permissions; where the tests' user is root, who writes anywhere, the tools
// run as the unprivileged user nobody.

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

#include "tests/support/source_tree.h"
#include "tests/support/vres_output.h"
#include "tests/tools/spawned_tool.h"

namespace {

namespace fs = std::filesystem;

const std::string report_350 = report_text("350", "\n");

const std::string setpriv = "/usr/bin/setpriv";

class ReadOnlyClone : public testing::Test {
protected:
    // A copy of the source files (never a build folder) in a folder of the
    // test's own under /tmp, which every user can reach wherever the source
    // tree is and whatever the umask; nothing in the copy can be written.
    void SetUp() override
    {
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (nobody == nullptr) {
                GTEST_SKIP() << "the tests run as root, who writes anywhere, and there is no user "
                                "nobody to run the tools as";
            }
            if (!fs::exists(setpriv)) {
                GTEST_SKIP() << "the tests run as root, who writes anywhere, and there is no "
                             << setpriv << " to run the tools as the user nobody";
            }
            runner = {setpriv, "--reuid=" + std::to_string(nobody->pw_uid),
                      "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"};
        }
        std::string pattern = "/tmp/vres-clone-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "no folder " << pattern;
        folder = pattern;
        clone = folder / "vres";
        writable = folder / "writable";
        const SourceFiles copied = copy_source_files(SOURCE_DIR, clone);
        ASSERT_FALSE(copied.files.empty()) << "no source files in " SOURCE_DIR;
        // Everyone may read the copy and enter its folders, nobody write it.
        const auto read_only =
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        const auto enter = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
        for (const auto& entry : fs::recursive_directory_iterator(clone)) {
            if (entry.is_symlink()) continue;
            const bool executable =
                entry.is_directory() ||
                (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
            fs::permissions(entry.path(), executable ? read_only | enter : read_only);
        }
        fs::permissions(clone, read_only | enter);
        fs::permissions(folder, fs::perms::owner_all | read_only | enter);
        // A folder anyone may write: the temporary files, and a build folder.
        for (const auto& path : {writable, writable / "tmp", writable / "build"}) {
            fs::create_directories(path);
            fs::permissions(path, fs::perms::all);
        }
        if (!runner.empty()) {
            std::vector<std::string> command = runner;
            command.insert(command.end(), {(clone / "tools" / "dosrun").string(), "--version"});
            const ToolRun probe =
                run_tool(ToolLaunch{command, std::nullopt, {}, writable / "probe"});
            if (probe.status != 0) {
                GTEST_SKIP() << "the user nobody cannot run " << clone / "tools" / "dosrun"
                             << " (status " << probe.status << "): " << probe.err;
            }
        }
    }

    // The copy goes, made writable to be removed.
    void TearDown() override
    {
        if (folder.empty()) return;
        std::error_code error;
        for (auto entry = fs::recursive_directory_iterator(folder, error);
             entry != fs::recursive_directory_iterator(); entry.increment(error)) {
            if (!entry->is_symlink()) {
                fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, error);
            }
        }
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(folder, error);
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
    const fs::path bin = fresh_dir("linked-tools");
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
