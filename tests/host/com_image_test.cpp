// Checks on the VRES.COM image itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/printable.h"
#include "tests/support/spawned_process.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

const fs::path program = fs::path(DOS_PROGRAM_DIR) / "VRES.COM";

// The first line of a text file, or "" where there is none.
std::string first_line(const fs::path& file)
{
    std::istringstream in(read_file(file));
    std::string line;
    std::getline(in, line);
    return line;
}

// VRES.COM is meant to stay a small program: a regression in its size shows here.
TEST(ComImage, StaysWithinItsSizeBudget)
{
    const auto size = fs::file_size(program);
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, 1536u)
        << "VRES.COM is over its budget of three 512-byte sectors, which keeps it a small\n"
           "program. See what grew in the linker's map, "
        << (fs::path(DOS_PROGRAM_DIR) / "VRES.map").string()
        << ",\nwhich gives each section's size, file by file: diff it with the map of a dos\n"
           "preset build of the last commit that fitted (build/dos/VRES.map in a clone of it).\n"
           "Built by "
        << first_line(fs::path(DOS_PROGRAM_DIR) / "compiler-version.txt")
        << "; another compiler version makes other code.";
}

// The address of a symbol in the linker's map of VRES.COM, or 0.
unsigned long map_address(const std::string& symbol)
{
    std::istringstream map(read_file(fs::path(DOS_PROGRAM_DIR) / "VRES.map"));
    for (std::string line; std::getline(map, line);) {
        std::istringstream fields(line);
        std::string address;
        std::string name;
        if (fields >> address >> name && name == symbol && !(fields >> name)) {
            return std::stoul(address, nullptr, 16);
        }
    }
    return 0;
}

// On an 8086 or an 80286 the program must get as far as its message, so the
// code from the entry up to the processor check's end may use no instruction
// and no register that a later processor brought.
TEST(ComImage, RunsOnlyEightySixInstructionsBeforeTheProcessorCheck)
{
    const unsigned long checked = map_address("processor_checked");
    ASSERT_GT(checked, 0x100u) << "no processor_checked in VRES.map";

    const Finished objdump = run_process(
        {.command = {"objdump", "-D", "-b", "binary", "-m", "i8086", "--adjust-vma=0x100",
                     "--stop-address=" + std::to_string(checked), program.string()}});
    ASSERT_EQ(objdump.status, 0) << objdump.err;
    const std::string& listing = objdump.out;

    const std::set<std::string> eighty_six = {"pushf", "popf", "push", "pop",  "mov", "and",
                                              "or",    "xor",  "cmp",  "test", "je",  "jne",
                                              "jmp",   "int",  "add",  "sub"};
    int instructions = 0;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        // Instruction lines: "address:<tab>bytes<tab>mnemonic operands".
        const auto first_tab = line.find('\t');
        const auto second_tab = line.find('\t', first_tab + 1);
        if (first_tab == std::string::npos || second_tab == std::string::npos) continue;
        const std::string text = line.substr(second_tab + 1);
        const std::string mnemonic = text.substr(0, text.find(' '));
        ++instructions;
        EXPECT_TRUE(eighty_six.count(mnemonic)) << line;
        EXPECT_EQ(text.find("%e"), std::string::npos) << line;
        EXPECT_EQ(text.find("32"), std::string::npos) << line;
    }
    EXPECT_GE(instructions, 20);
}

// VRES.COM carries the VERSION file's version as "VRES x.y.z", a line of its
// own that FIND "VRES 1." VRES.COM shows and that strings lists alone, at the
// very end of the image: after all the code and the data, never run.
TEST(ComImage, EndsWithTheVersionFilesVersionAsALineOfItsOwn)
{
    const std::string version = first_line(fs::path(SOURCE_DIR) / "VERSION");
    ASSERT_FALSE(version.empty());
    const std::string line = "VRES " + version;
    const std::string image = read_file(program);
    EXPECT_TRUE(image.ends_with("\r\n" + line + "\r\n"))
        << "VRES.COM ends with: "
        << printable(image.substr(image.size() - std::min<std::size_t>(image.size(), 16)));
    EXPECT_EQ(image.find("VRES " + version.substr(0, 1) + "."), image.size() - line.size() - 2)
        << "a version text stands elsewhere too";

    const Finished strings = run_process({.command = {"strings", "-a", program.string()}});
    ASSERT_EQ(strings.status, 0) << strings.err;
    std::istringstream listed(strings.out);
    int found = 0;
    for (std::string string; std::getline(listed, string);) found += string == line;
    EXPECT_EQ(found, 1) << strings.out;
}

}  // namespace
