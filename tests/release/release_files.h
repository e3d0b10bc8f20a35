#pragma once

// What the release tests share: the release's files and where the shared
// release is made, tools/release started as a user starts it, and the files
// of a zip and of the floppy image read back with unzip, zipinfo and mtools.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/spawned_process.h"
#include "tests/support/stand_in_emulators.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

inline std::string version()
{
    const std::string text = read_file(fs::path(SOURCE_DIR) / "VERSION");
    return text.substr(0, text.find_first_of("\r\n"));
}

// The five files of a release: the zip, the floppy image, the FreeDOS
// package, the page that runs VRES in a browser, and the checksums of the
// four.
inline std::vector<std::string> release_names()
{
    return {"vres-" + version() + ".zip", "vres-" + version() + ".img", "vres.zip",
            "vres-" + version() + "-site.zip", "SHA256SUMS"};
}

// The release that the ReleaseMade tests make once for the Release checks,
// and the same release made under umask 077, where files are made -rw-------.
inline const fs::path shared_release = fs::path(WORK_DIR) / "release";
inline const fs::path private_release = fs::path(WORK_DIR) / "release-077";

inline fs::path zip_file(const fs::path& dir = shared_release) { return dir / release_names()[0]; }
inline fs::path image(const fs::path& dir = shared_release) { return dir / release_names()[1]; }
inline fs::path package(const fs::path& dir = shared_release) { return dir / release_names()[2]; }
inline fs::path site(const fs::path& dir = shared_release) { return dir / release_names()[3]; }
inline fs::path checksums(const fs::path& dir = shared_release) { return dir / release_names()[4]; }

// The emulator's browser files for the page: the dist folder of the npm
// package emulators in the build folder, where tools/setup installs it.
inline std::string emulators_dist()
{
    return (tests_build_folder() / "node_modules" / "emulators" / "dist").string();
}

// The build's programs that the release carries.
inline std::string program() { return read_file(fs::path(DOS_PROGRAM_DIR) / "VRES.COM"); }
inline std::string boot_sector() { return read_file(fs::path(DOS_PROGRAM_DIR) / "DATADISK.BIN"); }

// The stand-in for the emulators package (stand_in_emulators) in a fresh
// folder of the test's own (fresh_dir NAME): its dist folder. A release made
// with it takes half the time of one with the real package.
inline std::string stand_in_emulators_dist(const std::string& name)
{
    return stand_in_emulators(fresh_dir(name) / "package").string();
}

// The options of a release of the build's programs into OUT, the page's
// emulator taken from EMULATORS (the real package by default).
inline std::vector<std::string> release_options(const fs::path& out,
                                                const std::string& emulators = emulators_dist())
{
    return {"--program",     DOS_PROGRAM_DIR "/VRES.COM",
            "--boot-sector", DOS_PROGRAM_DIR "/DATADISK.BIN",
            "--emulators",   emulators,
            "--out",         out.string()};
}

// tools/release (of the tools folder given) as a terminal starts a command:
// in a process group of its own, which a signal can reach as Ctrl-C sends
// it. The variables given are set over this process's, SOURCE_DATE_EPOCH
// unset unless given.
inline Launch release_launch(const fs::path& tools_dir, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& variables = {})
{
    std::vector<std::string> command{(tools_dir / "release").string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment{"SOURCE_DATE_EPOCH"};
    environment.insert(environment.end(), variables.begin(), variables.end());
    return {.command = command, .environment = environment, .own_process_group = true};
}

// Runs tools/release to the end; its status, standard output and error.
inline Finished run_release(const fs::path& tools_dir, const std::vector<std::string>& arguments,
                            const std::vector<std::string>& variables = {})
{
    return run_process(release_launch(tools_dir, arguments, variables));
}

inline Finished run_release(const std::vector<std::string>& arguments)
{
    return run_release(fs::path(SOURCE_DIR) / "tools", arguments);
}

// True when a text is plain ASCII with every line ended by CR LF.
inline ::testing::AssertionResult is_dos_text(const std::string& text)
{
    if (text.empty()) return ::testing::AssertionFailure() << "empty";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) return ::testing::AssertionFailure() << "a non-ASCII byte at " << i;
        if (c == '\n' && (i == 0 || text[i - 1] != '\r')) {
            return ::testing::AssertionFailure() << "a bare LF at " << i;
        }
        if (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            return ::testing::AssertionFailure() << "a bare CR at " << i;
        }
    }
    if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") {
        return ::testing::AssertionFailure() << "no line end at the end";
    }
    return ::testing::AssertionSuccess();
}

// What a command writes on standard output; that it fails is the test's
// failure.
inline std::string output_of(const std::vector<std::string>& command,
                             const std::vector<std::string>& environment = {})
{
    const Finished run = run_process({.command = command, .environment = environment});
    EXPECT_EQ(run.status, 0) << command[0] << " " << command.back() << ": " << run.err;
    return run.out;
}

inline std::vector<std::string> lines_of(const std::string& text)
{
    std::istringstream lines(text);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    return all;
}

// What CHANGELOG.md says, as the tests read it: its versions, newest first,
// and its entries (the list items at its left margin, with their
// continuation lines), each under its version ("Unreleased" for what is not
// released; no date then) and in the users' part or the developers'. An
// entry's words are its plain text: code spans, links, "**" and backslash
// escapes taken out, its spaces and line ends collapsed.
struct Changelog {
    struct Version {
        std::string name;
        std::string date;
    };
    struct Entry {
        std::string version;
        bool for_users;
        std::string words;
    };
    std::vector<Version> versions;
    std::vector<Entry> entries;
};

// A text's runs of spaces and line ends as one space, none at its ends.
inline std::string collapsed(const std::string& text)
{
    std::istringstream words(text);
    std::string joined;
    for (std::string word; words >> word;) joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

inline std::string plain_words(const std::string& markdown)
{
    std::string text = std::regex_replace(markdown, std::regex(R"(\\([!-/:-@[-`{-~]))"), "$1");
    text = std::regex_replace(text, std::regex(R"(\[([^\]]*)\](\([^)]*\)|\[[^\]]*\]))"), "$1");
    text = std::regex_replace(text, std::regex(R"(`|\*\*)"), "");
    return collapsed(text);
}

inline Changelog read_changelog(const std::string& markdown)
{
    Changelog changelog;
    const std::regex version_heading(R"(## \[([^\]]+)\](?: - (\S+))?)");
    std::string version;
    bool for_users = false;
    bool in_entry = false;
    for (std::string line : lines_of(markdown)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch heading;
        if (std::regex_match(line, heading, version_heading)) {
            version = heading[1];
            if (version != "Unreleased") changelog.versions.push_back({version, heading[2]});
            for_users = in_entry = false;
        } else if (line.starts_with("#")) {
            if (line.starts_with("### ")) for_users = line == "### For users";
            in_entry = false;
        } else if (!version.empty() && line.starts_with("- ")) {
            changelog.entries.push_back({version, for_users, line.substr(2)});
            in_entry = true;
        } else if (in_entry && line.starts_with("  ")) {
            changelog.entries.back().words += " " + line;
        } else {
            in_entry = false;
        }
    }
    for (Changelog::Entry& entry : changelog.entries) entry.words = plain_words(entry.words);
    return changelog;
}

// True when a text is CHANGES.TXT as a DOS user reads it, made from the
// changelog given: DOS text, lines of at most 79 characters, no Markdown
// (headings, code spans, links, "**"); each released version, newest first,
// under a heading "Version x.y.z (YYYY-MM-DD)" underlined, with the entries
// of its users' part below it and above the next version; no entry of a
// developers' part nor of Unreleased anywhere.
inline ::testing::AssertionResult is_changes_text_of(const std::string& text,
                                                     const std::string& changelog_text)
{
    if (::testing::AssertionResult dos = is_dos_text(text); !dos) return dos;
    std::string plain = text;
    std::erase(plain, '\r');
    const std::vector<std::string> lines = lines_of(plain);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.size() > 79) {
            return ::testing::AssertionFailure()
                   << "line " << i + 1 << " has " << line.size() << " characters: " << line;
        }
        if (line.starts_with("#")) return ::testing::AssertionFailure() << "a heading: " << line;
        for (const char* markup : {"`", "**", "](", "][", "[Unreleased]"}) {
            if (line.find(markup) != std::string::npos) {
                return ::testing::AssertionFailure() << "Markdown's " << markup << ": " << line;
            }
        }
    }
    const Changelog changelog = read_changelog(changelog_text);
    if (changelog.versions.empty())
        return ::testing::AssertionFailure() << "no version to look for";
    // Where each version's part begins, in order; the end of the text last.
    std::vector<std::size_t> starts;
    for (const Changelog::Version& version : changelog.versions) {
        const std::string heading = "Version " + version.name + " (" + version.date + ")";
        const std::size_t at =
            plain.find("\n" + heading + "\n" + std::string(heading.size(), '-') + "\n",
                       starts.empty() ? 0 : starts.back() + 1);
        if (at == std::string::npos) {
            return ::testing::AssertionFailure()
                   << "no heading '" << heading << "' underlined, after the newer versions'";
        }
        if (plain.find("[" + version.name + "]") != std::string::npos) {
            return ::testing::AssertionFailure() << "Markdown's [" << version.name << "]";
        }
        starts.push_back(at);
    }
    starts.push_back(plain.size());
    const std::string everything = collapsed(plain);
    for (const Changelog::Entry& entry : changelog.entries) {
        const auto version = std::find_if(
            changelog.versions.begin(), changelog.versions.end(),
            [&](const Changelog::Version& released) { return released.name == entry.version; });
        if (version == changelog.versions.end() || !entry.for_users) {
            if (everything.find(entry.words) != std::string::npos) {
                return ::testing::AssertionFailure()
                       << "an entry of " << entry.version << " "
                       << (entry.for_users ? "for users" : "for developers")
                       << ", which is not carried: " << entry.words;
            }
            continue;
        }
        const auto index = static_cast<std::size_t>(version - changelog.versions.begin());
        const std::string part =
            collapsed(plain.substr(starts[index], starts[index + 1] - starts[index]));
        if (part.find(entry.words) == std::string::npos) {
            return ::testing::AssertionFailure()
                   << "no entry of " << entry.version << " for users: " << entry.words;
        }
    }
    return ::testing::AssertionSuccess();
}

// One member of a zip.
inline std::string from_zip(const fs::path& zip, const std::string& member)
{
    return output_of({"unzip", "-p", zip.string(), member});
}

// One file of the floppy image's root folder.
inline std::string from_image(const fs::path& floppy, const std::string& file)
{
    return output_of({"mcopy", "-n", "-i", floppy.string(), "::" + file, "-"},
                     {"MTOOLS_SKIP_CHECK=1"});
}

// The names in a zip, as unzip -Z1 lists them.
inline std::vector<std::string> zip_names(const fs::path& zip)
{
    return lines_of(output_of({"unzip", "-Z1", zip.string()}));
}

// Each member of a zip and its mode, as zipinfo shows them.
inline std::vector<std::pair<std::string, std::string>> zip_modes(const fs::path& zip)
{
    std::vector<std::pair<std::string, std::string>> modes;
    for (const std::string& line : lines_of(output_of({"zipinfo", "-s", zip.string()}))) {
        std::istringstream fields(line);
        std::string mode;
        std::string name;
        fields >> mode;
        if (mode.size() != 10 || (mode[0] != '-' && mode[0] != 'd')) continue;
        for (std::string field; fields >> field;) name = field;
        modes.emplace_back(name, mode);
    }
    return modes;
}

// Makes the release of the build's VRES.COM and boot sector into a folder
// made afresh, under a umask, each option apart from its value or joined to
// it (--out=DIR), in either of two orders. A work tree under development
// differs from its commit: the checks on the files pass --allow-dirty, the
// refusal has tests of its own.
inline Finished make_release(const fs::path& out, mode_t umask = 022, bool joined_options = false)
{
    fs::remove_all(out);
    fs::create_directories(out);
    std::vector<std::string> command{SOURCE_DIR "/tools/release", "--allow-dirty"};
    if (joined_options) {
        command.insert(
            command.end(),
            {"--out=" + out.string(), "--boot-sector=" DOS_PROGRAM_DIR "/DATADISK.BIN",
             "--program=" DOS_PROGRAM_DIR "/VRES.COM", "--emulators=" + emulators_dist()});
    } else {
        const std::vector<std::string> options = release_options(out);
        command.insert(command.end(), options.begin(), options.end());
    }
    return run_process({.command = command, .error_with_output = true, .umask = umask});
}

// That the ReleaseMade tests made a release in the folder.
inline ::testing::AssertionResult made(const fs::path& dir)
{
    for (const std::string& name : release_names()) {
        if (!fs::exists(dir / name)) {
            return ::testing::AssertionFailure()
                   << dir / name << " is missing: the ReleaseMade tests make it, and ctest "
                   << "runs them first";
        }
    }
    return ::testing::AssertionSuccess();
}
