#pragma once

// The machine types and processors that tools/lib/machines offers on each
// emulated PC, read as the tools read them, and the words in which the tools
// name a choice: the tests take what the tools offer from the data, never a
// list of their own.

#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/choice.h"
#include "tests/support/test_files.h"

// What the file lists for a PC (dosbox, dosbox-x) and a setting (machine,
// cpu), its default first.
inline std::vector<std::string> offered_in(const std::filesystem::path& file, const std::string& pc,
                                           const std::string& setting)
{
    std::istringstream lines(read_file(file));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        std::string second;
        if (words >> first >> second && first == pc && second == setting) {
            return {std::istream_iterator<std::string>(words),
                    std::istream_iterator<std::string>()};
        }
    }
    return {};
}

inline std::vector<std::string> offered(const std::string& pc, const std::string& setting)
{
    return offered_in(SOURCE_DIR "/tools/lib/machines", pc, setting);
}

// As a tool's --help shows the choice: the first word marked as the default.
inline std::string either_with_default(std::vector<std::string> words)
{
    if (!words.empty()) words[0] += " (the default)";
    return either(words);
}
