// VRES.COM on the emulated PCs of tests/emulated-pc/pc-table: DOSBox
// (Debian's) and DOSBox-X (npm package emulators), each with its own video
// BIOS, as a VGA and as each adapter before it, DOSBox-X also with the
// processors before the 80386 that it models; QEMU with SeaBIOS's VGA BIOS
// and Bochs with the LGPL VGA BIOS, booted from the tests' floppy
// (tests/dos-aids/boot_runner.S) in place of DOS. Each table of cases runs
// as VRES itself and behind a hostile video BIOS: HOSTILE.COM
// (tests/dos-aids/hostile.S) under DOS, the boot floppy's hostile mode on
// QEMU and Bochs, which change after every INT 10h what a video BIOS may
// change (FS, GS, DS, ES, BP, SI, DI, the upper halves of the 32-bit
// registers, the direction flag); the reports and statuses must be those
// without it. With a switch HOSTILE.COM also plays an EGA installed beside
// the active CGA or Hercules card, which answers for itself and marks itself
// inactive in byte 0x87: the active adapter's count wins. PROBE.COM reads a
// VGA's CRT controller after each case.
//
// One emulator start runs every table of a PC (emulated_pcs.h): the test
// EmulatedPcStart starts it, and EmulatedPc checks each table's runs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/emulated-pc/emulated_pcs.h"
#include "tests/support/machine_types.h"

namespace {

class EmulatedPcStart : public testing::TestWithParam<Start> {};

TEST_P(EmulatedPcStart, RunsEveryProgramOfItsTablesInOrder)
{
    const Start& start = GetParam();
    const std::filesystem::path file = start_runs_file(start);
    std::filesystem::create_directories(file.parent_path());
    const std::vector<ProgramStep> steps = start_steps(start);
    const std::string text = run_start(start, steps);
    // Put in place whole: a start cut short (tools/test interrupted in the
    // middle of its emulator run, in this build tree) leaves the last
    // start's runs for its tables as they were.
    const std::filesystem::path part = file.string() + ".part-" + std::to_string(getpid());
    write_file(part, text);
    std::filesystem::rename(part, file);
    const std::vector<ProgramRun> runs = marked_runs(text);
    ASSERT_EQ(runs.size(), steps.size()) << text;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(runs[i].title, steps[i].program + ".COM" + steps[i].tail) << "run " << i;
        EXPECT_NE(runs[i].status, -1) << "run " << i << " has no status";
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, EmulatedPcStart, testing::ValuesIn(starts()),
                         [](const testing::TestParamInfo<Start>& start) {
                             return start.param.name;
                         });

// A table of cases on a PC.
struct PcTable {
    const Pc* pc;
    Table table;
};

void PrintTo(const PcTable& c, std::ostream* os)
{
    *os << c.pc->name << " " << table_name(c.table);
}

std::vector<PcTable> checked_tables()
{
    std::vector<PcTable> all;
    for (const Pc& pc : emulated_pcs()) {
        for (const Table table : pc.tables) {
            if (table != Table::simulated_sequence) all.push_back({&pc, table});
        }
    }
    return all;
}

class EmulatedPc : public testing::TestWithParam<PcTable> {};

TEST_P(EmulatedPc, GivesTheReportsAndStatusesOfItsTable)
{
    const PcTable& c = GetParam();
    const std::vector<DosCase> cases = table_cases(*c.pc, c.table);
    expect_cases(case_results(table_runs(*c.pc, c.table), cases), cases);
}

INSTANTIATE_TEST_SUITE_P(Tables, EmulatedPc, testing::ValuesIn(checked_tables()),
                         [](const testing::TestParamInfo<PcTable>& c) {
                             return c.param.pc->name + "_" + table_name(c.param.table);
                         });

// tools/lib/machines offers on DOSBox and DOSBox-X the machine types and the
// processors that the PCs of pc-table run on, and its default, which a tool
// takes without the setting, and no other: a type that the tools offer and
// no test runs, or a PC of the table that the tools refuse, fails here.
TEST(PcTable, ToolsOfferTheMachineTypesAndProcessorsOfItsPcs)
{
    struct Setting {
        Emulator emulator;
        std::string pc;       // as tools/lib/machines names it
        std::string setting;  // machine or cpu
    };
    for (const Setting& c : {Setting{Emulator::dosbox, "dosbox", "machine"},
                             Setting{Emulator::dosbox_x, "dosbox-x", "machine"},
                             Setting{Emulator::dosbox_x, "dosbox-x", "cpu"}}) {
        SCOPED_TRACE(c.pc + " " + c.setting);
        const std::vector<std::string> words = offered(c.pc, c.setting);
        ASSERT_FALSE(words.empty());
        std::set<std::string> run_on{words.front()};
        for (const Pc& pc : emulated_pcs()) {
            if (pc.emulator != c.emulator) continue;
            const std::string& value = c.setting == "machine" ? pc.machine : pc.processor;
            run_on.insert(value.empty() ? words.front() : value);
        }
        EXPECT_EQ(std::set<std::string>(words.begin(), words.end()), run_on);
    }
}

}  // namespace
