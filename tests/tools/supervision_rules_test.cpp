// What the tools' supervisor (tools/lib/cli.bash) rules out in the bash of
// tools/: a trap on EXIT, which would take the place of nothing and hide that
// the supervisor removes the run's temporary folders, and a bare mktemp, whose
// file or folder nothing lists for removal, left behind when the run is
// interrupted. Every temporary folder comes from temporary_folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

struct Rule {
    std::string what;
    std::regex pattern;
};

const std::vector<Rule>& supervision_rules()
{
    static const std::vector<Rule> rules = {
        {"a trap on EXIT", std::regex(R"((^|[;&|({ ])trap( +[^ ]+)* +(EXIT|0)( *[;&|)}]|$))")},
        {"a bare mktemp", std::regex(R"((^|[^A-Za-z0-9_-])mktemp([^A-Za-z0-9_-]|$))")},
    };
    return rules;
}

// The code of a line: without a comment that takes the whole line or
// follows a space.
std::string code_of(const std::string& line)
{
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') return "";
    const auto comment = line.find(" #");
    return comment == std::string::npos ? line : line.substr(0, comment);
}

// The rules that a line breaks.
std::vector<std::string> broken_by(const std::string& line)
{
    std::vector<std::string> broken;
    const std::string code = code_of(line);
    for (const Rule& rule : supervision_rules()) {
        if (std::regex_search(code, rule.pattern)) broken.push_back(rule.what);
    }
    return broken;
}

TEST(SupervisionRules, TellWhatTheyRuleOutFromWhatTheyAllow)
{
    const struct {
        std::string line;
        std::vector<std::string> broken;
    } cases[] = {
        {"    trap cleanup EXIT", {"a trap on EXIT"}},
        {"    trap 'rm -rf -- \"$work\"' EXIT", {"a trap on EXIT"}},
        {"    trap remove INT TERM EXIT; run", {"a trap on EXIT"}},
        {"trap - 0", {"a trap on EXIT"}},
        {"    work=\"$(mktemp -d)\" || exit 1", {"a bare mktemp"}},
        {"    mktemp -p \"$dir\" x.XXXX > list", {"a bare mktemp"}},
        {"    trap 'run_interrupted 130' INT", {}},
        {"    temporary_folder work 1", {}},
        {"# removed as mktemp -d would make it; trap EXIT", {}},
        {"    echo \"the EXIT code\"  # mktemp", {}},
        {"    make_mktemp_list > file", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(broken_by(c.line), c.broken) << c.line;
    }
}

TEST(SupervisionRules, HoldInEveryBashFileOfTools)
{
    std::vector<fs::path> files;
    for (const fs::path& folder : {fs::path(SOURCE_DIR) / "tools", fs::path(SOURCE_DIR) / "tools" / "lib"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string text = read_file(entry.path());
            if (entry.path().extension() == ".bash" ||
                (text.starts_with("#!") && text.substr(0, text.find('\n')).find("bash") != std::string::npos)) {
                files.push_back(entry.path());
            }
        }
    }
    // tools/lib/cli.bash and the tools themselves are among them.
    EXPECT_NE(std::find(files.begin(), files.end(), fs::path(SOURCE_DIR) / "tools" / "lib" / "cli.bash"),
              files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), fs::path(SOURCE_DIR) / "tools" / "release"), files.end());
    for (const fs::path& file : files) {
        const std::string text = read_file(file);
        std::size_t number = 0;
        for (std::size_t at = 0; at < text.size();) {
            const auto end = text.find('\n', at);
            const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            ++number;
            for (const std::string& what : broken_by(line)) {
                ADD_FAILURE() << fs::relative(file, SOURCE_DIR).string() << ":" << number << ": " << what
                              << ", which the supervisor rules out: " << line;
            }
            if (end == std::string::npos) break;
            at = end + 1;
        }
    }
}

}  // namespace
