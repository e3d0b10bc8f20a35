#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "platform/host/simulated_pc.h"
#include "tests/support/captured_output.h"
#include "tests/support/printable.h"
#include "tests/support/vres_output.h"

namespace {

const std::string error_output = error_text("\n");


struct RunCase {
    std::vector<std::string> arguments;  // after the program name
    int status;
    std::string output;
    std::uint16_t select_ax;  // AX of the select call; 0 when nothing is selected
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << "vres";
    for (const auto& argument : c.arguments) *os << " [" << printable(argument) << "]";
}

int run_with(const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv{"vres"};
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    return run_vres(static_cast<int>(argv.size() - 1), argv.data());
}

class RunFlow : public testing::TestWithParam<RunCase> {
protected:
    void SetUp() override
    {
        power_on(BiosKind::honours_selection);
        captured_output().clear();
    }
};

TEST_P(RunFlow, HasTheExpectedOutputStatusAndCalls)
{
    const RunCase& c = GetParam();
    const int status = run_with(c.arguments);

    EXPECT_EQ(status, c.status);
    EXPECT_EQ(captured_output(), c.output);

    const SimulatedPc& machine = simulated_pc();
    if (c.status == 1) {
        EXPECT_TRUE(machine.calls.empty());
        EXPECT_TRUE(machine.data_reads.empty());
        EXPECT_TRUE(machine.port_accesses.empty());
        return;
    }
    // A selection is the select, the get-mode and the set-mode call, before
    // anything else (Selection checks each call); a report alone calls no
    // service that changes anything.
    if (c.select_ax != 0) {
        ASSERT_GE(machine.calls.size(), 3u);
        EXPECT_EQ(machine.calls[0].in.ax, c.select_ax);
        EXPECT_EQ(low_byte(machine.calls[0].in.bx), 0x30);
        EXPECT_EQ(high_byte(machine.calls[1].in.ax), 0x0F);
        EXPECT_EQ(high_byte(machine.calls[2].in.ax), 0x00);
    }
    for (std::size_t i = c.select_ax != 0 ? 3 : 0; i < machine.calls.size(); ++i) {
        const RegisterBlock& in = machine.calls[i].in;
        EXPECT_NE(high_byte(in.ax), 0x00) << "a mode set";
        EXPECT_FALSE(high_byte(in.ax) == 0x12 && low_byte(in.bx) == 0x30) << "a select";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Arguments, RunFlow,
    testing::Values(
        RunCase{{}, 0, host_report("400"), 0},
        RunCase{{"200"}, 0, host_report("200"), 0x1200},
        RunCase{{"350"}, 0, host_report("350"), 0x1201},
        RunCase{{"400"}, 0, host_report("400"), 0x1202},
        RunCase{{"+350"}, 0, host_report("350"), 0x1201},
        RunCase{{"0350"}, 0, host_report("350"), 0x1201},
        RunCase{{"0000000000000000350"}, 0, host_report("350"), 0x1201},
        RunCase{{" 200"}, 0, host_report("200"), 0x1200},
        RunCase{{"\t\n\v\f\r 200"}, 0, host_report("200"), 0x1200},
        RunCase{{"350x"}, 0, host_report("350"), 0x1201},
        RunCase{{"350 400"}, 0, host_report("350"), 0x1201},
        RunCase{{"350", "400"}, 0, host_report("400"), 0},
        RunCase{{"300", "abc", "-1"}, 0, host_report("400"), 0},
        RunCase{{"-200"}, 1, error_output, 0},
        RunCase{{"0"}, 1, error_output, 0},
        RunCase{{"300"}, 1, error_output, 0},
        RunCase{{"2e2"}, 1, error_output, 0},
        RunCase{{"abc"}, 1, error_output, 0},
        RunCase{{"+"}, 1, error_output, 0},
        RunCase{{"-"}, 1, error_output, 0},
        RunCase{{"+-350"}, 1, error_output, 0},
        RunCase{{" "}, 1, error_output, 0},
        RunCase{{""}, 1, error_output, 0},
        RunCase{{"x350"}, 1, error_output, 0},
        RunCase{{"\xA0" "350"}, 1, error_output, 0},
        // 400 plus 2^16, 2^32 and 2^64: a conversion that wraps would see 400.
        RunCase{{"65936"}, 1, error_output, 0},
        RunCase{{"4294967696"}, 1, error_output, 0},
        RunCase{{"18446744073709552016"}, 1, error_output, 0},
        RunCase{{"-4294966896"}, 1, error_output, 0},
        RunCase{{"99999999999999999999999999999999999999"}, 1, error_output, 0}));
// clang-format on

class RunReport : public testing::Test {
protected:
    void SetUp() override
    {
        power_on(BiosKind::honours_selection);
        captured_output().clear();
    }

    // A BIOS that knows no selection, whose service 0x1A names a display
    // that is not identified: only byte 0x89 speaks.
    static void power_on_unidentified_adapter(std::uint8_t display_flags)
    {
        power_on(BiosKind::ega);
        simulated_pc().display_combination = true;
        simulated_pc().display_code = 0xFF;
        simulated_pc().bios_data[bios_data::display_flags] = display_flags;
    }
};

TEST_F(RunReport, ReportsUnknownWhenNothingNamesACountAndNoneWasRequested)
{
    power_on_unidentified_adapter(0x90);
    EXPECT_EQ(run_with({}), 0);
    EXPECT_EQ(captured_output(), host_report("unknown"));
}

TEST_F(RunReport, ReportsTheRequestedCountWhenNothingNamesOne)
{
    power_on_unidentified_adapter(0x90);
    EXPECT_EQ(run_with({"350"}), 0);
    EXPECT_EQ(captured_output(), host_report("350"));
}

TEST_F(RunReport, TakesTheBiosAtItsWordWhereOnlyByte0x89Speaks)
{
    // The byte says 400 whatever was asked for: no status 3 without the adapter's word.
    power_on_unidentified_adapter(0x51);
    EXPECT_EQ(run_with({"200"}), 0);
    EXPECT_EQ(captured_output(), host_report("400"));
}

TEST_F(RunReport, ReportsWhatTheVgaDisplaysWhenTheFlagsNameNoCount)
{
    simulated_pc().bios_data[bios_data::display_flags] = 0x90;
    EXPECT_EQ(run_with({}), 0);
    EXPECT_EQ(captured_output(), host_report("400"));
}

TEST_F(RunReport, ReportsATweakedTextModeAsItIs)
{
    program_crtc(simulated_pc(), 480, true);
    EXPECT_EQ(run_with({}), 0);
    EXPECT_EQ(captured_output(), host_report("480"));
}

TEST_F(RunReport, SucceedsWhenAGraphicsModeHidesWhatTheAdapterDisplays)
{
    // Mode 0x12 is current: the select is recorded, the mode set again shows
    // 480 graphics lines, and the check cannot be made.
    simulated_pc().bios_data[bios_data::video_mode] = 0x12;
    EXPECT_EQ(run_with({"350"}), 0);
    EXPECT_EQ(captured_output(), host_report("350"));
    EXPECT_EQ(simulated_pc().displayed_lines, 480);
}

TEST_F(RunReport, TreatsAnEmptyArgumentVectorAsNoArguments)
{
    const char* argv[] = {nullptr};
    EXPECT_EQ(run_vres(0, argv), 0);
    EXPECT_EQ(captured_output(), host_report("400"));
}

// Each kind of PC through one sequence of runs, in order, on one machine:
// what each run prints and returns, that a rejected argument touches
// nothing, and that every port access happens with interrupts held and leaves
// both index registers as it found them.
struct SequenceStep {
    std::vector<std::string> arguments;
    int status;
    std::string output;
    ScanLineCount displayed;  // what the adapter displays after the run
};

struct SequenceCase {
    const char* name;
    BiosKind bios;
    std::vector<SequenceStep> steps;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// A PC whose adapter displays one count in text modes: the fixed-count runs,
// then a rejected argument.
SequenceCase fixed_count_sequence(const char* name, BiosKind bios, ScanLineCount lines)
{
    SequenceCase sequence{name, bios, {}};
    for (const ExpectedRun& run : fixed_count_runs(lines)) {
        std::vector<std::string> arguments;
        if (!run.argument.empty()) arguments.push_back(run.argument);
        sequence.steps.push_back({arguments, run.status, host_report(std::to_string(run.lines)), lines});
    }
    sequence.steps.push_back({{"300"}, 1, error_output, lines});
    return sequence;
}

class RunSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(RunSequence, ReportsWhatIsDisplayedAndFailsIgnoredSelections)
{
    const SequenceCase& c = GetParam();
    power_on(c.bios);
    for (const SequenceStep& step : c.steps) {
        SCOPED_TRACE("vres" + (step.arguments.empty() ? std::string() : " " + step.arguments[0]));
        SimulatedPc& machine = simulated_pc();
        machine.calls.clear();
        machine.data_reads.clear();
        machine.port_accesses.clear();
        machine.crtc.index = 0x0E;
        machine.graphics.index = 0x05;
        captured_output().clear();

        EXPECT_EQ(run_with(step.arguments), step.status);
        EXPECT_EQ(captured_output(), step.output);
        EXPECT_EQ(machine.displayed_lines, step.displayed);
        EXPECT_EQ(machine.crtc.index, 0x0E);
        EXPECT_EQ(machine.graphics.index, 0x05);
        EXPECT_TRUE(machine.interrupts_enabled);

        if (step.status == 1) {
            EXPECT_TRUE(machine.calls.empty());
            EXPECT_TRUE(machine.data_reads.empty());
            EXPECT_TRUE(machine.port_accesses.empty());
            continue;
        }
        for (const PortAccess& access : machine.port_accesses) {
            EXPECT_TRUE(access.interrupts_held) << "port " << std::hex << access.port;
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    BiosKinds, RunSequence,
    testing::Values(
        SequenceCase{"HonoursSelection", BiosKind::honours_selection, {
            {{}, 0, host_report("400"), 400},
            {{"200"}, 0, host_report("200"), 200},
            {{}, 0, host_report("200"), 200},
            {{"350"}, 0, host_report("350"), 350},
            {{"400"}, 0, host_report("400"), 400},
            {{"300"}, 1, error_output, 400}}},
        // Byte 0x89 says 350 after the 200 and 350 selections; the adapter
        // displays 400 throughout.
        SequenceCase{"IgnoresSelection", BiosKind::ignores_selection, {
            {{}, 0, host_report("400"), 400},
            {{"200"}, 3, host_report("400"), 400},
            {{}, 0, host_report("400"), 400},
            {{"350"}, 3, host_report("400"), 400},
            {{"400"}, 0, host_report("400"), 400},
            {{"300"}, 1, error_output, 400}}},
        // Byte 0x89 says 400 throughout, as DOSBox leaves it: never trusted.
        fixed_count_sequence("EgaEnhancedDisplay", BiosKind::ega, 350),
        fixed_count_sequence("Ega200LineDisplay", BiosKind::ega_200, 200),
        fixed_count_sequence("Mcga", BiosKind::mcga, 400),
        fixed_count_sequence("Cga", BiosKind::cga, 200),
        fixed_count_sequence("Mda", BiosKind::mda, 350),
        // Two adapters: the count of the active one, whatever the EGA beside it says.
        fixed_count_sequence("MdaWithEga", BiosKind::mda_with_ega, 350),
        fixed_count_sequence("EgaWithMda", BiosKind::ega_with_mda, 350),
        fixed_count_sequence("CgaWithEgaMono", BiosKind::cga_with_ega_mono, 200),
        fixed_count_sequence("EgaMonoWithCga", BiosKind::ega_mono_with_cga, 350)));
// clang-format on

}  // namespace
