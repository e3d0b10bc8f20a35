// A relative VRES_BUILD_DIR names a folder in the clone's top folder,
// whatever the working folder of the tool: the bash tools and the node ones
// take it so (a folder that cannot be used is refused at once, 64, with the
// folder it named).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/tools/spawned_tool.h"

namespace {

namespace fs = std::filesystem;

// The path of a folder relative to the clone's top folder.
std::string from_the_top(const fs::path& folder)
{
    return fs::relative(folder, fs::weakly_canonical(SOURCE_DIR)).string();
}

TEST(RelativeBuildFolder, IsTakenInTheClonesTopFolderByEveryTool)
{
    const fs::path dir = fs::weakly_canonical(fresh_dir("relative-build-folder"));
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere / "C");
    write_file(elsewhere / "C" / "RUN.BAT", "@ECHO OFF\r\n");
    write_file(dir / "a-file", "");
    const std::string unusable = (dir / "a-file" / "build").string();

    // A bash tool refuses the folder that the relative name gives from the
    // top, not from its working folder.
    Launch refused = tool_process(ToolLaunch{{tool_path("run"), "--bios", "mda"},
                                             std::nullopt,
                                             {"VRES_BUILD_DIR=" + from_the_top(dir / "a-file" / "build")},
                                             dir / "work"});
    refused.folder = elsewhere;
    const ToolRun run = run_process(refused);
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.err, "run: VRES_BUILD_DIR names " + unusable +
                           ", which cannot be made or written; see 'tools/run --help'\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(elsewhere / "a-file")) << "a build folder made in the working folder";

    // A node tool looks for the npm packages there too.
    Launch node = tool_process(ToolLaunch{{"node", tool_path("dosbox-x-batch.js"), "C", "RUN.BAT"},
                                          std::nullopt,
                                          {"VRES_BUILD_DIR=" + from_the_top(dir / "no-build")},
                                          dir / "work"});
    node.folder = elsewhere;
    const ToolRun looked = run_process(node);
    EXPECT_EQ(looked.status, 1);
    EXPECT_NE(looked.err.find("DOSBox-X is not installed (" + (dir / "no-build" / "node_modules").string() +
                              ")"),
              std::string::npos)
        << looked.err;
}

}  // namespace
