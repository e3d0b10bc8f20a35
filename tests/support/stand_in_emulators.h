#pragma once

// A stand-in for the npm package emulators, for the tests of the page's and
// the release's making rather than of what the page runs: the page takes its
// files, its version and its licence, not its 16 MB of WebAssembly to copy
// and compress.

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

// The first words of a data file's rows of the tree (not its comments).
inline std::vector<std::string> table_names(const std::string& file)
{
    std::istringstream lines(read_file(std::string(SOURCE_DIR) + "/" + file));
    std::vector<std::string> names;
    for (std::string line, name; std::getline(lines, line);) {
        if (!line.starts_with("#") && std::istringstream(line) >> name) names.push_back(name);
    }
    return names;
}

// The emulator's files that the page loads, as tools/lib/emulator-files
// names them, for the stand-in and for the tests of tools/make-site, which
// follows that list: whether the list is right, the browser tests check by
// what the page loads.
inline std::vector<std::string> emulator_files() { return table_names("tools/lib/emulator-files"); }

// Makes the stand-in in PACKAGE (anew): dist/ with the emulator's files that
// the page takes, each holding its own name, package.json with a version,
// and LICENSE. Returns its dist folder.
inline std::filesystem::path stand_in_emulators(const std::filesystem::path& package)
{
    std::filesystem::remove_all(package);
    std::filesystem::create_directories(package / "dist");
    for (const std::string& name : emulator_files()) {
        write_file(package / "dist" / name, name + "\n");
    }
    write_file(package / "package.json",
               "{\n  \"name\": \"emulators\",\n  \"version\": \"8.4.2\"\n}\n");
    write_file(package / "LICENSE", "the emulator's licence\n");
    return package / "dist";
}
