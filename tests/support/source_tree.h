#pragma once

// The files that make a source tree, and a copy of them: what git tracks in a
// git work tree (files deleted in the work tree left out); in a tree without
// git, an unpacked source package, every file but those of the folders that
// tools and builds write: build folders (any folder with a CMakeCache.txt,
// and build/), node_modules and dist. Never a build folder, wherever it is.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/spawned_process.h"

struct SourceFiles {
    bool tracked_by_git;
    std::vector<std::filesystem::path> files;  // relative to the tree
    std::string why_not_git;                   // what git said, where the tree is not its own
};

inline SourceFiles source_files(const std::filesystem::path& tree)
{
    namespace fs = std::filesystem;
    const Finished listed =
        run_process({.command = {"git", "-C", tree.string(), "ls-files", "-z"}});
    const Finished top =
        run_process({.command = {"git", "-C", tree.string(), "rev-parse", "--show-prefix"}});
    // The tree itself must be the work tree's top, not a folder inside
    // another repository.
    if (listed.status == 0 && top.status == 0 && top.out == "\n") {
        SourceFiles tracked{true, {}, ""};
        std::size_t at = 0;
        for (std::size_t end; (end = listed.out.find('\0', at)) != std::string::npos;
             at = end + 1) {
            const fs::path file = listed.out.substr(at, end - at);
            if (fs::exists(fs::symlink_status(tree / file))) tracked.files.push_back(file);
        }
        return tracked;
    }
    SourceFiles walked{false,
                       {},
                       listed.status != 0 ? listed.err
                       : top.status != 0  ? top.err
                                          : "it lies inside another work tree"};
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(tree, error);
         entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (entry->is_directory() && !entry->is_symlink() &&
            (name == "build" || name == "node_modules" || name == "dist" || name == ".git" ||
             fs::exists(entry->path() / "CMakeCache.txt"))) {
            entry.disable_recursion_pending();
            continue;
        }
        if (!entry->is_directory() || entry->is_symlink()) {
            walked.files.push_back(fs::relative(entry->path(), tree));
        }
    }
    return walked;
}

// Copies the source files of a tree into a folder, each file with its mode,
// each link as a link; returns the files copied.
inline SourceFiles copy_source_files(const std::filesystem::path& tree,
                                     const std::filesystem::path& copy)
{
    namespace fs = std::filesystem;
    const SourceFiles source = source_files(tree);
    for (const fs::path& file : source.files) {
        fs::create_directories((copy / file).parent_path());
        if (fs::is_symlink(tree / file)) {
            fs::copy_symlink(tree / file, copy / file);
        } else {
            fs::copy_file(tree / file, copy / file);
        }
    }
    return source;
}
