// The source files of a tree, which the tests copy to make a clone of their
// own: what git tracks in a work tree; without git, every file but those of
// build folders, wherever they are, node_modules and dist. Never a build
// folder, so that a build inside the clone is not copied into itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/source_tree.h"

namespace {

namespace fs = std::filesystem;

// A tree with sources, a build folder of the tools, one of cmake -B named
// otherwise, and the folders that the tools write.
fs::path example_tree(const std::string& name)
{
    const fs::path tree = fs::path(WORK_DIR) / name;
    fs::remove_all(tree);
    for (const char* file :
         {"CMakeLists.txt", "app/run.cpp", "tools/release", "build/default/x.o",
          "out/default/CMakeCache.txt", "out/default/vres", "node_modules/a.js", "dist/vres.zip"}) {
        fs::create_directories((tree / file).parent_path());
        write_file(tree / file, file);
    }
    return tree;
}

std::vector<std::string> sorted(const std::vector<fs::path>& files)
{
    std::vector<std::string> names;
    for (const fs::path& file : files) names.push_back(file.string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SourceFiles, WithoutGitAreAllButBuildFoldersNodeModulesAndDist)
{
    const fs::path tree = example_tree("source-files-plain");
    const SourceFiles source = source_files(tree);
    EXPECT_FALSE(source.tracked_by_git);
    EXPECT_EQ(sorted(source.files),
              (std::vector<std::string>{"CMakeLists.txt", "app/run.cpp", "tools/release"}));
}

TEST(SourceFiles, InAGitWorkTreeAreTheTrackedOnesThatAreThere)
{
    const fs::path tree = example_tree("source-files-git");
    write_file(tree / "gone.txt", "tracked, then deleted");
    for (const std::vector<std::string>& step :
         {std::vector<std::string>{"git", "init", "-q"},
          std::vector<std::string>{"git", "add", "CMakeLists.txt", "app", "tools", "gone.txt"}}) {
        const Finished run = run_process({.command = step, .folder = tree});
        if (run.status == -1) GTEST_SKIP() << "no git to run: " << run.err;
        ASSERT_EQ(run.status, 0) << run.err;
    }
    fs::remove(tree / "gone.txt");
    write_file(tree / "untracked.txt", "not added");
    const SourceFiles source = source_files(tree);
    EXPECT_TRUE(source.tracked_by_git);
    EXPECT_EQ(sorted(source.files),
              (std::vector<std::string>{"CMakeLists.txt", "app/run.cpp", "tools/release"}));

    const fs::path copy = fs::path(WORK_DIR) / "source-files-copy";
    fs::remove_all(copy);
    fs::permissions(tree / "tools" / "release", fs::perms::owner_exec, fs::perm_options::add);
    EXPECT_EQ(sorted(copy_source_files(tree, copy).files), sorted(source.files));
    EXPECT_EQ(read_file(copy / "app" / "run.cpp"), "app/run.cpp");
    EXPECT_NE(fs::status(copy / "tools" / "release").permissions() & fs::perms::owner_exec,
              fs::perms::none);
    EXPECT_FALSE(fs::exists(copy / "build"));
}

}  // namespace
