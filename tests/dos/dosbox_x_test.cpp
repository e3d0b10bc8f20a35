// VRES.COM on DOSBox-X, with DOSBox-X's own video BIOS, through the npm
// package emulators (tools/dosbox-x-batch): the selection honoured by its VGA
// on an 80386, the refusal on an 8086 and an 80286, which DOSBox-X models,
// and the adapters before the VGA. One emulator start for each PC, with the
// whole table in one batch. The same tables run again behind HOSTILE.COM, as
// on DOSBox (tests/dos/emulated_pc_test.cpp).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/dos/emulated_runs.h"

namespace fs = std::filesystem;

namespace {

// Each program run is marked as tools/dosbox-x-batch's console shows it.
std::string marked_run(const std::string& command, const std::string& tail,
                       const std::string& label)
{
    std::string batch = "ECHO === run " + command + tail + "\r\n" + command + tail + "\r\n";
    for (const char level : {'3', '2', '1'}) {
        batch += std::string("IF ERRORLEVEL ") + level + " GOTO S" + level + label + "\r\n";
    }
    batch += "ECHO === status 0\r\nGOTO E" + label + "\r\n";
    for (const char level : {'3', '2', '1'}) {
        batch += std::string(":S") + level + label + "\r\nECHO === status " + level + "\r\nGOTO E" +
                 label + "\r\n";
    }
    return batch + ":E" + label + "\r\n";
}

std::vector<CaseResult> run_on_dosbox_x(const std::string& machine, const std::string& cpu,
                                        const std::vector<DosCase>& cases,
                                        const std::string& command = plain_vres)
{
    const TestFolder folder("dosbox-x-" + machine + "-" + cpu);
    const fs::path dir = folder.path / "c";
    fs::create_directories(dir);
    std::vector<std::string> programs = {"VRES.COM", "PROBE.COM"};
    if (needs_hostile_aid(command)) programs.push_back("HOSTILE.COM");
    for (const std::string& program : programs) {
        fs::copy_file(fs::path(DOS_PROGRAM_DIR) / program, dir / program);
    }
    std::string batch = "@ECHO OFF\r\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        batch += marked_run(command, cases[i].tail, "V" + std::to_string(i));
        if (cases[i].probed_lines != 0) batch += marked_run("PROBE", "", "P" + std::to_string(i));
    }
    write_file(dir / "RUN.BAT", batch);

    const fs::path console = folder.path / "console.txt";
    const int status = run_command("'" SOURCE_DIR "/tools/dosbox-x-batch' --machine " + machine +
                                       " --cpu " + cpu + " '" + dir.string() + "' RUN.BAT",
                                   console);
    const std::string text = read_file(console);
    EXPECT_EQ(status, 0) << text;
    return case_results(marked_runs(text), cases);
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
                         [](const testing::TestParamInfo<std::string>& info) {
                             return "cputype_" + info.param;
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

// Behind a video BIOS that changes what a video BIOS may change.
class EmulatedDosboxXBehindHostileBios : public testing::TestWithParam<FixedCountPc> {};

TEST_P(EmulatedDosboxXBehindHostileBios, ReportsAsWithoutIt)
{
    const std::vector<DosCase> cases = fixed_count_cases(GetParam().lines);
    expect_cases(run_on_dosbox_x(GetParam().machine, "386", cases, behind_hostile_bios), cases);
}

INSTANTIATE_TEST_SUITE_P(MachineTypes, EmulatedDosboxXBehindHostileBios,
                         testing::ValuesIn(mode_decided_pcs), machine_name);

TEST(EmulatedDosboxXVgaBehindHostileBios, SelectsAndReportsAsWithoutIt)
{
    const std::vector<DosCase> cases = honoured_selection_cases();
    expect_cases(run_on_dosbox_x("svga_s3", "386", cases, behind_hostile_bios), cases);
}

// An EGA beside the active CGA or Hercules card: the active adapter's count.
class EmulatedDosboxXEgaBesideActiveAdapter : public testing::TestWithParam<EgaBesidePc> {};

TEST_P(EmulatedDosboxXEgaBesideActiveAdapter, ReportsTheActiveAdaptersCount)
{
    const std::vector<DosCase> cases = fixed_count_cases(GetParam().lines);
    const std::string command = behind_hostile_bios + " " + GetParam().ega_display_switch;
    expect_cases(run_on_dosbox_x(GetParam().machine, "386", cases, command), cases);
}

INSTANTIATE_TEST_SUITE_P(MachineTypes, EmulatedDosboxXEgaBesideActiveAdapter,
                         testing::ValuesIn(ega_beside_pcs), active_machine_name);
