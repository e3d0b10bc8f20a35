// Every bash file of the source tree, each found by its first line ("#!"
// and bash) or its name (NAME.bash), passes shellcheck (tools/setup all
// installs it) without a single finding, at every level down to style. A
// new script is covered as soon as it is in the tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/tools/spawned_tool.h"

namespace {

namespace fs = std::filesystem;

bool is_bash_file(const fs::path& path)
{
    if (path.extension() == ".bash") return true;
    std::ifstream in(path, std::ios::binary);
    std::string first;
    std::getline(in, first);
    return first.rfind("#!", 0) == 0 && first.find("bash") != std::string::npos;
}

// The tree's files, less what git, npm and the builds keep in it: .git,
// node_modules and every folder of a build (one that holds CMakeCache.txt).
std::vector<std::string> bash_files(const fs::path& top)
{
    std::vector<std::string> found;
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(top, fs::directory_options::skip_permission_denied, error);
         entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        if (error) break;
        const fs::path& path = entry->path();
        if (entry->is_directory() && !entry->is_symlink()) {
            if (path.filename() == ".git" || path.filename() == "node_modules" ||
                fs::exists(path / "CMakeCache.txt")) {
                entry.disable_recursion_pending();
            }
        } else if (entry->is_regular_file() && !entry->is_symlink() && is_bash_file(path)) {
            found.push_back(fs::relative(path, top).string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(Shellcheck, FindsNothingInAnyBashFileOfTheTree)
{
    const std::vector<std::string> files = bash_files(SOURCE_DIR);
    // Found by the first line, by the name, and in a folder whose name starts with a dot.
    for (const std::string known : {"tools/dosrun", "tools/lib/cli.bash", "tests/check-test-names", ".ci/run"}) {
        EXPECT_NE(std::find(files.begin(), files.end(), known), files.end()) << known << " is not found";
    }
    std::vector<std::string> command{"/usr/bin/env", "shellcheck", "--"};
    for (const auto& file : files) command.push_back(std::string(SOURCE_DIR) + "/" + file);
    const ToolRun run =
        run_tool(ToolLaunch{command, std::nullopt, {}, fs::path(WORK_DIR) / "shellcheck"});
    ASSERT_NE(run.status, 127) << run.err << "shellcheck is missing: tools/setup all installs it";
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

}  // namespace
