#pragma once

// The emulated PCs of the tests, one a row of tests/emulated-pc/pc-table, the
// tables of cases that run on each, and the starts that run them: each
// emulator start runs every table of its PC in order, one batch (one boot
// floppy) for all, since a start costs far more than the runs in it. A start
// is a test of its own (EmulatedPcStart), which keeps what the PC printed in
// WORK_DIR/starts/START.txt; the test of each table (EmulatedPc, and
// SimulatedAgainstEmulated) reads its runs from there. ctest runs each start
// before the tests of its tables (a fixture, set by start-fixtures.cmake from
// the names: a table's test PC_TABLE needs the start PC_TABLE where there is
// one, else the start PC).
//
// Within a start each table begins where the one before it left the PC: the
// simulated sequence, which compares the PC's state at power-on, goes first;
// every table on a VGA that honours the selection ends at 400, the count
// it powers on with. The boot floppy's hostile mode holds for all its
// programs: on QEMU and Bochs the tables behind the hostile video BIOS have
// a start of their own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/emulated-pc/program_runs.h"

enum class Emulator { dosbox, dosbox_x, qemu, bochs };

// A table of cases, as it is named in the tests' names.
enum class Table {
    simulated_sequence,   // the same programs on the simulated PC of its kind
    plain,                // VRES itself
    refused_before_386,   // on a processor before the 80386
    behind_hostile_bios,  // HOSTILE.COM, or the boot floppy's hostile mode
    ega_mono_beside,      // HOSTILE /M: a monochrome EGA beside a colour adapter
    ega_colour_beside,    // HOSTILE /C: a colour EGA beside a monochrome adapter
};

inline std::string table_name(Table table)
{
    switch (table) {
    case Table::simulated_sequence: return "SimulatedSequence";
    case Table::plain: return "Plain";
    case Table::refused_before_386: return "RefusedBefore386";
    case Table::behind_hostile_bios: return "BehindHostileBios";
    case Table::ega_mono_beside: return "EgaMonoBeside";
    case Table::ega_colour_beside: return "EgaColourBeside";
    }
    return "";
}

// An emulated PC: emulator, machine type and processor.
struct Pc {
    std::string name;  // in the tests' names: DosboxXCga, DosboxXVgaCputype8086
    Emulator emulator;
    std::string machine;    // the emulator's machine type (pc-table)
    std::string processor;  // DOSBox-X's cputype; "" for the emulator's own
    int displays;           // the count its adapter displays; 0: the one selected
    std::string kind;       // the simulated BIOS kind compared with it; "" none
    std::vector<Table> tables;  // in the order they run

    // A VGA's CRT controller says what it displays: PROBE.COM reads it after
    // each case.
    bool vga() const { return kind == "honours-selection" || kind == "ignores-selection"; }
    bool boots_from_floppy() const
    {
        return emulator == Emulator::qemu || emulator == Emulator::bochs;
    }
};

inline void PrintTo(const Pc& pc, std::ostream* os) { *os << pc.name; }

namespace emulated_pcs_detail {

inline std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; std::getline(in, word, separator);) words.push_back(word);
    return words;
}

// A fault in pc-table ends the test program at its start, before any test.
[[noreturn]] inline void bad_table(const std::string& line, const std::string& why)
{
    throw std::runtime_error("tests/emulated-pc/pc-table: " + why + ": " + line);
}

inline std::vector<Pc> read_pc_table()
{
    const std::map<std::string, Emulator> emulators = {{"dosbox", Emulator::dosbox},
                                                       {"dosbox-x", Emulator::dosbox_x},
                                                       {"qemu", Emulator::qemu},
                                                       {"bochs", Emulator::bochs}};
    const std::map<std::string, Table> more_runs = {
        {"hostile", Table::behind_hostile_bios},
        {"ega-mono-beside", Table::ega_mono_beside},
        {"ega-colour-beside", Table::ega_colour_beside}};
    std::ifstream in(SOURCE_DIR "/tests/emulated-pc/pc-table");
    if (!in) bad_table("", "cannot be read");
    std::vector<Pc> pcs;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.starts_with("#")) continue;
        std::istringstream fields(line);
        std::string emulator, machine, displays, name, processors, kind, more;
        if (!(fields >> emulator >> machine >> displays >> name >> processors >> kind >> more)) {
            bad_table(line, "a row has seven columns");
        }
        if (!emulators.contains(emulator)) bad_table(line, "no emulator " + emulator);
        // Letters and digits alone: "_" parts a PC's name from a table's in
        // the tests' names, which start-fixtures.cmake reads.
        if (name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                   "0123456789") != std::string::npos) {
            bad_table(line, "a name of letters and digits alone");
        }
        Pc pc{name, emulators.at(emulator), machine, "", 0, kind == "-" ? "" : kind, {}};
        if (displays != "selected") {
            pc.displays = std::atoi(displays.c_str());
            if (pc.displays != 200 && pc.displays != 350 && pc.displays != 400) {
                bad_table(line, "no count " + displays);
            }
        }
        if (!pc.kind.empty()) pc.tables.push_back(Table::simulated_sequence);
        pc.tables.push_back(Table::plain);
        if (more != "-") {
            for (const std::string& run : split(more, ',')) {
                if (!more_runs.contains(run)) bad_table(line, "no run " + run);
                pc.tables.push_back(more_runs.at(run));
            }
        }
        if (processors == "-") {
            pcs.push_back(pc);
            continue;
        }
        const std::vector<std::string> cpus = split(processors, ',');
        for (std::size_t i = 0; i < cpus.size(); ++i) {
            Pc on = pc;
            on.processor = cpus[i];
            if (i != 0) on.name += "Cputype" + cpus[i];
            if (cpus[i] == "8086" || cpus[i] == "286") {
                on.kind = "";
                on.tables = {Table::refused_before_386};
            }
            pcs.push_back(on);
        }
    }
    return pcs;
}

}  // namespace emulated_pcs_detail

// The PCs of pc-table, read once.
inline const std::vector<Pc>& emulated_pcs()
{
    static const std::vector<Pc> pcs = emulated_pcs_detail::read_pc_table();
    return pcs;
}

// One emulator start: its tables, all on one PC, in order.
struct Start {
    std::string name;  // the PC's name, or PC_TABLE for a start of one table
    const Pc* pc;
    bool hostile_mode;  // the boot floppy's
    std::vector<Table> tables;
};

inline void PrintTo(const Start& start, std::ostream* os) { *os << start.name; }

inline const std::vector<Start>& starts()
{
    static const std::vector<Start> all = [] {
        std::vector<Start> made;
        for (const Pc& pc : emulated_pcs()) {
            Start start{pc.name, &pc, false, {}};
            for (const Table table : pc.tables) {
                if (pc.boots_from_floppy() && table == Table::behind_hostile_bios) {
                    made.push_back({pc.name + "_" + table_name(table), &pc, true, {table}});
                } else {
                    start.tables.push_back(table);
                }
            }
            made.push_back(start);
        }
        return made;
    }();
    return all;
}

inline const Start& start_of(const Pc& pc, Table table)
{
    for (const Start& start : starts()) {
        if (start.pc != &pc) continue;
        for (const Table t : start.tables) {
            if (t == table) return start;
        }
    }
    throw std::logic_error("no start runs " + table_name(table) + " on " + pc.name);
}

// VRES on a VGA whose BIOS honours the selection, in order: each case starts
// from what the cases before it left, and the last leaves 400.
inline std::vector<DosCase> run_to_run_selection_cases()
{
    // 125 characters of argument after the separating space: the longest
    // tail that a command line leaves.
    const std::string longest_argument = std::string(122, '0') + "350";
    return {
        {"", 0, report(400), 400},  // the VGA at 400, as at power-on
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
        {" 400", 0, report(400), 400},
    };
}

// The fixed-count runs and a rejected argument, with PROBE.COM after each
// on a VGA.
inline std::vector<DosCase> one_count_cases(const Pc& pc)
{
    std::vector<DosCase> cases = fixed_count_cases(pc.displays);
    cases.push_back({" 300", 1, error_output, 0});
    if (pc.vga()) {
        for (DosCase& c : cases) c.probed_lines = pc.displays;
    }
    return cases;
}

// The cases of a table on a PC (none for the simulated sequence, which
// compares each run with the simulated PC instead).
inline std::vector<DosCase> table_cases(const Pc& pc, Table table)
{
    switch (table) {
    case Table::simulated_sequence: return {};
    case Table::plain: return pc.displays == 0 ? run_to_run_selection_cases() : one_count_cases(pc);
    case Table::refused_before_386:
        return {{"", 2, not_386_output, 0}, {" 200", 2, not_386_output, 0},
                {" 300", 2, not_386_output, 0}};
    case Table::behind_hostile_bios:
        return pc.displays == 0 ? honoured_selection_cases() : one_count_cases(pc);
    case Table::ega_mono_beside:
    case Table::ega_colour_beside: return one_count_cases(pc);
    }
    return {};
}

// The programs of the simulated sequence on a PC: defined with the
// comparison, in simulated_against_emulated_test.cpp.
std::vector<ProgramStep> simulated_sequence(const Pc& pc);

// The programs that run a table's cases: each case's VRES run, by VRES
// itself or by HOSTILE.COM with the table's switch, then PROBE where the
// case probes the adapter (case_results reads their runs back).
inline std::vector<ProgramStep> table_steps(const Pc& pc, Table table)
{
    if (table == Table::simulated_sequence) return simulated_sequence(pc);
    const bool hostile_com = !pc.boots_from_floppy() && (table == Table::behind_hostile_bios ||
                                                         table == Table::ega_mono_beside ||
                                                         table == Table::ega_colour_beside);
    const std::string program = hostile_com ? "HOSTILE" : "VRES";
    const std::string switches = table == Table::ega_mono_beside     ? " /M"
                                 : table == Table::ega_colour_beside ? " /C"
                                                                     : "";
    std::vector<ProgramStep> steps;
    for (const DosCase& c : table_cases(pc, table)) {
        steps.push_back({program, switches + c.tail});
        if (c.probed_lines != 0) steps.push_back({"PROBE", ""});
    }
    return steps;
}

inline std::vector<ProgramStep> start_steps(const Start& start)
{
    std::vector<ProgramStep> steps;
    for (const Table table : start.tables) {
        const std::vector<ProgramStep> more = table_steps(*start.pc, table);
        steps.insert(steps.end(), more.begin(), more.end());
    }
    return steps;
}

// Where a start keeps what its PC printed, the marked runs.
inline std::filesystem::path start_runs_file(const Start& start)
{
    return std::filesystem::path(WORK_DIR) / "starts" / (start.name + ".txt");
}

// The emulator started once for the start's steps; returns the marked runs'
// text.
inline std::string run_start(const Start& start, const std::vector<ProgramStep>& steps)
{
    const Pc& pc = *start.pc;
    switch (pc.emulator) {
    case Emulator::dosbox: return run_on_dosbox(pc.machine, steps);
    case Emulator::dosbox_x: return run_on_dosbox_x(pc.machine, pc.processor, steps);
    case Emulator::qemu: return run_on_boot_floppy("qemu", steps, start.hostile_mode);
    case Emulator::bochs: return run_on_boot_floppy("bochs", steps, start.hostile_mode);
    }
    return "";
}

// The runs of a table, from its start's file: each titled as its step.
inline std::vector<ProgramRun> table_runs(const Pc& pc, Table table)
{
    const Start& start = start_of(pc, table);
    const std::filesystem::path file = start_runs_file(start);
    if (!std::filesystem::exists(file)) {
        ADD_FAILURE() << "no runs of the start " << start.name << " in " << file
                      << ": its test EmulatedPcStart runs first under ctest";
        return {};
    }
    const std::vector<ProgramRun> runs = marked_runs(read_file(file));
    std::size_t first = 0;
    for (const Table t : start.tables) {
        if (t == table) break;
        first += table_steps(pc, t).size();
    }
    const std::vector<ProgramStep> steps = table_steps(pc, table);
    std::vector<ProgramRun> mine;
    for (std::size_t i = 0; i < steps.size() && first + i < runs.size(); ++i) {
        const ProgramRun& run = runs[first + i];
        EXPECT_EQ(run.title, steps[i].program + ".COM" + steps[i].tail) << "run " << first + i;
        mine.push_back(run);
    }
    EXPECT_EQ(mine.size(), steps.size()) << "the start " << start.name << " ended early";
    return mine;
}
