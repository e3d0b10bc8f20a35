// tools/dosrun and tools/run on real runs: standard output is exactly what
// VRES printed, with LF line ends, the same bytes on every PC and from the
// host program; the exit status is VRES's; nothing else on standard error.
// Each emulator start is bounded and has a temporary folder of its own.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/tools/case_name.h"
#include "tests/tools/spawned_tool.h"
#include "tests/support/vres_output.h"

namespace {

const std::string error_line = error_text("\n");

std::string report(const std::string& count) { return report_text(count, "\n"); }

struct ToolCase {
    std::string tool;
    std::vector<std::string> arguments;
    std::optional<std::string> timeout;  // VRES_EMULATOR_TIMEOUT
    int status;
    std::string out;
    std::string err;
};

// The time limit of the runs that are meant to finish: named only where a
// case sets another.
const std::string limit = "60";

void PrintTo(const ToolCase& c, std::ostream* os)
{
    *os << case_name(c.tool, c.arguments, c.timeout == limit ? std::nullopt : c.timeout);
}

class ToolRunCase : public testing::TestWithParam<ToolCase> {};

TEST_P(ToolRunCase, PrintsWhatVresPrinted)
{
    const ToolCase& c = GetParam();
    // A folder of this case's own, named after the case.
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string folder = std::string(test->test_suite_name()) + "-" + test->name();
    for (char& ch : folder) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '-';
    }
    const auto work = std::filesystem::path(WORK_DIR) / folder;
    const ToolRun run = run_tool(c.tool, c.arguments, c.timeout, work);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
}

// clang-format off
const std::vector<ToolCase> dos_program_runs = {
    ToolCase{"dosrun", {"350"}, limit, 0, report("350"), ""},
    ToolCase{"dosrun", {"350", "--pc", "qemu"}, limit, 3, report("400"), ""},
    ToolCase{"dosrun", {"--pc", "bochs", "--", "300"}, limit, 1, error_line, ""},
    // After "--", what looks like an option is VRES's argument.
    ToolCase{"dosrun", {"--", "-x"}, limit, 1, error_line, ""},
    ToolCase{"dosrun", {"--pc", "qemu", "--", "--help"}, limit, 1, error_line, ""},
    // Two arguments: VRES only reports.
    ToolCase{"dosrun", {"350", "--pc", "qemu", "200"}, limit, 0, report("400"), ""},
    // An EGA displays 350 lines, whatever is asked; a CGA 200.
    ToolCase{"dosrun", {"--machine", "ega", "200"}, limit, 3, report("350"), ""},
    ToolCase{"dosrun", {"350", "--ega"}, limit, 0, report("350"), ""},
    ToolCase{"dosrun", {"--pc", "dosbox-x", "400", "--machine", "cga"}, limit, 3, report("200"), ""},
    ToolCase{"dosrun", {"--pc=dosbox-x", "--cpu", "8086", "350"}, limit, 2,
             not_386_text("\n"), ""},
    // A limit no emulator can keep: the run fails, says after how long, and
    // that the emulator had shown nothing by then. (DOSBox may take SIGTERM
    // only once its batch has run, and log it all: HungEmulator below holds
    // its words for an empty log.)
    ToolCase{"dosrun", {"350", "--pc", "qemu"}, "0.01", 125, "",
             "dosrun: QEMU did not finish within 0.01 s; COM1 showed nothing\n"},
    ToolCase{"dosrun", {"350", "--pc", "bochs"}, "0.01", 125, "",
             "dosrun: Bochs did not finish within 0.01 s; COM1 showed nothing\n"},
    ToolCase{"dosrun", {"350", "--pc", "dosbox-x"}, "0.01", 125, "",
             "dosrun: DOSBox-X did not finish within 0.01 s; its console showed nothing\n"}};

const std::vector<ToolCase> host_program_runs = {
    ToolCase{"run", {"350"}, std::nullopt, 0, report("350"), ""},
    ToolCase{"run", {"200", "--bios", "ignores-selection"}, std::nullopt, 3, report("400"), ""},
    ToolCase{"run", {"--bios=ega", "200"}, std::nullopt, 3, report("350"), ""},
    ToolCase{"run", {"--bios", "mda"}, std::nullopt, 0, report("350"), ""},
    // A CGA active beside an EGA on a monochrome display: the CGA's 200.
    ToolCase{"run", {"350", "--bios=cga-with-ega-mono"}, std::nullopt, 3, report("200"), ""},
    ToolCase{"run", {"--", "--bios"}, std::nullopt, 1, error_line, ""}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(DosRuns, ToolRunCase, testing::ValuesIn(dos_program_runs));
INSTANTIATE_TEST_SUITE_P(HostRuns, ToolRunCase, testing::ValuesIn(host_program_runs));

}  // namespace

namespace {

// The width and height in a PNG file's header.
std::pair<unsigned, unsigned> png_size(const std::string& png)
{
    const auto word = [&png](std::size_t at) {
        unsigned value = 0;
        for (std::size_t i = at; i < at + 4 && i < png.size(); ++i) {
            value = value << 8 | static_cast<unsigned char>(png[i]);
        }
        return value;
    };
    return {word(16), word(20)};
}

// tools/screenshots makes the README's pictures again, byte for byte those
// of docs/screens: each count on the same 4:3 picture, as a monitor shows it.
TEST(Screenshots, MakesTheReadmesPicturesAgainByteForByteAllOneFourByThreeSize)
{
    namespace fs = std::filesystem;
    const fs::path work = fresh_dir("screenshots");
    const ToolRun run = run_tool("screenshots", {"--out", (work / "out").string()}, "60", work / "run");
    ASSERT_EQ(run.status, 0) << run.err;
    std::string listed;
    for (const char* count : {"200", "350", "400"}) {
        SCOPED_TRACE(count);
        const std::string name = std::string("vres-") + count + ".png";
        listed += (work / "out" / name).string() + "\n";
        const std::string made = read_file(work / "out" / name);
        EXPECT_TRUE(made == read_file(fs::path(SOURCE_DIR) / "docs" / "screens" / name))
            << "docs/screens/" << name << " is not what tools/screenshots makes now";
        const auto [width, height] = png_size(made);
        EXPECT_EQ(width * 3, height * 4) << "a picture of " << width << "x" << height;
        EXPECT_EQ(png_size(made), png_size(read_file(work / "out" / "vres-400.png")));
    }
    EXPECT_EQ(run.out, listed);
    EXPECT_EQ(run.err, "");
}

// tools/make-boot-floppy refuses programs that do not fit below segment
// 2000h, found only as it lays them out: the image given is left as it was,
// and nothing else is left beside it.
TEST(MakeBootFloppy, LeavesTheImageAsItWasWhereItRefusesThePrograms)
{
    namespace fs = std::filesystem;
    const fs::path folder = fresh_dir("make-boot-floppy-too-large");
    fs::create_directories(folder / "out");
    write_file(folder / "RUNNER.BIN", std::string(512, '\x90'));
    write_file(folder / "BIG.COM", std::string(60000, '\xC3'));
    const fs::path image = folder / "out" / "floppy.img";
    write_file(image, "the last image");

    const std::string big = (folder / "BIG.COM").string();
    const ToolRun run = run_tool(
        "make-boot-floppy", {(folder / "RUNNER.BIN").string(), image.string(), big, " 1", big, ""},
        std::nullopt, folder / "run");
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "make-boot-floppy: the programs do not fit below segment 2000h; see "
              "'tools/make-boot-floppy "
              "--help'\n");
    EXPECT_EQ(read_file(image), "the last image");
    for (const auto& entry : fs::directory_iterator(folder / "out")) {
        if (entry.path() != image)
            ADD_FAILURE() << entry.path().filename() << " is left beside the image";
    }
}

}  // namespace

namespace {

// An emulator that ignores SIGTERM and shows nothing, as one may hang: each
// emulator tool ends it at its limit (SIGKILL a second after SIGTERM, which
// timeout sends to itself too), says in its own words that it showed or
// logged nothing, and no shell's job message ("Killed") follows.
struct Hang {
    std::string tool;
    std::string emulator;  // the program that the tool starts, found on PATH
    std::vector<std::string> arguments;
    std::string err;
};

void PrintTo(const Hang& c, std::ostream* os) { *os << c.tool; }

class HungEmulator : public testing::TestWithParam<Hang> {};

TEST_P(HungEmulator, IsEndedAtTheLimitAndSaidToHaveShownNothing)
{
    namespace fs = std::filesystem;
    const Hang& c = GetParam();
    const fs::path folder = fresh_dir("hung-" + c.emulator);
    fs::create_directories(folder / "bin");
    fs::create_directories(folder / "c");
    const fs::path fake = folder / "bin" / c.emulator;
    write_file(fake, "#!/bin/sh\ntrap '' TERM\nsleep 30\n");
    fs::permissions(fake, fs::perms::owner_all);
    write_file(folder / "c" / "RUN.BAT", "@ECHO OFF\r\n");
    write_file(folder / "floppy.img", std::string(1474560, '\0'));

    std::vector<std::string> command{tool_path(c.tool)};
    for (const auto& argument : c.arguments) {
        command.push_back(argument == "DIR"     ? (folder / "c").string()
                          : argument == "BATCH" ? (folder / "c" / "RUN.BAT").string()
                          : argument == "IMAGE" ? (folder / "floppy.img").string()
                                                : argument);
    }
    const char* path = std::getenv("PATH");
    const ToolRun run =
        run_tool(ToolLaunch{command,
                            "0.2",
                            {"PATH=" + (folder / "bin").string() + ":" + (path ? path : "")},
                            folder / "run"});
    EXPECT_EQ(run.status, 124);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    EmulatorTools, HungEmulator,
    testing::Values(
        Hang{"dosbox-batch", "dosbox", {"DIR", "BATCH"},
             "dosbox-batch: DOSBox did not finish within 0.2 s; its log is empty\n"},
        Hang{"dosbox-x-batch", "node", {"DIR", "RUN.BAT"},
             "dosbox-x-batch: DOSBox-X did not finish within 0.2 s; its console showed nothing\n"},
        Hang{"boot-floppy-run", "qemu-system-i386", {"--pc", "qemu", "IMAGE"},
             "boot-floppy-run: QEMU did not finish within 0.2 s; COM1 showed nothing\n"}));
// clang-format on

}  // namespace
