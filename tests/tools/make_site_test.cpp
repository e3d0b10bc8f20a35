// tools/make-site from stand-ins of the emulator's browser files and of
// VRES.COM: it makes DIR with the page's files and nothing else, the same
// bytes from the same files, its list of PCs from tools/lib/machines; it
// refuses a DIR that exists and leaves it as it was; interrupted at each of
// its stages, by SIGINT to its group or SIGTERM to it alone, it exits 130 or
// 143 with DIR made whole or not at all, and nothing else left beside it or
// running.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/stage_interruption.h"
#include "tests/support/stand_in_emulators.h"
#include "tests/tools/spawned_tool.h"

namespace {

namespace fs = std::filesystem;

// The stand-ins, in FOLDER: the emulators package (package/) and VRES.COM.
void make_stand_ins(const fs::path& folder)
{
    fs::remove_all(folder);
    stand_in_emulators(folder / "package");
    write_file(folder / "VRES.COM", std::string("\x9c\x58\x89\xc1\x25\xff\x0f\x50\x9d\xc3", 10));
}

std::vector<std::string> site_command(const fs::path& folder, const fs::path& out)
{
    return {tool_path("make-site"),
            "--out",
            out.string(),
            "--program",
            (folder / "VRES.COM").string(),
            "--emulators",
            (folder / "package" / "dist").string()};
}

// Every file under a folder, by its path relative to it, with its bytes.
std::map<std::string, std::string> files_under(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = read_file(entry.path());
    }
    return files;
}

const std::vector<std::string> date = {"SOURCE_DATE_EPOCH=1100000000"};

TEST(MakeSite, MakesThePageInAFolderOfItsOwnAndRefusesOneThatExists)
{
    const fs::path folder = fs::path(WORK_DIR) / "make-site";
    make_stand_ins(folder);
    fs::create_directories(folder / "out");
    const fs::path site = folder / "out" / "site";

    const ToolRun made =
        run_tool(ToolLaunch{site_command(folder, site), std::nullopt, date, folder / "run"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "");
    EXPECT_EQ(made.err, "");
    const std::map<std::string, std::string> page = files_under(site);
    std::set<std::string> paths;
    for (const auto& [path, bytes] : page) paths.insert(path);
    // The files of its two lists (the browser tests check the lists
    // against what the page loads and links).
    std::set<std::string> expected;
    for (const std::string& name : table_names("tools/lib/site-files")) expected.insert(name);
    for (const std::string& name : emulator_files()) expected.insert("emulators/" + name);
    ASSERT_TRUE(expected.count("index.html") && expected.count("vres.jsdos") && expected.count("VRES.COM"));
    ASSERT_EQ(paths, expected);
    // Each of the emulator's files as the stand-in holds it.
    for (const std::string& name : emulator_files()) {
        EXPECT_EQ(page.at("emulators/" + name), read_file(folder / "package" / "dist" / name));
    }
    // The functions of its asyncify build that can sleep, read from its binary.
    EXPECT_EQ(page.at("asyncify-rewindable.json"), stand_in_rewindable);
    EXPECT_EQ(page.at("VRES.COM"), read_file(folder / "VRES.COM"));
    EXPECT_NE(page.at("index.html").find("8.4.2"), std::string::npos);
    EXPECT_EQ(names_in(folder / "out"), std::set<std::string>{"site"});

    // The same files make the same page, byte for byte, under another umask.
    Launch again = tool_process(
        ToolLaunch{site_command(folder, folder / "again"), std::nullopt, date, folder / "run"});
    again.umask = 077;
    const Finished second = run_process(again);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(files_under(folder / "again"), page);

    const ToolRun refused =
        run_tool(ToolLaunch{site_command(folder, site), std::nullopt, date, folder / "run"});
    EXPECT_EQ(refused.status, 64);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "make-site: --out: " + site.string() +
                               " exists already; see 'tools/make-site --help'\n");
    EXPECT_EQ(files_under(site), page);
    EXPECT_EQ(names_in(folder / "out"), std::set<std::string>{"site"});
}

// The page's list of PCs from a copy of the sources whose tools/lib/machines
// offers other machine types: DOSBox-X's, in their order, by their labels
// (a label's HTML characters escaped); a type without a label fails, named,
// and no page is made.
struct PcListCase {
    std::string name;
    std::string machines;  // tools/lib/machines of the copy
    int status;
    std::string select;    // the page's <select id="pc"> ... </select>, or the error
};

TEST(MakeSite, ListsDosboxXsMachineTypesByTheirLabels)
{
    const std::string rows = "# PC setting values\n"
                             "dosbox    machine  svga_s3 ega\n"
                             "dosbox-x  machine  mda newvga svga_s3\n"
                             "dosbox-x  cpu      auto 386\n"
                             "label     svga_s3  VGA (S3)\n"
                             "label     ega      EGA\n"
                             "label     mda      MDA <mono> & green\n";
    const std::vector<PcListCase> cases = {
        {"labelled", rows + "label     newvga   A new VGA\n", 0,
         "    <select id=\"pc\">\n"
         "      <option value=\"mda\">MDA &lt;mono&gt; &amp; green</option>\n"
         "      <option value=\"newvga\">A new VGA</option>\n"
         "      <option value=\"svga_s3\">VGA (S3)</option>\n"
         "    </select>\n"},
        {"unlabelled", rows, 1,
         "make-site: tools/lib/machines has no label row for the machine type newvga\n"},
    };
    const fs::path folder = fs::path(WORK_DIR) / "make-site-pcs";
    make_stand_ins(folder);
    const fs::path copy = folder / "sources";
    fs::create_directories(copy);
    for (const char* part : {"tools", "site"}) {
        fs::copy(fs::path(SOURCE_DIR) / part, copy / part, fs::copy_options::recursive);
    }
    fs::create_directories(copy / "docs");
    fs::copy_file(fs::path(SOURCE_DIR) / "docs" / "VRES.TXT", copy / "docs" / "VRES.TXT");
    for (const char* file : {"VERSION", "LICENSE"}) fs::copy_file(fs::path(SOURCE_DIR) / file, copy / file);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(copy / "tools" / "lib" / "machines", c.machines);
        const fs::path site = folder / ("site-" + c.name);
        std::vector<std::string> command = site_command(folder, site);
        command[0] = (copy / "tools" / "make-site").string();
        const ToolRun made = run_tool(ToolLaunch{command, std::nullopt, date, folder / "run"});
        EXPECT_EQ(made.status, c.status) << made.err;
        if (c.status != 0) {
            EXPECT_EQ(made.err, c.select);
            EXPECT_FALSE(fs::exists(site));
            continue;
        }
        const std::string page = read_file(site / "index.html");
        const std::size_t from = page.rfind('\n', page.find("<select id=\"pc\">")) + 1;
        const std::size_t to = page.find("</select>\n", from) + std::string("</select>\n").size();
        EXPECT_EQ(page.substr(from, to - from), c.select);
    }
}

// Each named stage of make-site, from its temporary folder made to the page
// renamed into place, by SIGINT to its group or SIGTERM to it alone.
TEST(MakeSiteInterrupted, LeavesThePageWholeOrNoneAndNothingElse)
{
    const fs::path folder = fs::path(WORK_DIR) / "make-site-interrupted";
    make_stand_ins(folder);
    const fs::path out = folder / "out";
    const fs::path site = out / "site";
    fs::create_directories(out);

    const ToolRun reference = run_tool(
        ToolLaunch{site_command(folder, folder / "reference"), std::nullopt, date, folder / "run"});
    ASSERT_EQ(reference.status, 0) << reference.err;
    const std::map<std::string, std::string> page = files_under(folder / "reference");

    const struct {
        std::string stage;
        int signal;
        SignalTo to;
        bool made;  // the page is there once it has ended
    } cases[] = {
        {"staging", SIGINT, SignalTo::group, false},   // its temporary folder made
        {"bundling", SIGTERM, SignalTo::tool, false},  // in the subshell that zips the bundle
        {"renaming", SIGINT, SignalTo::group, false},  // the page made, not yet renamed
        {"renamed", SIGTERM, SignalTo::tool, true},    // renamed, its temporary folder not yet removed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.signal == SIGINT ? "SIGINT to the group" : "SIGTERM to the tool")
                     << " at the stage " << c.stage);
        fs::remove_all(site);
        const StageInterruption run = interrupt_at_stage(
            tool_process(ToolLaunch{site_command(folder, site), std::nullopt, date, folder / "run"}),
            c.stage, c.signal, c.to, folder / "stage");
        ASSERT_TRUE(run.reached) << run.finished.err;
        EXPECT_LT(run.taken, std::chrono::seconds(5));
        EXPECT_EQ(run.finished.status, c.signal == SIGINT ? 130 : 143);
        EXPECT_EQ(run.finished.out, "");
        EXPECT_EQ(run.finished.err, "");
        if (c.made) {
            EXPECT_EQ(files_under(site), page) << "the page is not whole";
        } else {
            EXPECT_FALSE(fs::exists(site)) << "a part of the page is left";
        }
        for (const std::string& name : names_in(out)) {
            if (name == "site") continue;
            ADD_FAILURE() << name << " is left beside the page";
            fs::remove_all(out / name);
        }
        // Its TMPDIR, where its run's folder was.
        EXPECT_EQ(names_in(folder / "run"), std::set<std::string>{});
        for (const ListedProcess& process : run.left) {
            ADD_FAILURE() << process.name << " " << process.pid << " still ran";
        }
    }
}

}  // namespace
