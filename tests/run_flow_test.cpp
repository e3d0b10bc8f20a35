#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "platform/host/simulated_vga.h"
#include "tests/captured_output.h"

namespace {

const std::string error_output = "\nError: Scan lines value should be 200, 350, or 400\n";

std::string report(const std::string& count)
{
    return "\nCurrent vertical resolution (scan lines) is " + count + "\n";
}

struct RunCase {
    std::vector<std::string> arguments;  // after the program name
    int status;
    std::string output;
    std::uint16_t select_ax;  // AX of the select call; 0 when nothing is selected
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << "vres";
    for (const auto& argument : c.arguments) *os << " [" << argument << "]";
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
        power_on(AdapterKind::vga);
        captured_output().clear();
    }
};

TEST_P(RunFlow, WritesOutputAndStatusAndMakesExactlyTheExpectedCalls)
{
    const RunCase& c = GetParam();
    const int status = run_with(c.arguments);

    EXPECT_EQ(status, c.status);
    EXPECT_EQ(captured_output(), c.output);

    const SimulatedVga& machine = simulated_vga();
    if (c.status == 1) {
        EXPECT_TRUE(machine.calls.empty());
        EXPECT_TRUE(machine.data_reads.empty());
        return;
    }
    EXPECT_EQ(machine.data_reads, std::vector<std::uint16_t>{0x89});
    if (c.select_ax == 0) {
        EXPECT_TRUE(machine.calls.empty());
    } else {
        ASSERT_EQ(machine.calls.size(), 3u);
        EXPECT_EQ(machine.calls[0].in.ax, c.select_ax);
    }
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
        power_on(AdapterKind::vga);
        captured_output().clear();
    }
};

TEST_F(RunReport, ReportsUnknownWhenTheFlagsNameNoCountAndNoneWasRequested)
{
    simulated_vga().bios_data[bios_data::display_flags] = 0x90;
    EXPECT_EQ(run_with({}), 0);
    EXPECT_EQ(captured_output(), report("unknown"));
}

TEST_F(RunReport, ReportsTheRequestedCountWhenTheFlagsNameNone)
{
    // The EGA ignores the select, so bits 7 and 4 stay both set.
    power_on(AdapterKind::ega);
    simulated_vga().bios_data[bios_data::display_flags] = 0x90;
    EXPECT_EQ(run_with({"350"}), 0);
    EXPECT_EQ(captured_output(), report("350"));
}

TEST_F(RunReport, ReportsWhatTheBiosShowsAfterTheSelection)
{
    // On the EGA the select changes nothing: the flags still say 400.
    power_on(AdapterKind::ega);
    EXPECT_EQ(run_with({"200"}), 0);
    EXPECT_EQ(captured_output(), report("400"));
}

TEST_F(RunReport, TreatsAnEmptyArgumentVectorAsNoArguments)
{
    const char* argv[] = {nullptr};
    EXPECT_EQ(run_vres(0, argv), 0);
    EXPECT_EQ(captured_output(), report("400"));
}

}  // namespace
