// VRES.COM on emulated PCs whose video BIOS is real ROM code: QEMU with
// SeaBIOS's VGA BIOS, and Bochs with the LGPL VGA BIOS. Both record a
// selection in byte 0x89 and then display 400 lines at every mode set, so
// VRES must report 400 and fail the selections of 200 and 350. There is no
// DOS: a boot floppy of the tests' own (tests/pc/) runs the programs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/dos/emulated_runs.h"

namespace fs = std::filesystem;

namespace {

std::vector<CaseResult> run_on_boot_floppy(const std::string& pc, const std::vector<DosCase>& cases)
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
    const int make_status = run_command(
        "'" SOURCE_DIR "/tests/pc/make-boot-floppy' '" DOS_PROGRAM_DIR "/BOOTRUN.BIN' '" +
            image.string() + "' " + programs,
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

class RealVgaBios : public testing::TestWithParam<std::string> {};

TEST_P(RealVgaBios, ReportsWhatTheAdapterDisplaysAndFailsTheIgnoredSelections)
{
    const std::vector<DosCase> cases = {
        {"", 0, report(400), 400},      {" 200", 3, report(400), 400},
        {" 350", 3, report(400), 400},  {" 400", 0, report(400), 400},
        {" 300", 1, error_output, 400},
    };
    expect_cases(run_on_boot_floppy(GetParam(), cases), cases);
}

INSTANTIATE_TEST_SUITE_P(Emulators, RealVgaBios, testing::Values("qemu", "bochs"),
                         [](const testing::TestParamInfo<std::string>& pc) {
                             return pc.param == "qemu" ? std::string("QemuSeaBios")
                                                       : std::string("BochsLgplVgaBios");
                         });

}  // namespace
