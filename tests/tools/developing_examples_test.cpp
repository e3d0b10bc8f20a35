// The build examples of docs/DEVELOPING.md ("Building by hand"), taken from
// the guide itself and run as they stand there, in the clone's top folder,
// on the tests' own build folder, so that an example that no longer works
// fails here. Each ctest lists the tests it names (-N) rather than running
// them, and the workflow, whose test step cannot be told to list, is looked
// for in cmake --workflow --list-presets: the examples then cost a configure
// and a build that has nothing to do.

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

// The command lines of the guide's section "Building by hand": its lines
// indented as code, without their comments.
std::vector<std::string> example_lines()
{
    const std::string guide = read_file(fs::path(SOURCE_DIR) / "docs" / "DEVELOPING.md");
    const std::size_t start = guide.find("\n## Building by hand\n");
    const std::size_t end = guide.find("\n## ", start + 1);
    std::vector<std::string> lines;
    if (start == std::string::npos) return lines;
    std::size_t at = start;
    while (at < end) {
        const std::size_t line_end = guide.find('\n', at + 1);
        std::string line = guide.substr(at + 1, line_end - at - 1);
        at = line_end;
        if (line.rfind("    ", 0) != 0) continue;
        line.erase(0, line.find_first_not_of(' '));
        const std::size_t comment = line.find(" #");
        if (comment != std::string::npos) line.erase(line.find_last_not_of(' ', comment) + 1);
        lines.push_back(line);
    }
    return lines;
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

// What the ctest steps of the examples list: tests (ctest -N), labels
// (ctest --print-labels).
struct Listings {
    int tests = 0;
    int labels = 0;
};

// Each ctest of the line (a step between "&&") made to list its tests, and
// a workflow looked for rather than run; counts the listings to expect.
std::string listing_form(const std::string& line, Listings& listings)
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
            step += " -N";
            ++(step.find(" --print-labels") != std::string::npos ? listings.labels
                                                                 : listings.tests);
        }
        result += (result.empty() ? "" : " && ") + step;
        from = to + 4;
    }
    return result;
}

struct ExampleRun {
    Listings expected;
    Finished run;
};

// Runs the lines, one script, in the clone's top folder, under the lock with
// which the tools build the default preset: they configure and build the
// tests' own build tree, which the tools build too.
ExampleRun run_examples(const std::vector<std::string>& lines)
{
    const fs::path build = fs::path(BINARY_DIR).parent_path();
    ExampleRun example;
    std::string script =
        "set -e\nexec 9> " + quoted((build / ".default-build.lock").string()) + "\nflock 9\n";
    for (const std::string& line : lines) {
        script += "echo '$ '" + quoted(line) + "\n" +
                  listing_form(with_folder(line, build.string()), example.expected) + "\n";
    }
    // Where the tools that the tests run would build.
    script += "echo \"the tools build in $(printenv VRES_BUILD_DIR || echo the clone)\"\n";
    example.run = run_process(Launch{.command = {"/bin/bash", "-c", script},
                                     .environment = {"VRES_BUILD_DIR"},
                                     .folder = SOURCE_DIR});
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

// Every command succeeded, and each ctest step listed what it names: tests,
// never none, or the labels.
void expect_listings(const ExampleRun& example)
{
    const std::string& out = example.run.out;
    EXPECT_EQ(example.run.status, 0) << out << example.run.err;
    EXPECT_EQ(occurrences(out, "\nTotal Tests: "), example.expected.tests) << out;
    EXPECT_EQ(occurrences(out, "\nAll Labels:\n"), example.expected.labels) << out;
    if (example.expected.labels > 0) {
        EXPECT_NE(out.find("\n  host\n"), std::string::npos) << out;
    }
    EXPECT_EQ(occurrences(out, "\nTotal Tests: 0\n"), 0) << out;
}

// The examples on the preset's own folders, and those on another folder.
std::vector<std::string> examples(bool on_another_folder)
{
    std::vector<std::string> chosen;
    for (const std::string& line : example_lines()) {
        const bool other = line.find("VRES_BUILD_DIR") != std::string::npos;
        if (other == on_another_folder) chosen.push_back(line);
    }
    return chosen;
}

TEST(DevelopingExamples, TheGuideHasBuildExamplesForThePresetAndAnotherFolder)
{
    EXPECT_GE(examples(false).size(), 3u);
    EXPECT_GE(examples(true).size(), 2u);
}

TEST(DevelopingExamples, ThePresetExamplesWorkAsWritten)
{
    const fs::path preset_folder = fs::path(SOURCE_DIR) / "build" / "default";
    if (fs::weakly_canonical(BINARY_DIR) != fs::weakly_canonical(preset_folder)) {
        GTEST_SKIP() << "the tests were built in " << BINARY_DIR << ", not in the preset's "
                     << preset_folder.string() << ", where these examples build";
    }
    expect_listings(run_examples(examples(false)));
}

TEST(DevelopingExamples, TheOtherFolderExampleWorksAsWrittenWithTheTestsBuildFolder)
{
    const ExampleRun example = run_examples(examples(true));
    expect_listings(example);
    const std::string build = fs::path(BINARY_DIR).parent_path().string();
    EXPECT_NE(example.run.out.find("\nthe tools build in " + build + "\n"), std::string::npos)
        << example.run.out;
}

}  // namespace
