// Each simulated BIOS kind against the emulated PC that it models: the same
// sequence of programs, VRES runs and PROBE readings at power-on and after
// each selection and mode set, on the emulated PC and on the simulated PC
// (VRES's core and PROBE's report, compiled for the host, against the
// simulator). VRES's output and status must match byte for byte, and
// PROBE's line field by field: service 0x1A's answer, service 0x12/0x10's BX
// and CL, the Miscellaneous Output register, bytes 0x49, 0x4A, 0x63, 0x87 and
// 0x89, the CRT controller of a VGA, and the count that the adapter
// displays. A value of the simulator that no report shows is caught too.
//
// The kinds that no emulator offers are proven on the host alone: ega-200
// (an enhanced display in its 200-line mode, switch settings 0x8) and the
// pairings of an EGA beside an MDA or a CGA. The emulators' Tandy and PCjr
// are not compared with the CGA kind: their BIOS records mode 1 as mode 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/run.h"
#include "tests/dos-aids/probe/probe_report.h"
#include "platform/host/simulated_pc.h"
#include "tests/support/captured_output.h"
#include "tests/emulated-pc/emulated_pcs.h"

namespace {

// How the count that the adapter displays is read from PROBE's line. The
// emulators let a program read back the CRT controller of every adapter,
// which a real EGA, CGA or MDA does not.
enum class CountReading {
    display_end,     // an EGA's or a VGA's CRT controller: the probe's lines
    character_rows,  // a 6845's (CGA, MDA, Hercules): rows times lines a row
    // DOSBox-X's MCGA shows a 6845's 25 rows of 8 lines, which the MCGA scans
    // twice, and no register says so: its 400 lines are not read.
    not_read,
};

// What the comparison on a PC of pc-table takes from its simulated kind, and
// where the emulator deliberately differs from the simulator.
struct SimulatedModel {
    BiosKind kind;
    CountReading count;
    // BIOS data area bytes that the emulator leaves at power-on otherwise
    // than the simulator: set on the simulated PC before the sequence.
    std::vector<std::pair<std::uint16_t, std::uint8_t>> power_on_bytes;
    // PROBE fields that the simulator deliberately does not model on this PC.
    std::vector<std::string> excluded;
    bool mode_7;  // the adapter has mode 7 and the sequence sets it
};

SimulatedModel simulated_model(const Pc& pc)
{
    SimulatedModel model{BiosKind::honours_selection, CountReading::display_end, {}, {}, true};
    EXPECT_TRUE(bios_kind_named(pc.kind.c_str(), model.kind)) << pc.kind;
    const bool dosbox_x = pc.emulator == Emulator::dosbox_x;
    switch (model.kind) {
    case BiosKind::cga:
    case BiosKind::mda:
        model.count = CountReading::character_rows;
        // DOSBox-X leaves bytes 0x87 and 0x89 at 0x00 where no EGA or VGA
        // BIOS keeps them; DOSBox leaves 0x60 and 0x51, as the simulator
        // powers on.
        if (dosbox_x) {
            model.power_on_bytes = {{bios_data::ega_control, 0x00},
                                    {bios_data::display_flags, 0x00}};
        }
        break;
    case BiosKind::mcga:
        model.count = CountReading::not_read;
        if (dosbox_x) model.power_on_bytes = {{bios_data::display_flags, 0x00}};
        break;
    case BiosKind::ega:
        // An EGA on a colour display has no mode 7; DOSBox and DOSBox-X set
        // it on their EGA anyway, and call the display monochrome: the
        // sequence leaves it out there.
        model.mode_7 = false;
        break;
    case BiosKind::honours_selection:
        // DOSBox-X's select service also rewrites the switch settings (0x7
        // after 200 lines, 0x9 after 350 or 400); DOSBox's keeps 0x9, as the
        // simulator does. VRES reads them only where service 0x1A does not
        // answer. DOSBox-X's VGA sets mode 7 with the selected count (200 as
        // 175: 350 lines scanned twice), where DOSBox's keeps its 400 lines:
        // the simulator models DOSBox's, and the sequence leaves mode 7 out
        // on DOSBox-X.
        if (dosbox_x) {
            model.excluded = {"ega-switches"};
            model.mode_7 = false;
        }
        break;
    default: break;
    }
    return model;
}

std::vector<const Pc*> compared_pcs()
{
    std::vector<const Pc*> pcs;
    for (const Pc& pc : emulated_pcs()) {
        if (!pc.kind.empty()) pcs.push_back(&pc);
    }
    return pcs;
}

const BiosKind host_only_kinds[] = {BiosKind::ega_200, BiosKind::mda_with_ega,
                                    BiosKind::ega_with_mda, BiosKind::cga_with_ega_mono,
                                    BiosKind::ega_mono_with_cga};

// A simulated PC models the CRT controller only where the adapter's can be
// read back: a VGA's.
bool registers_modelled(BiosKind kind)
{
    return kind == BiosKind::honours_selection || kind == BiosKind::ignores_selection;
}

const std::vector<std::string> register_fields = {"lines", "vertical-display-end",
                                                  "maximum-scan-line", "vertical-displayed"};

}  // namespace

// PROBE at power-on, then after each selection and mode set; a VGA that
// honours the selection is left at 400, where the tables after it begin.
std::vector<ProgramStep> simulated_sequence(const Pc& pc)
{
    std::vector<ProgramStep> steps = {
        {"PROBE", ""},    {"VRES", " 200"}, {"PROBE", ""},   {"VRES", " 350"}, {"PROBE", ""},
        {"VRES", " 400"}, {"PROBE", ""},    {"PROBE", " 1"}, {"VRES", " 200"}, {"PROBE", ""},
    };
    if (simulated_model(pc).mode_7) steps.push_back({"PROBE", " 7"});
    steps.push_back({"VRES", ""});
    steps.push_back({"PROBE", " 3"});
    steps.push_back({"VRES", ""});
    steps.push_back({"VRES", " 400"});
    return steps;
}

namespace {

struct SimulatedRun {
    ProgramRun run;
    ScanLineCount displayed;  // what the adapter displays after the run
};

// The sequence on the simulated PC, its output with DOS's line ends.
std::vector<SimulatedRun> run_on_simulated_pc(const SimulatedModel& model,
                                              const std::vector<ProgramStep>& steps)
{
    power_on(model.kind);
    for (const auto& [offset, value] : model.power_on_bytes) simulated_pc().bios_data[offset] = value;
    std::vector<SimulatedRun> runs;
    for (const ProgramStep& step : steps) {
        const std::string argument = step.tail.empty() ? "" : step.tail.substr(1);
        captured_output().clear();
        int status = 0;
        if (step.program == "VRES") {
            const char* argv[] = {"VRES", argument.c_str(), nullptr};
            status = run_vres(argument.empty() ? 1 : 2, argv);
        } else {
            run_probe(argument.c_str());
        }
        std::string output;
        for (const char c : captured_output())
            output += c == '\n' ? std::string("\r\n") : std::string(1, c);
        runs.push_back(
            {{step.program + ".COM" + step.tail, output, status}, simulated_pc().displayed_lines});
    }
    return runs;
}

// PROBE's line as its names and values.
std::map<std::string, std::string> probe_fields(const std::string& line)
{
    std::map<std::string, std::string> fields;
    std::istringstream in(line);
    for (std::string name, value; in >> name >> value;) fields[name] = value;
    return fields;
}

int field_number(const std::map<std::string, std::string>& fields, const std::string& name)
{
    const auto it = fields.find(name);
    return it == fields.end() ? -1 : static_cast<int>(std::stoul(it->second, nullptr, 0));
}

// The count that the emulated adapter displays, from its registers.
int emulated_count(CountReading reading, const std::map<std::string, std::string>& fields)
{
    if (reading == CountReading::display_end) return field_number(fields, "lines");
    return field_number(fields, "vertical-displayed") *
           ((field_number(fields, "maximum-scan-line") & 0x1F) + 1);
}

class SimulatedAgainstEmulated : public testing::TestWithParam<const Pc*> {};

TEST_P(SimulatedAgainstEmulated, MatchesItsEmulatedPc)
{
    const Pc& pc = *GetParam();
    const SimulatedModel model = simulated_model(pc);
    const std::vector<ProgramStep> steps = simulated_sequence(pc);
    const std::vector<ProgramRun> emulated = table_runs(pc, Table::simulated_sequence);
    const std::vector<SimulatedRun> simulated = run_on_simulated_pc(model, steps);
    ASSERT_EQ(emulated.size(), steps.size());

    std::vector<std::string> excluded = model.excluded;
    if (!registers_modelled(model.kind)) {
        excluded.insert(excluded.end(), register_fields.begin(), register_fields.end());
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i) + ": " + steps[i].program + steps[i].tail);
        EXPECT_EQ(emulated[i].title, simulated[i].run.title);
        EXPECT_EQ(emulated[i].status, simulated[i].run.status);
        if (steps[i].program == "VRES") {
            EXPECT_EQ(emulated[i].output, simulated[i].run.output);
            continue;
        }
        const auto emulated_fields = probe_fields(emulated[i].output);
        const auto simulated_fields = probe_fields(simulated[i].run.output);
        ASSERT_FALSE(emulated_fields.empty()) << emulated[i].output;
        std::map<std::string, std::string> names = emulated_fields;
        names.insert(simulated_fields.begin(), simulated_fields.end());
        for (const auto& [name, value] : names) {
            if (std::find(excluded.begin(), excluded.end(), name) != excluded.end()) continue;
            const auto emulated_value = emulated_fields.find(name);
            const auto simulated_value = simulated_fields.find(name);
            EXPECT_EQ(
                emulated_value == emulated_fields.end() ? "(none)" : emulated_value->second,
                simulated_value == simulated_fields.end() ? "(none)" : simulated_value->second)
                << name << "\n  emulated:  " << emulated[i].output
                << "  simulated: " << simulated[i].run.output;
        }
        if (model.count != CountReading::not_read) {
            EXPECT_EQ(emulated_count(model.count, emulated_fields), simulated[i].displayed)
                << "the count displayed\n  emulated: " << emulated[i].output;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SimulatedAgainstEmulated, testing::ValuesIn(compared_pcs()),
                         [](const testing::TestParamInfo<const Pc*>& pc) {
                             return pc.param->name;
                         });

TEST(SimulatedKinds, EachIsComparedWithAnEmulatedPcOrProvenOnTheHostAlone)
{
    for (const BiosKind kind : bios_kinds()) {
        SCOPED_TRACE(bios_kind_name(kind));
        const std::vector<const Pc*> pcs = compared_pcs();
        const bool emulated = std::any_of(pcs.begin(), pcs.end(), [kind](const Pc* pc) {
            return pc->kind == bios_kind_name(kind);
        });
        const bool host_only = std::find(std::begin(host_only_kinds), std::end(host_only_kinds),
                                         kind) != std::end(host_only_kinds);
        EXPECT_NE(emulated, host_only);
    }
}

}  // namespace
