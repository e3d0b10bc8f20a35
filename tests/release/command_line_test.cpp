// tools/release's command line: --help prints the usage, and each command
// line it refuses exits 64 with one line that names what is wrong, making
// nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/release/release_files.h"

namespace {

// A command line as a trace shows it, each word in brackets.
std::string traced(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments) text += "[" + argument + "] ";
    return text;
}

TEST(ReleaseCommandLine, HelpPrintsTheUsageOnStandardOutput)
{
    const std::vector<std::vector<std::string>> command_lines = {
        {"--help"}, {"-h"}, {"--out", "elsewhere", "--help"}};
    for (const auto& arguments : command_lines) {
        SCOPED_TRACE(traced(arguments));
        const Finished run = run_release(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("Usage: tools/release ", 0), 0u) << run.out;
        for (const char* named : {"--program FILE", "--boot-sector FILE", "--out DIR"}) {
            EXPECT_NE(run.out.find(named), std::string::npos) << named;
        }
        EXPECT_EQ(run.err, "");
    }
}

// Each refused command line: status 64, one line naming what is wrong and
// pointing at --help, and nothing made. The folder named with --out first
// must stay missing.
TEST(ReleaseCommandLine, RefusesWhatItCannotTakeWithOneLineAndMakesNothing)
{
    const fs::path dir = fresh_dir("release-refused");
    const fs::path never_made = dir / "dist";
    const std::string readme = SOURCE_DIR "/README.md";
    // Not .COM images of ours: empty, and one byte over a segment less the
    // program segment prefix although it starts as VRES.COM does.
    const fs::path empty = dir / "EMPTY.COM";
    write_file(empty, "");
    const fs::path too_large = dir / "LARGE.COM";
    std::string large = program();
    large.resize(65281, '\0');
    write_file(too_large, large);
    const struct {
        std::vector<std::string> arguments;
        std::string named;
    } cases[] = {
        {{"--frobnicate"}, "--frobnicate"},
        {{"-x"}, "-x"},
        {{"stray"}, "stray"},
        {{"--", "--program"}, "--program"},
        {{"--program"}, "--program needs a value"},
        {{"--boot-sector="}, "--boot-sector needs a value"},
        {{"--program", "/nonexistent/VRES.COM"}, "/nonexistent/VRES.COM"},
        {{"--boot-sector", readme}, "not a boot sector"},
        {{"--out", readme}, "not a folder"},
        {{"--allow-dirty=yes"}, "--allow-dirty takes no value"},
        {{"--program", readme}, "not a VRES .COM image"},
        {{"--program", empty.string()}, "not a VRES .COM image"},
        {{"--program", too_large.string()}, "not a VRES .COM image"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"--out", never_made.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(traced(c.arguments));
        const Finished run = run_release(arguments);
        EXPECT_EQ(run.status, 64);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("release: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        const std::string pointer = "; see 'tools/release --help'\n";
        EXPECT_TRUE(run.err.ends_with(pointer)) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(fs::exists(never_made));
    }
}

}  // namespace
