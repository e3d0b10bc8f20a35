// The build examples of docs/DEVELOPING.md ("Building by hand"), taken from
// the guide itself and run as they stand there, each block of commands one
// script in the clone's top folder, on the tests' own build folder, so that
// an example that no longer works fails here. Every ctest runs the tests it
// names, but the whole suite, which holds these tests, only the run flow's
// host tests (RunFlow, a table of 30): what the step proves is that the
// preset's tests run and pass; the host label runs whole in its own example
// and as a label of its own. The workflow, whose test step cannot be
// narrowed, is looked for in cmake --workflow --list-presets. The examples
// then cost a configure, a build that has nothing to do and a few runs of
// host tests.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/spawned_process.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

// The blocks of commands of the guide's section "Building by hand": each run
// of lines indented as code, without their comments.
std::vector<std::vector<std::string>> example_blocks()
{
    const std::string guide = read_file(fs::path(SOURCE_DIR) / "docs" / "DEVELOPING.md");
    const std::size_t start = guide.find("\n## Building by hand\n");
    const std::size_t end = guide.find("\n## ", start + 1);
    std::vector<std::vector<std::string>> blocks;
    if (start == std::string::npos) return blocks;
    bool in_block = false;
    for (std::size_t at = start; at < end;) {
        const std::size_t line_end = guide.find('\n', at + 1);
        std::string line = guide.substr(at + 1, line_end - at - 1);
        at = line_end;
        if (line.rfind("    ", 0) != 0) {
            if (!line.empty()) in_block = false;
            continue;
        }
        line.erase(0, line.find_first_not_of(' '));
        const std::size_t comment = line.find(" #");
        if (comment != std::string::npos) line.erase(line.find_last_not_of(' ', comment) + 1);
        if (!in_block) blocks.emplace_back();
        in_block = true;
        blocks.back().push_back(line);
    }
    return blocks;
}

// Single-quoted for bash.
std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (const char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// The word DIR, standing alone, replaced by the folder.
std::string with_folder(std::string line, const std::string& folder)
{
    const auto word_character = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
    };
    for (std::size_t at = line.find("DIR"); at != std::string::npos;
         at = line.find("DIR", at + 1)) {
        if ((at > 0 && word_character(line[at - 1])) ||
            (at + 3 < line.size() && word_character(line[at + 3]))) {
            continue;
        }
        line.replace(at, 3, quoted(folder));
    }
    return line;
}

// What the ctest steps of the examples do: run tests, list the labels
// (ctest --print-labels).
struct Steps {
    int test_runs = 0;
    int label_lists = 0;
};

// The line as it runs here: a ctest of the whole suite narrowed to the run
// flow's host tests, and a workflow looked for rather than run; counts the
// ctest steps (those between "&&").
std::string run_form(const std::string& line, Steps& steps)
{
    const std::string workflow = "cmake --workflow --preset ";
    const std::size_t at = line.find(workflow);
    if (at != std::string::npos) {
        return "cmake --workflow --list-presets | grep -F '\"" + line.substr(at + workflow.size()) +
               "\"'";
    }
    std::string result;
    std::size_t from = 0;
    while (from <= line.size()) {
        std::size_t to = line.find(" && ", from);
        if (to == std::string::npos) to = line.size();
        std::string step = line.substr(from, to - from);
        if (step.rfind("ctest ", 0) == 0) {
            const auto has = [&step](const char* option) {
                return step.find(std::string(" ") + option) != std::string::npos;
            };
            if (has("--print-labels")) {
                ++steps.label_lists;
            } else {
                if (!has("-L") && !has("-R")) step += " -L host -R RunFlow";
                ++steps.test_runs;
            }
        }
        result += (result.empty() ? "" : " && ") + step;
        from = to + 4;
    }
    return result;
}

struct ExampleRun {
    Steps expected;
    Finished run;
};

// Runs the lines, one script, in the clone's top folder, with the
// environment's settings, under the lock with which the tools build the
// default preset: they configure and build the tests' own build tree, which
// the tools build too.
ExampleRun run_example(const std::vector<std::string>& lines,
                       const std::vector<std::string>& environment)
{
    const fs::path build = fs::path(BINARY_DIR).parent_path();
    ExampleRun example;
    std::string script =
        "set -e\nexec 9> " + quoted((build / ".default-build.lock").string()) + "\nflock 9\n";
    for (const std::string& line : lines) {
        script += "echo '$ '" + quoted(line) + "\n" +
                  run_form(with_folder(line, build.string()), example.expected) + "\n";
    }
    // Where the tools that the tests run would build.
    script += "echo \"the tools build in $(printenv VRES_BUILD_DIR || echo the clone)\"\n";
    example.run = run_process(Launch{.command = {"/bin/bash", "-c", script},
                                     .environment = environment,
                                     .folder = SOURCE_DIR,
                                     .error_with_output = true});
    return example;
}

int occurrences(const std::string& text, const std::string& mark)
{
    int count = 0;
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
        ++count;
    }
    return count;
}

// Every command succeeded, each ctest step that runs tests ran some and
// passed them all, and each that lists the labels listed them. A block
// without a ctest that runs tests would prove nothing.
void expect_runs(const ExampleRun& example)
{
    const std::string& out = example.run.out;
    EXPECT_EQ(example.run.status, 0) << out;
    EXPECT_GT(example.expected.test_runs, 0);
    EXPECT_EQ(occurrences(out, "\n100% tests passed, 0 tests failed out of "),
              example.expected.test_runs)
        << out;
    EXPECT_EQ(occurrences(out, "No tests were found"), 0) << out;
    EXPECT_EQ(occurrences(out, "\nAll Labels:\n"), example.expected.label_lists) << out;
    if (example.expected.label_lists > 0) {
        EXPECT_NE(out.find("\n  host\n"), std::string::npos) << out;
    }
}

// The lines of the blocks on the preset's own folders, or those of the
// blocks on another folder.
std::vector<std::string> examples(bool on_another_folder)
{
    std::vector<std::string> chosen;
    for (const std::vector<std::string>& block : example_blocks()) {
        bool other = false;
        for (const std::string& line : block)
            other |= line.find("VRES_BUILD_DIR") != std::string::npos;
        if (other == on_another_folder) chosen.insert(chosen.end(), block.begin(), block.end());
    }
    return chosen;
}

TEST(DevelopingExamples, ThePresetExamplesWorkAsWritten)
{
    const fs::path preset_folder = fs::path(SOURCE_DIR) / "build" / "default";
    if (fs::weakly_canonical(BINARY_DIR) != fs::weakly_canonical(preset_folder)) {
        GTEST_SKIP() << "the tests were built in " << BINARY_DIR << ", not in the preset's "
                     << preset_folder.string() << ", where these examples build";
    }
    const ExampleRun example = run_example(examples(false), {"VRES_BUILD_DIR"});
    expect_runs(example);
    EXPECT_NE(example.run.out.find("\nthe tools build in the clone\n"), std::string::npos)
        << example.run.out;
}

// Run with a VRES_BUILD_DIR that a shell may hold from before, one that
// cannot be made (its parent is a file): a tool that the block runs before
// its own export, such as tools/setup, fails on it, where in a fresh clone
// it would write a build/ there and the tests would not find what it
// installed.
TEST(DevelopingExamples, TheOtherFolderExampleWorksAsWrittenWithTheTestsBuildFolder)
{
    const fs::path before = fresh_dir("developing-examples") / "a-file";
    write_file(before, "");
    const ExampleRun example =
        run_example(examples(true), {"VRES_BUILD_DIR=" + (before / "build").string()});
    expect_runs(example);
    const std::string build = fs::path(BINARY_DIR).parent_path().string();
    EXPECT_NE(example.run.out.find("\nthe tools build in " + build + "\n"), std::string::npos)
        << example.run.out;
}

}  // namespace
