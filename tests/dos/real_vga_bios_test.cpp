// VRES.COM on emulated PCs whose video BIOS is real ROM code: QEMU with
// SeaBIOS's VGA BIOS, and Bochs with the LGPL VGA BIOS. Both record a
// selection in byte 0x89 and then display 400 lines at every mode set, so
// VRES must report 400 and fail the selections of 200 and 350. There is no
// DOS: a boot floppy of the tests' own (tests/pc/) runs the programs, also in
// its hostile mode, where a video BIOS that changes every register it may
// must change nothing of what VRES reports.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/dos/emulated_runs.h"

namespace fs = std::filesystem;

namespace {

enum class Runner { plain, hostile };

std::vector<CaseResult> run_on_boot_floppy(const std::string& pc, Runner runner,
                                           const std::vector<DosCase>& cases)
{
    const TestFolder folder("boot-floppy-" + pc);
    const fs::path image = folder.path / "floppy.img";
    const std::string vres = "'" DOS_PROGRAM_DIR "/VRES.COM' ";
    const std::string probe = "'" DOS_PROGRAM_DIR "/PROBE.COM' '' ";
    std::string programs;
    for (const DosCase& c : cases) {
        programs += vres + "'" + c.tail + "' ";
        if (c.probed_lines != 0) programs += probe;
    }
    const fs::path made = folder.path / "make-boot-floppy.log";
    const int make_status =
        run_command("'" SOURCE_DIR "/tests/pc/make-boot-floppy' " +
                        std::string(runner == Runner::hostile ? "--hostile " : "") +
                        "'" DOS_PROGRAM_DIR "/BOOTRUN.BIN' '" + image.string() + "' " + programs,
                    made);
    EXPECT_EQ(make_status, 0) << read_file(made);

    const fs::path serial = folder.path / "com1.txt";
    const int status = run_command(
        "'" SOURCE_DIR "/tools/boot-floppy-run' --pc " + pc + " '" + image.string() + "'", serial);
    const std::string text = read_file(serial);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("=== end\r\n"), std::string::npos) << text;
    return case_results(marked_runs(text), cases);
}

const std::vector<DosCase> ignored_selection_cases = {
    {"", 0, report(400), 400},     {" 200", 3, report(400), 400},  {" 350", 3, report(400), 400},
    {" 400", 0, report(400), 400}, {" 300", 1, error_output, 400},
};

class RealVgaBios : public testing::TestWithParam<std::string> {};

TEST_P(RealVgaBios, ReportsWhatTheAdapterDisplaysAndFailsTheIgnoredSelections)
{
    expect_cases(run_on_boot_floppy(GetParam(), Runner::plain, ignored_selection_cases),
                 ignored_selection_cases);
}

// FS, GS, DS and ES on a decoy segment, BP, SI, DI and the upper halves of
// the 32-bit registers trashed, the direction flag set after every INT 10h;
// each program started with interrupts held and garbage in ESP's upper half.
TEST_P(RealVgaBios, ReportsTheSameBehindAVideoBiosThatChangesRegisters)
{
    expect_cases(run_on_boot_floppy(GetParam(), Runner::hostile, ignored_selection_cases),
                 ignored_selection_cases);
}

INSTANTIATE_TEST_SUITE_P(Emulators, RealVgaBios, testing::Values("qemu", "bochs"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param == "qemu" ? std::string("QemuSeaBios")
                                                         : std::string("BochsLgplVgaBios");
                         });

}  // namespace
