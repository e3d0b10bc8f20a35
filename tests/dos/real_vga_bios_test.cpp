// VRES.COM on emulated PCs whose video BIOS is real ROM code: QEMU with
// SeaBIOS's VGA BIOS, and Bochs with the LGPL VGA BIOS. Both record a
// selection in byte 0x89 and then display 400 lines at every mode set, so
// VRES must report 400 and fail the selections of 200 and 350. There is no
// DOS: a boot floppy of the tests' own (tests/pc/) runs the programs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dos/program_runs.h"

namespace {

std::vector<CaseResult> run_on_boot_floppy(const std::string& pc, const std::vector<DosCase>& cases)
{
    return case_results(run_on_boot_floppy(pc, program_steps(cases)), cases);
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
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param == "qemu" ? std::string("QemuSeaBios")
                                                         : std::string("BochsLgplVgaBios");
                         });

}  // namespace
