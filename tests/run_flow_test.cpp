/*
 * Runs run_vres whole against a simulated PC and checks the exit status, the exact text written,
 * the BIOS calls, the BIOS data bytes read and the port accesses. The machine and the captured
 * output are shared by the whole program, so a test powers the machine on and clears the output
 * before it runs vres. RunFlow varies the command line on one machine, RunReport varies what the
 * machine says about its line count, and RunSequence carries one machine through several runs.
 * Status 0 is success, 1 a rejected argument, and 3 a selection that the adapter did not follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "platform/host/simulated_pc.h"
#include "tests/captured_output.h"
#include "tests/printable.h"

namespace {

// Output is compared whole, so the leading and trailing newlines count. In these cases this text
// goes with status 1.
const std::string error_output = "\nError: Scan lines value should be 200, 350, or 400\n";

// The count is text, not a number, because the report can also say "unknown".
std::string report(const std::string& count)
{
    return "\nCurrent vertical resolution (scan lines) is " + count + "\n";
}

struct RunCase {
    std::vector<std::string> arguments;  // after the program name
    int status;
    std::string output;
    // AH is 0x12 and AL the code of the count: 0 for 200, 1 for 350, 2 for 400, so "350" gives
    // 0x1201. Two or more arguments select nothing, even when the first is a valid count.
    std::uint16_t select_ax;  // AX of the select call; 0 when nothing is selected
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a case. The brackets
// keep an empty or blank argument visible: {""} prints as "vres []".
void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << "vres";
    for (const auto& argument : c.arguments) *os << " [" << printable(argument) << "]";
}

int run_with(const std::vector<std::string>& arguments)
{
    // Laid out like the argv of main: {"350"} becomes "vres", "350", null, which is three entries
    // and an argc of 2. The pointers borrow from the strings in arguments, so they are good only
    // while that vector lives and is unchanged.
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
        // The captured text is one static string, so what an earlier test wrote would otherwise be
        // compared here too.
        captured_output().clear();
    }
};

TEST_P(RunFlow, WritesOutputAndStatusAndMakesExactlyTheExpectedCalls)
{
    const RunCase& c = GetParam();
    const int status = run_with(c.arguments);

    EXPECT_EQ(status, c.status);
    EXPECT_EQ(captured_output(), c.output);

    const SimulatedPc& machine = simulated_pc();
    // A rejected argument must be found before the machine is touched: no BIOS call, no data read,
    // no port access.
    if (c.status == 1) {
        EXPECT_TRUE(machine.calls.empty());
        EXPECT_TRUE(machine.data_reads.empty());
        EXPECT_TRUE(machine.port_accesses.empty());
        return;
    }
    // On this adapter the readback reads byte 0x89 once and no other BIOS data byte, with or
    // without a selection.
    EXPECT_EQ(machine.data_reads, std::vector<std::uint16_t>{0x89});
    // The selection's three calls, if any, then the readback's question for
    // the active display.
    ASSERT_EQ(machine.calls.size(), c.select_ax == 0 ? 1u : 4u);
    if (c.select_ax != 0) {
        EXPECT_EQ(machine.calls[0].in.ax, c.select_ax);
    }
    // When nothing was selected this is the only call, so it shows that a run without a selection
    // still asks the adapter.
    EXPECT_EQ(machine.calls.back().in.ax, 0x1A00);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Arguments, RunFlow,
    testing::Values(
        RunCase{{}, 0, report("400"), 0},
        RunCase{{"200"}, 0, report("200"), 0x1200},
        RunCase{{"350"}, 0, report("350"), 0x1201},
        RunCase{{"400"}, 0, report("400"), 0x1202},
        RunCase{{"+350"}, 0, report("350"), 0x1201},
        RunCase{{"0350"}, 0, report("350"), 0x1201},
        RunCase{{"0000000000000000350"}, 0, report("350"), 0x1201},
        RunCase{{" 200"}, 0, report("200"), 0x1200},
        RunCase{{"\t\n\v\f\r 200"}, 0, report("200"), 0x1200},
        RunCase{{"350x"}, 0, report("350"), 0x1201},
        RunCase{{"350 400"}, 0, report("350"), 0x1201},
        RunCase{{"350", "400"}, 0, report("400"), 0},
        RunCase{{"300", "abc", "-1"}, 0, report("400"), 0},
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
        // Replaces the machine that SetUp powered on. The changes below must come after it, since
        // powering on sets byte 0x89 itself.
        power_on(BiosKind::ega);
        // The EGA kind leaves service 0x1A unanswered; this makes it answer, with the code set on
        // the next line.
        simulated_pc().display_combination = true;
        simulated_pc().display_code = 0xFF;
        simulated_pc().bios_data[bios_data::display_flags] = display_flags;
    }
};

// In byte 0x89, bit 7 alone means 200 lines, bit 4 alone 400, and neither 350. 0x90 has both set,
// which names no count.
TEST_F(RunReport, ReportsUnknownWhenNothingNamesACountAndNoneWasRequested)
{
    power_on_unidentified_adapter(0x90);
    EXPECT_EQ(run_with({}), 0);
    EXPECT_EQ(captured_output(), report("unknown"));
}

// The same machine as in the test before, but now there is a requested count to fall back on, so
// 350 is printed in place of "unknown".
TEST_F(RunReport, ReportsTheRequestedCountWhenNothingNamesOne)
{
    power_on_unidentified_adapter(0x90);
    EXPECT_EQ(run_with({"350"}), 0);
    EXPECT_EQ(captured_output(), report("350"));
}

// 0x51 has bit 4 set and bit 7 clear, hence 400. The EGA kind ignores the select call, so the byte
// still says so after 200 was requested.
TEST_F(RunReport, TakesTheBiosAtItsWordWhereOnlyByte0x89Speaks)
{
    // The byte says 400 whatever was asked for: no status 3 without the adapter's word.
    power_on_unidentified_adapter(0x51);
    EXPECT_EQ(run_with({"200"}), 0);
    EXPECT_EQ(captured_output(), report("400"));
}

TEST_F(RunReport, ReportsWhatTheVgaDisplaysWhenTheFlagsNameNoCount)
{
    // Only the byte is spoiled here; the adapter is still the one from SetUp, and the 400 comes
    // from what it displays.
    simulated_pc().bios_data[bios_data::display_flags] = 0x90;
    EXPECT_EQ(run_with({}), 0);
    EXPECT_EQ(captured_output(), report("400"));
}

// The readback is not limited to the three counts that can be selected: 480 lines in a text mode
// are reported as 480.
TEST_F(RunReport, ReportsATweakedTextModeAsItIs)
{
    program_crtc(simulated_pc(), 480, true);
    EXPECT_EQ(run_with({}), 0);
    EXPECT_EQ(captured_output(), report("480"));
}

TEST_F(RunReport, SucceedsWhenAGraphicsModeHidesWhatTheAdapterDisplays)
{
    // Mode 0x12 is current: the select is recorded, the mode set again shows
    // 480 graphics lines, and the check cannot be made.
    simulated_pc().bios_data[bios_data::video_mode] = 0x12;
    EXPECT_EQ(run_with({"350"}), 0);
    EXPECT_EQ(captured_output(), report("350"));
    // The mode byte was written directly, which left the display at 400 lines, so 480 here proves
    // that the run set the mode again. The 350 printed is therefore not what is on the screen.
    EXPECT_EQ(simulated_pc().displayed_lines, 480);
}

TEST_F(RunReport, TreatsAnEmptyArgumentVectorAsNoArguments)
{
    // An argc of 0 has not even a program name, a case that run_with cannot build because it puts
    // "vres" first.
    const char* argv[] = {nullptr};
    EXPECT_EQ(run_vres(0, argv), 0);
    EXPECT_EQ(captured_output(), report("400"));
}

// Each kind of PC through one sequence of runs, in order, on one machine:
// what each run prints and returns, the calls it makes and the bytes it
// reads, and that every port access happens with interrupts held and leaves
// both index registers as it found them.
struct SequenceStep {
    std::vector<std::string> arguments;
    // 0 when the run succeeds, 1 when the argument is rejected, 3 when the adapter displays
    // another count than the one requested.
    int status;
    std::string output;
    ScanLineCount displayed;  // what the adapter displays after the run
};

struct SequenceCase {
    // Also becomes the end of the test's name, so it must be unique among the cases and made of
    // letters, digits and underscores.
    const char* name;
    BiosKind bios;
    std::vector<std::uint8_t> identification;  // the services that the readback calls
    std::vector<std::uint16_t> data_reads;     // of every run that is not rejected
    // The number is the same whether or not the run selects a count: 13 on the two VGA kinds and 0
    // on the others.
    std::size_t port_accesses;                 // of every run that is not rejected
    std::vector<SequenceStep> steps;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class RunSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(RunSequence, ReportsWhatTheAdapterDisplaysAndFailsASelectionThatDidNotTake)
{
    const SequenceCase& c = GetParam();
    // Once for the whole sequence, so a selection outlives its run: after "200", a run without
    // arguments still reports 200 on the adapter that honours it.
    power_on(c.bios);
    for (const SequenceStep& step : c.steps) {
        SCOPED_TRACE("vres" + (step.arguments.empty() ? std::string() : " " + step.arguments[0]));
        SimulatedPc& machine = simulated_pc();
        // The logs grow from call to call, while the expectations below are for one run.
        machine.calls.clear();
        machine.data_reads.clear();
        machine.port_accesses.clear();
        // Known values, set before each run, so that a readback which moves an index register and
        // does not restore it shows up below.
        machine.crtc.index = 0x0E;
        machine.graphics.index = 0x05;
        captured_output().clear();

        EXPECT_EQ(run_with(step.arguments), step.status);
        EXPECT_EQ(captured_output(), step.output);
        EXPECT_EQ(machine.displayed_lines, step.displayed);
        EXPECT_EQ(machine.crtc.index, 0x0E);
        EXPECT_EQ(machine.graphics.index, 0x05);
        // Interrupts held during the port accesses must be released again by the end of the run.
        EXPECT_TRUE(machine.interrupts_enabled);

        // Only AH is compared, which gives the order of the services without the details of each
        // call.
        std::vector<std::uint8_t> services;
        for (const BiosCall& call : machine.calls) services.push_back(high_byte(call.in.ax));
        if (step.status == 1) {
            EXPECT_TRUE(services.empty());
            EXPECT_TRUE(machine.data_reads.empty());
            EXPECT_TRUE(machine.port_accesses.empty());
            continue;
        }
        std::vector<std::uint8_t> expected_services;
        // Select, get mode, set mode. These are made even where the selection will not take, so
        // "200" on the EGA gives 0x12, 0x0F, 0x00 and then the identification 0x1A, 0x12.
        if (!step.arguments.empty()) expected_services = {0x12, 0x0F, 0x00};
        expected_services.insert(expected_services.end(), c.identification.begin(),
                                 c.identification.end());
        EXPECT_EQ(services, expected_services);
        EXPECT_EQ(machine.data_reads, c.data_reads);
        EXPECT_EQ(machine.port_accesses.size(), c.port_accesses);
        // Passes without a check on the kinds that expect no port access; the count above covers
        // those.
        for (const PortAccess& access : machine.port_accesses) {
            EXPECT_TRUE(access.interrupts_held) << "port " << std::hex << access.port;
        }
    }
}

const std::vector<std::uint8_t> vga_identification{0x1A};
// Service 0x1A goes unanswered on these kinds, so the readback goes on to service 0x12.
const std::vector<std::uint8_t> ega_identification{0x1A, 0x12};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    BiosKinds, RunSequence,
    testing::Values(
        SequenceCase{"HonoursSelection", BiosKind::honours_selection, vga_identification, {0x89}, 13, {
            {{}, 0, report("400"), 400},
            {{"200"}, 0, report("200"), 200},
            {{}, 0, report("200"), 200},
            {{"350"}, 0, report("350"), 350},
            {{"400"}, 0, report("400"), 400},
            {{"300"}, 1, error_output, 400}}},
        // Byte 0x89 says 350 after the 200 and 350 selections; the adapter
        // displays 400 throughout.
        SequenceCase{"IgnoresSelection", BiosKind::ignores_selection, vga_identification, {0x89}, 13, {
            {{}, 0, report("400"), 400},
            {{"200"}, 3, report("400"), 400},
            {{}, 0, report("400"), 400},
            {{"350"}, 3, report("400"), 400},
            {{"400"}, 0, report("400"), 400},
            {{"300"}, 1, error_output, 400}}},
        // Byte 0x89 says 400 throughout, as DOSBox leaves it: never trusted.
        SequenceCase{"EgaEnhancedDisplay", BiosKind::ega, ega_identification, {0x89, 0x87}, 0, {
            {{}, 0, report("350"), 350},
            {{"200"}, 3, report("350"), 350},
            {{"350"}, 0, report("350"), 350},
            {{"400"}, 3, report("350"), 350},
            {{"300"}, 1, error_output, 350}}},
        SequenceCase{"Ega200LineDisplay", BiosKind::ega_200, ega_identification, {0x89, 0x87, 0x49}, 0, {
            {{}, 0, report("200"), 200},
            {{"200"}, 0, report("200"), 200},
            {{"350"}, 3, report("200"), 200},
            {{"400"}, 3, report("200"), 200},
            {{"300"}, 1, error_output, 200}}},
        SequenceCase{"Mcga", BiosKind::mcga, vga_identification, {0x89}, 0, {
            {{}, 0, report("400"), 400},
            {{"200"}, 3, report("400"), 400},
            {{"350"}, 3, report("400"), 400},
            {{"400"}, 0, report("400"), 400},
            {{"300"}, 1, error_output, 400}}},
        SequenceCase{"Cga", BiosKind::cga, ega_identification, {0x89, 0x49}, 0, {
            {{}, 0, report("200"), 200},
            {{"200"}, 0, report("200"), 200},
            {{"350"}, 3, report("200"), 200},
            {{"400"}, 3, report("200"), 200},
            {{"300"}, 1, error_output, 200}}},
        SequenceCase{"Mda", BiosKind::mda, ega_identification, {0x89, 0x49}, 0, {
            {{}, 0, report("350"), 350},
            {{"200"}, 3, report("350"), 350},
            {{"350"}, 0, report("350"), 350},
            {{"400"}, 3, report("350"), 350},
            {{"300"}, 1, error_output, 350}}}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
