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

// The stand-in's asyncify build, wdosbox-x.wasm: the smallest module in its
// shape, which tools/make-site reads the functions that can sleep from. Its
// global 0 is the state that its export asyncify_start_unwind (function 1)
// sets to 1, and function 0 reads it.
inline const std::string stand_in_asyncify_build = std::string(
    "\x00\x61\x73\x6d\x01\x00\x00\x00"                        // header
    "\x01\x08\x02\x60\x00\x00\x60\x01\x7f\x00"                // types: () and (i32)
    "\x03\x03\x02\x00\x01"                                    // functions 0 and 1
    "\x06\x06\x01\x7f\x01\x41\x00\x0b"                        // global 0: mutable i32
    "\x07\x19\x01\x15" "asyncify_start_unwind" "\x00\x01"        // export of function 1
    "\x0a\x0e\x02\x05\x00\x23\x00\x1a\x0b\x06\x00\x41\x01\x24\x00\x0b", // global.get 0; i32.const 1 global.set 0
    74);

// What tools/make-site reads from it, as the page's asyncify-rewindable.json.
inline const std::string stand_in_rewindable =
    R"({"functions":[0],"stateGlobal":0,"startUnwind":{"export":"asyncify_start_unwind","function":1}})"
    "\n";

// Makes the stand-in in PACKAGE (anew): dist/ with the emulator's files that
// the page takes, each holding its own name but for the asyncify build's
// binary (stand_in_asyncify_build), package.json with a version, and
// LICENSE. Returns its dist folder.
inline std::filesystem::path stand_in_emulators(const std::filesystem::path& package)
{
    std::filesystem::remove_all(package);
    std::filesystem::create_directories(package / "dist");
    for (const std::string& name : emulator_files()) {
        write_file(package / "dist" / name, name == "wdosbox-x.wasm" ? stand_in_asyncify_build : name + "\n");
    }
    write_file(package / "package.json",
               "{\n  \"name\": \"emulators\",\n  \"version\": \"8.4.2\"\n}\n");
    write_file(package / "LICENSE", "the emulator's licence\n");
    return package / "dist";
}
