// cmake --install of the DOS build.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "tests/release/release_files.h"

namespace {

// cmake --install of the DOS build: the program, its manual, what changed in
// each version and the licence in the layout of a FreeDOS package, the texts
// as DOS text: the manual and the licence as their sources have them,
// CHANGES.TXT the users' part of CHANGELOG.md as the release carries it.
TEST(Install, PutsTheProgramManualChangesAndLicenceInTheFreeDosLayout)
{
    const fs::path dir = fresh_dir("install");
    const Finished install = run_process({.command = {CMAKE_COMMAND, "--install", DOS_PROGRAM_DIR,
                                                      "--prefix", (dir / "FDOS").string()},
                                          .error_with_output = true});
    ASSERT_EQ(install.status, 0) << install.out;
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "FDOS")) {
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), dir / "FDOS").string());
    }
    EXPECT_EQ(files, (std::set<std::string>{"BIN/VRES.COM", "DOC/VRES/CHANGES.TXT",
                                            "DOC/VRES/LICENSE.TXT", "DOC/VRES/VRES.TXT"}));
    EXPECT_TRUE(read_file(dir / "FDOS" / "BIN" / "VRES.COM") == program());
    EXPECT_TRUE(is_changes_text_of(read_file(dir / "FDOS" / "DOC" / "VRES" / "CHANGES.TXT"),
                                   read_file(fs::path(SOURCE_DIR) / "CHANGELOG.md")));
    for (const auto& [installed, source] : {std::pair{"DOC/VRES/VRES.TXT", "docs/VRES.TXT"},
                                            std::pair{"DOC/VRES/LICENSE.TXT", "LICENSE"}}) {
        SCOPED_TRACE(installed);
        const std::string text = read_file(dir / "FDOS" / installed);
        EXPECT_TRUE(is_dos_text(text));
        std::string unix_text = text;
        std::erase(unix_text, '\r');
        EXPECT_EQ(unix_text, read_file(fs::path(SOURCE_DIR) / source));
    }
}

}  // namespace
