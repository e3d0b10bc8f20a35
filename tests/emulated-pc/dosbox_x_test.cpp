// VRES.COM on DOSBox-X, with DOSBox-X's own video BIOS, through the npm
// package emulators (tools/dosbox-x-batch): the selection honoured by its VGA
// on an 80386, the refusal on an 8086 and an 80286, which DOSBox-X models,
// and the adapters before the VGA. One emulator start for each PC, with the
// whole table in one batch. The same tables behind a hostile video BIOS are
// in tests/emulated-pc/hostile_bios_test.cpp.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/emulated-pc/program_runs.h"

namespace {

std::vector<CaseResult> run_on_dosbox_x(const std::string& machine, const std::string& cpu,
                                        const std::vector<DosCase>& cases,
                                        const std::string& command = plain_vres)
{
    return case_results(run_on_dosbox_x(machine, cpu, program_steps(cases, command)), cases);
}

TEST(EmulatedDosboxX, HonoursTheSelectionOnAnEightyThreeEightySix)
{
    const std::vector<DosCase> cases = {
        {"", 0, report(400), 400},     {" 200", 0, report(200), 200},
        {"", 0, report(200), 200},     {" 350", 0, report(350), 350},
        {" 400", 0, report(400), 400}, {" 300", 1, error_output, 400},
    };
    expect_cases(run_on_dosbox_x("svga_s3", "386", cases), cases);
}

class EmulatedDosboxXBefore386 : public testing::TestWithParam<std::string> {};

TEST_P(EmulatedDosboxXBefore386, RefusesToRunAndTouchesNothing)
{
    const std::vector<DosCase> cases = {
        {"", 2, not_386_output, 0},
        {" 200", 2, not_386_output, 0},
        {" 300", 2, not_386_output, 0},
    };
    expect_cases(run_on_dosbox_x("svga_s3", GetParam(), cases), cases);
}

INSTANTIATE_TEST_SUITE_P(Processors, EmulatedDosboxXBefore386, testing::Values("8086", "286"),
                         [](const testing::TestParamInfo<std::string>& cpu) {
                             return "cputype_" + cpu.param;
                         });

// DOSBox-X leaves byte 0x89 at 0x00 (350) on these machine types: the
// adapter's own answer wins.
class EmulatedDosboxXAdapter : public testing::TestWithParam<FixedCountPc> {};

TEST_P(EmulatedDosboxXAdapter, ReportsWhatItDisplaysAndFailsTheCountsItCannotShow)
{
    const std::vector<DosCase> cases = fixed_count_cases(GetParam().lines);
    expect_cases(run_on_dosbox_x(GetParam().machine, "386", cases), cases);
}

INSTANTIATE_TEST_SUITE_P(MachineTypes, EmulatedDosboxXAdapter,
                         testing::Values(FixedCountPc{"ega", 350}, FixedCountPc{"cga", 200},
                                         FixedCountPc{"hercules", 350}, FixedCountPc{"mda", 350},
                                         FixedCountPc{"mcga", 400}, FixedCountPc{"tandy", 200},
                                         FixedCountPc{"pcjr", 200}),
                         machine_name);

}  // namespace
