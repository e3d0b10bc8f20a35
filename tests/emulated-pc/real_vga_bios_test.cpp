// VRES.COM on emulated PCs whose video BIOS is real ROM code: QEMU with
// SeaBIOS's VGA BIOS, and Bochs with the LGPL VGA BIOS. Both record a
// selection in byte 0x89 and then display 400 lines at every mode set, so
// VRES must report 400 and fail the selections of 200 and 350. There is no
// DOS: a boot floppy of the tests' own (tests/dos-aids/boot_runner.S) runs
// the programs, also in its hostile mode, where a video BIOS that changes
// every register it may must change nothing of what VRES reports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/emulated-pc/program_runs.h"

namespace {

enum class Runner { plain, hostile };

std::vector<CaseResult> run_on_boot_floppy(const std::string& pc, Runner runner,
                                           const std::vector<DosCase>& cases)
{
    return case_results(run_on_boot_floppy(pc, program_steps(cases), runner == Runner::hostile),
                        cases);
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
                         [](const testing::TestParamInfo<std::string>& pc) {
                             return pc.param == "qemu" ? std::string("QemuSeaBios")
                                                       : std::string("BochsLgplVgaBios");
                         });

}  // namespace
