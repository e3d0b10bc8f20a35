// VRES.COM behind a hostile video BIOS under DOS, on DOSBox and on DOSBox-X:
// HOSTILE.COM (tests/dos-aids/hostile.S) hooks INT 10h, runs VRES.COM as its child
// and, after every call the BIOS answers, changes FS, GS, DS, ES, BP, SI, DI,
// the upper halves of the 32-bit registers and the direction flag. The
// reports and statuses must be those of the same tables without it: where
// the mode byte decides the report (read through FS), and on the VGA. With a
// switch, HOSTILE.COM also plays an EGA installed beside the active adapter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/emulated-pc/program_runs.h"

namespace {

enum class Emulator { dosbox, dosbox_x };

// One table of cases on a freshly powered-on PC of the emulator, each case's
// VRES run by the given command.
std::vector<CaseResult> run_cases(Emulator emulator, const std::string& machine,
                                  const std::vector<DosCase>& cases, const std::string& command)
{
    const std::vector<ProgramStep> steps = program_steps(cases, command);
    return case_results(emulator == Emulator::dosbox ? run_on_dosbox(machine, steps)
                                                     : run_on_dosbox_x(machine, "386", steps),
                        cases);
}

const char* emulator_name(Emulator emulator)
{
    return emulator == Emulator::dosbox ? "Dosbox" : "DosboxX";
}

// A machine type of either emulator, and what the hostile BIOS plays there.
struct HostilePc {
    Emulator emulator;
    FixedCountPc pc;
    const char* ega_display_switch;  // "": no EGA beside the active adapter
};

void PrintTo(const HostilePc& c, std::ostream* os)
{
    *os << emulator_name(c.emulator) << " " << c.pc.machine << " " << c.ega_display_switch;
}

std::string hostile_pc_name(const testing::TestParamInfo<HostilePc>& info)
{
    std::string machine = info.param.pc.machine;
    machine[0] = static_cast<char>(machine[0] - 'a' + 'A');
    return emulator_name(info.param.emulator) + machine;
}

std::vector<HostilePc> hostile_pcs(const std::vector<FixedCountPc>& pcs)
{
    std::vector<HostilePc> all;
    for (const Emulator emulator : {Emulator::dosbox, Emulator::dosbox_x}) {
        for (const FixedCountPc& pc : pcs) all.push_back({emulator, pc, ""});
    }
    return all;
}

std::vector<HostilePc> ega_beside_hostile_pcs()
{
    std::vector<HostilePc> all;
    for (const Emulator emulator : {Emulator::dosbox, Emulator::dosbox_x}) {
        for (const EgaBesidePc& pc : ega_beside_pcs) {
            all.push_back({emulator, {pc.machine, pc.lines}, pc.ega_display_switch});
        }
    }
    return all;
}

class BehindHostileBios : public testing::TestWithParam<HostilePc> {};

TEST_P(BehindHostileBios, ReportsAsWithoutIt)
{
    const HostilePc& c = GetParam();
    const std::vector<DosCase> cases = fixed_count_cases(c.pc.lines);
    expect_cases(run_cases(c.emulator, c.pc.machine, cases, behind_hostile_bios), cases);
}

INSTANTIATE_TEST_SUITE_P(MachineTypes, BehindHostileBios,
                         testing::ValuesIn(hostile_pcs(mode_decided_pcs)), hostile_pc_name);

std::string emulator_test_name(const testing::TestParamInfo<Emulator>& info)
{
    return emulator_name(info.param);
}

class VgaBehindHostileBios : public testing::TestWithParam<Emulator> {};

TEST_P(VgaBehindHostileBios, SelectsAndReportsAsWithoutIt)
{
    const std::vector<DosCase> cases = honoured_selection_cases();
    expect_cases(run_cases(GetParam(), "svga_s3", cases, behind_hostile_bios), cases);
}

INSTANTIATE_TEST_SUITE_P(Emulators, VgaBehindHostileBios,
                         testing::Values(Emulator::dosbox, Emulator::dosbox_x), emulator_test_name);

// An EGA installed beside the active CGA or Hercules card answers for itself
// and marks itself inactive in byte 0x87: the active adapter's count wins.
class EgaBesideActiveAdapter : public testing::TestWithParam<HostilePc> {};

TEST_P(EgaBesideActiveAdapter, ReportsTheActiveAdaptersCount)
{
    const HostilePc& c = GetParam();
    const std::vector<DosCase> cases = fixed_count_cases(c.pc.lines);
    const std::string command = behind_hostile_bios + " " + c.ega_display_switch;
    expect_cases(run_cases(c.emulator, c.pc.machine, cases, command), cases);
}

INSTANTIATE_TEST_SUITE_P(MachineTypes, EgaBesideActiveAdapter,
                         testing::ValuesIn(ega_beside_hostile_pcs()), hostile_pc_name);

}  // namespace
