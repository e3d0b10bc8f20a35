// The simulated BIOS kinds are named in one table, the simulator's; the
// host program's error message is made from it. tools/run, which refuses a
// kind before anything is built, keeps a list of its own: it must name the
// same kinds, in the same order.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/simulated_pc.h"
#include "tests/support/test_files.h"

namespace {

std::string source_file(const std::string& name)
{
    return read_file(std::string(SOURCE_DIR) + "/" + name);
}

std::vector<std::string> table_names()
{
    std::vector<std::string> names;
    for (const BiosKind kind : bios_kinds()) names.push_back(bios_kind_name(kind));
    return names;
}

// The text from the first line that contains start to the first that
// contains end after it.
std::string between(const std::string& text, const std::string& start, const std::string& end)
{
    const std::size_t from = text.find(start);
    if (from == std::string::npos) return "";
    const std::size_t to = text.find(end, from + start.size());
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

std::vector<std::string> matches(const std::string& text, const std::regex& pattern)
{
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

TEST(BiosKindLists, ToolsRunRefusesAndDescribesExactlyTheSimulatorsKinds)
{
    const std::string run = source_file("tools/run");
    std::istringstream array(between(run, "kinds=(", ")").substr(7));
    std::vector<std::string> refused_unless;
    for (std::string name; array >> name;) refused_unless.push_back(name);
    EXPECT_EQ(refused_unless, table_names());

    // The usage: one line a kind, the name in its own column.
    const std::string usage = between(run, "--bios KIND", "-h, --help");
    EXPECT_EQ(matches(usage, std::regex("\n# {10,}([a-z0-9-]+)  ")), table_names()) << usage;
}

}  // namespace
