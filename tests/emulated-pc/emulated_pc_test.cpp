// VRES.COM on emulated PCs: DOSBox (Debian's) with its own video BIOS, as a
// VGA and as each adapter before it, started headless with one batch file
// that runs a whole table of cases in order, each run with its output and
// its exit status (caught with IF ERRORLEVEL) redirected to a file. PROBE.COM reads
// the VGA's CRT controller after the cases that should have changed what the
// adapter displays. The same tables behind a hostile video BIOS are in
// tests/emulated-pc/hostile_bios_test.cpp.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/emulated-pc/program_runs.h"

namespace {

// The emulator started once for the whole table, on the given machine type,
// each case's VRES run by the given command.
std::vector<CaseResult> run_cases(const std::string& machine, const std::vector<DosCase>& cases,
                                  const std::string& command = plain_vres,
                                  std::vector<std::string>* drive_c = nullptr)
{
    return case_results(run_on_dosbox(machine, program_steps(cases, command), drive_c), cases);
}

// 125 characters of argument after the separating space: the longest tail
// that a command line leaves.
const std::string longest_argument = std::string(122, '0') + "350";

TEST(EmulatedVga, SelectsReportsAndKeepsTheCountFromRunToRun)
{
    // In order: each case starts from what the cases before it left.
    const std::vector<DosCase> cases = {
        {"", 0, report(400), 400},  // the VGA starts at 400
        {" 200", 0, report(200), 200},
        {"", 0, report(200), 200},  // the count stays with the BIOS
        {" 350", 0, report(350), 350},
        {" 300", 1, error_output, 350},  // rejected: nothing changes
        {"", 0, report(350), 0},
        {" 400", 0, report(400), 400},
        {" \" 200\"", 0, report(200), 200},  // a quoted leading space
        {" \"\"", 1, error_output, 200},     // one empty argument
        {" 65936", 1, error_output, 200},
        {" 350 400", 0, report(200), 200},  // two arguments: report only
        {" " + longest_argument, 0, report(350), 350},
    };
    ASSERT_EQ(cases.back().tail.size(), 126u);
    std::vector<std::string> drive_c;
    expect_cases(run_cases("svga_s3", cases, plain_vres, &drive_c), cases);
    // Drive C: holds the programs and what the batch wrote, nothing of the
    // emulator's own.
    EXPECT_FALSE(drive_c.empty());
    for (const std::string& name : drive_c) {
        const bool program = name == "VRES.COM" || name == "PROBE.COM";
        const bool written = name.size() > 4 && name.substr(name.size() - 4) == ".TXT";
        EXPECT_TRUE(program || written) << name;
    }
}

// Every adapter before the VGA displays one count in text modes, whatever
// DOSBox's byte 0x89 says (400, on every machine type).
class EmulatedAdapter : public testing::TestWithParam<FixedCountPc> {};

TEST_P(EmulatedAdapter, ReportsWhatItDisplaysAndFailsTheCountsItCannotShow)
{
    const std::vector<DosCase> cases = fixed_count_cases(GetParam().lines);
    expect_cases(run_cases(GetParam().machine, cases), cases);
}

INSTANTIATE_TEST_SUITE_P(MachineTypes, EmulatedAdapter,
                         testing::Values(FixedCountPc{"cga", 200}, FixedCountPc{"tandy", 200},
                                         FixedCountPc{"pcjr", 200}, FixedCountPc{"hercules", 350},
                                         FixedCountPc{"ega", 350}),
                         machine_name);

}  // namespace
