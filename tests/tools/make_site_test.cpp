// tools/make-site from stand-ins of the emulator's browser files and of
// VRES.COM: it makes DIR with the page's files and nothing else, the same
// bytes from the same files; it refuses a DIR that exists and leaves it as it
// was; interrupted at any moment, by SIGINT to its group or SIGTERM to it
// alone, it exits 130 or 143 (0 once it is done) with DIR made whole or not
// at all, and nothing else left beside it or running.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/stand_in_emulators.h"
#include "tests/tools/spawned_tool.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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
    std::vector<std::string> paths;
    for (const auto& [path, bytes] : page) paths.push_back(path);
    EXPECT_EQ(
        paths,
        (std::vector<std::string>{
            "LICENSE.TXT", "VRES.COM", "VRES.TXT", "asyncify-sleeps.js", "emulators/LICENSE",
            "emulators/emulators.js",
            "emulators/wdosbox-x-jspi.js", "emulators/wdosbox-x-jspi.wasm",
            "emulators/wdosbox-x.js", "emulators/wdosbox-x.wasm", "emulators/wlibzip.js",
            "emulators/wlibzip.wasm", "index.html", "style.css", "try.js", "vres.jsdos"}));
    EXPECT_EQ(page.at("emulators/wdosbox-x.wasm"), "wdosbox-x.wasm\n");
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

TEST(MakeSiteInterrupted, LeavesThePageWholeOrNoneAndNothingElse)
{
    const fs::path folder = fs::path(WORK_DIR) / "make-site-interrupted";
    make_stand_ins(folder);
    const fs::path out = folder / "out";
    const fs::path site = out / "site";
    fs::create_directories(out);

    const auto start = Clock::now();
    const ToolRun reference = run_tool(
        ToolLaunch{site_command(folder, folder / "reference"), std::nullopt, date, folder / "run"});
    auto taken = Clock::now() - start;
    ASSERT_EQ(reference.status, 0) << reference.err;
    const std::map<std::string, std::string> page = files_under(folder / "reference");

    // Moments spread over the time a run takes here, measured above and
    // again after each run that ended before its moment came.
    const double fractions[] = {0.05, 0.15, 0.25, 0.35, 0.45, 0.55, 0.65, 0.75, 0.85, 0.95};
    int interrupted = 0;
    for (std::size_t moment = 0; moment < std::size(fractions); ++moment) {
        const int signal = moment % 2 == 0 ? SIGINT : SIGTERM;
        const auto delay =
            std::chrono::duration_cast<std::chrono::microseconds>(taken * fractions[moment]);
        SCOPED_TRACE(testing::Message()
                     << (signal == SIGINT ? "SIGINT to the group" : "SIGTERM to the tool")
                     << " after " << delay.count() << " us");
        fs::remove_all(site);
        ToolLaunch launch{site_command(folder, site), std::nullopt, date, folder / "run"};
        launch.own_process_group = true;
        Spawned tool(tool_process(launch));
        ASSERT_TRUE(tool.started()) << tool.err();
        const auto started = Clock::now();
        const bool ended_first = ends_within(tool.pid(), delay);
        if (ended_first) {
            taken = Clock::now() - started;
        } else {
            ASSERT_TRUE(signal == SIGINT ? tool.signal_group(signal) : tool.signal(signal));
        }
        const auto signalled = Clock::now();
        const Finished finished = tool.wait();
        EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(5));
        EXPECT_EQ(finished.out, "");
        if (finished.status == 0) {
            EXPECT_EQ(finished.err, "");
            EXPECT_EQ(files_under(site), page);
        } else {
            ++interrupted;
            EXPECT_FALSE(ended_first) << finished.err;
            EXPECT_EQ(finished.status, signal == SIGINT ? 130 : 143) << finished.err;
            EXPECT_EQ(finished.err, "");
            // A signal during the last rename comes after it: the page is there, whole.
            if (fs::exists(site)) {
                EXPECT_EQ(files_under(site), page) << "a part of the page is left";
            }
        }
        for (const std::string& name : names_in(out)) {
            if (name == "site") continue;
            ADD_FAILURE() << name << " is left beside the page";
            fs::remove_all(out / name);
        }
        for (const ListedProcess& process :
             running_in_group_at(tool.pid(), signalled + std::chrono::seconds(5))) {
            ADD_FAILURE() << process.name << " " << process.pid << " still runs";
            kill(process.pid, SIGKILL);
        }
    }
    // Most moments fall within a run.
    EXPECT_GE(interrupted, 5);
}

}  // namespace
