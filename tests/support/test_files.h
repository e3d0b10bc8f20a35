#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

// A whole file as bytes, "" where it cannot be opened. It reads with read(2),
// so that a file of /proc whose process ends while it is read gives what was
// there, where a stream would throw.
inline std::string read_file(const std::filesystem::path& path)
{
    std::string text;
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return text;
    char buffer[4096];
    for (ssize_t got; (got = read(file, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(file);
    return text;
}

inline void write_file(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A folder of the test's own in the build tree (WORK_DIR), made afresh.
inline std::filesystem::path fresh_dir(const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::path(WORK_DIR) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The names in a folder, sorted.
inline std::set<std::string> names_in(const std::filesystem::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename());
    }
    return names;
}

// The build folder that the tools the tests run use, where the npm packages
// are: VRES_BUILD_DIR (a relative one in the source tree's top folder), or
// build/ in the source tree, as the tools take it.
inline std::filesystem::path tests_build_folder()
{
    const char* given = std::getenv("VRES_BUILD_DIR");
    return std::filesystem::path(SOURCE_DIR) / (given != nullptr && *given != '\0' ? given : "build");
}
