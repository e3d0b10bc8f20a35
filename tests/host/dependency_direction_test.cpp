// Every arrow between the folders of the tree points one way: the portable
// core (app/, scanlines/) includes nothing of platform/, only the seam below
// it (machine/), which includes nothing of the tree; and no file outside
// tests/ requires or includes one inside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/source_tree.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

// What a folder's C++ files may include of the tree: the folders below it
// and itself. Other folders of the tree are not limited here but by the rule
// on tests/.
struct Layer {
    std::string folder;
    std::vector<std::string> may_include;
};

const std::vector<Layer> core_layers = {
    {"app/", {"app/", "scanlines/", "machine/"}},
    {"scanlines/", {"scanlines/", "machine/"}},
    {"machine/", {"machine/"}},
};

bool starts_with(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Each line of the tree's source files that points against the direction:
// "FILE:LINE: TEXT".
std::vector<std::string> arrows_against_the_direction(const fs::path& tree)
{
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    // A require, or a path joined for one, that names tests/.
    static const std::regex into_tests(R"re(require\s*\(.*["'](\.\./)*tests["'/])re");
    std::vector<std::string> found;
    for (const fs::path& file : source_files(tree).files) {
        const std::string name = file.generic_string();
        if (starts_with(name, "tests/")) continue;
        const std::string ext = file.extension().string();
        const bool cpp = ext == ".h" || ext == ".cpp" || ext == ".in" || ext == ".S";
        const bool js = ext == ".js";
        if (!cpp && !js) continue;
        const std::string text = read_file(tree / file);
        std::size_t at = 0;
        for (int number = 1; at < text.size(); ++number) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            at = end + 1;
            std::smatch match;
            bool against = false;
            if (cpp && std::regex_search(line, match, include)) {
                const std::string target = match[1];
                against = starts_with(target, "tests/");
                for (const Layer& layer : core_layers) {
                    if (!starts_with(name, layer.folder)) continue;
                    bool allowed = target.find('/') == std::string::npos;  // beside it
                    for (const std::string& below : layer.may_include) {
                        allowed = allowed || starts_with(target, below);
                    }
                    against = against || !allowed;
                }
            }
            if (js && std::regex_search(line, into_tests)) against = true;
            if (against) found.push_back(name + ":" + std::to_string(number) + ": " + line);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(DependencyDirection, NoArrowOfTheTreeRunsBackUp)
{
    const std::vector<std::string> found = arrows_against_the_direction(SOURCE_DIR);
    std::string listed;
    for (const std::string& line : found) listed += "\n  " + line;
    EXPECT_TRUE(found.empty()) << "against the direction:" << listed;
}

// The check finds each kind of arrow that runs back up, and passes those
// that point down.
TEST(DependencyDirection, FindsEachArrowThatRunsBackUp)
{
    const fs::path tree = fresh_dir("dependency-direction");
    const std::vector<std::pair<std::string, std::string>> files = {
        {"app/run.cpp", "#include \"app/run.h\"\n#include \"platform/dos/dos_entry.h\"\n"},
        {"scanlines/a.h", "#include \"machine/operations.h\"\n#include \"app/run.h\"\n"},
        {"machine/operations.h", "#include <cstdint>\n#include \"scanlines/a.h\"\n"},
        {"platform/host/main.cpp", "#include \"app/run.h\"\n#include \"tests/support/choice.h\"\n"},
        {"bench/soak.js",
         "const a = require(path.join(root, \"web\", \"page.js\"));\n"
         "const b = require(path.join(root, \"tests\", \"browser\", \"browser.js\"));\n"},
        {"tools/lib/x.js", "const c = require(\"../../tests/browser/browser.js\");\n"},
        {"tests/browser/browser.js", "const d = require(\"../../tests/x.js\");\n"},
    };
    for (const auto& [name, text] : files) {
        fs::create_directories((tree / name).parent_path());
        write_file(tree / name, text);
    }
    EXPECT_EQ(arrows_against_the_direction(tree),
              (std::vector<std::string>{
                  "app/run.cpp:2: #include \"platform/dos/dos_entry.h\"",
                  "bench/soak.js:2: const b = require(path.join(root, \"tests\", \"browser\", "
                  "\"browser.js\"));",
                  "machine/operations.h:2: #include \"scanlines/a.h\"",
                  "platform/host/main.cpp:2: #include \"tests/support/choice.h\"",
                  "scanlines/a.h:2: #include \"app/run.h\"",
                  "tools/lib/x.js:1: const c = require(\"../../tests/browser/browser.js\");",
              }));
}

}  // namespace
