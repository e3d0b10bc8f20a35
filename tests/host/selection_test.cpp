#include <gtest/gtest.h>

#include "platform/host/simulated_pc.h"
#include "scanlines/scan_line_readback.h"
#include "scanlines/scan_line_selection.h"

namespace {

class Selection : public testing::Test {
protected:
    void SetUp() override { power_on(BiosKind::honours_selection); }

    // The three calls of one selection, checked against each other: each
    // call's inputs are what the call before it left, but for AX.
    static void expect_select_get_set(ScanLineCount count, std::uint16_t select_ax)
    {
        select_scan_lines(count);
        const auto& calls = simulated_pc().calls;
        ASSERT_EQ(calls.size(), 3u);

        EXPECT_EQ(calls[0].in.ax, select_ax);
        EXPECT_EQ(calls[0].in.bx, 0x0030);

        EXPECT_EQ(calls[1].in.ax, 0x0F00);
        EXPECT_EQ(calls[1].in.bx, calls[0].out.bx);

        EXPECT_EQ(calls[2].in.ax, low_byte(calls[1].out.ax));
        EXPECT_EQ(calls[2].in.bx, calls[1].out.bx);
        for (std::size_t i = 1; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].in.cx, calls[i - 1].out.cx);
            EXPECT_EQ(calls[i].in.dx, calls[i - 1].out.dx);
            EXPECT_EQ(calls[i].in.si, calls[i - 1].out.si);
            EXPECT_EQ(calls[i].in.di, calls[i - 1].out.di);
        }
    }
};

struct SelectCase {
    ScanLineCount count;
    std::uint16_t select_ax;
};

void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.count << " lines"; }

class SelectionOfEachCount : public Selection, public testing::WithParamInterface<SelectCase> {};

TEST_P(SelectionOfEachCount, SelectsGetsAndSetsTheModeAndTheAdapterShowsTheCount)
{
    const auto [count, select_ax] = GetParam();
    // Start from every other count, so that a missing mode set shows.
    for (const std::uint8_t start_flags : std::initializer_list<std::uint8_t>{0x11, 0x00, 0x80}) {
        SCOPED_TRACE(testing::Message() << "display flags 0x" << std::hex << int{start_flags});
        power_on(BiosKind::honours_selection);
        simulated_pc().bios_data[bios_data::display_flags] = start_flags;
        expect_select_get_set(count, select_ax);
        EXPECT_EQ(simulated_pc().displayed_lines, count);
        EXPECT_EQ(decode_display_flags(simulated_pc().bios_data[bios_data::display_flags]).count,
                  count);
        EXPECT_EQ(simulated_pc().bios_data[bios_data::video_mode], 0x03);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, SelectionOfEachCount,
                         testing::Values(SelectCase{200, 0x1200}, SelectCase{350, 0x1201},
                                         SelectCase{400, 0x1202}));

TEST_F(Selection, KeepsTheTopBitOfTheModeByte)
{
    // The last mode set kept the screen: get-mode returns 0x83.
    simulated_pc().bios_data[bios_data::ega_control] = 0xE0;
    expect_select_get_set(350, 0x1201);
    const auto& calls = simulated_pc().calls;
    EXPECT_EQ(calls[1].out.ax & 0xFF, 0x83);
    EXPECT_EQ(calls[2].in.ax, 0x0083);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::video_mode], 0x03);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::ega_control], 0xE0);
    EXPECT_EQ(simulated_pc().displayed_lines, 350);
}

TEST_F(Selection, CarriesBxFromTheGetModeCallIntoTheSetModeCall)
{
    simulated_pc().bios_data[bios_data::active_page] = 0x02;
    expect_select_get_set(200, 0x1200);
    EXPECT_EQ(simulated_pc().calls[2].in.bx, 0x0230);
}

TEST_F(Selection, ReselectsTheCurrentModeWhateverItIs)
{
    simulated_pc().bios_data[bios_data::video_mode] = 0x01;
    simulated_pc().bios_data[bios_data::columns] = 40;
    expect_select_get_set(200, 0x1200);
    EXPECT_EQ(simulated_pc().calls[2].in.ax, 0x0001);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::video_mode], 0x01);
    EXPECT_EQ(simulated_pc().displayed_lines, 200);
}

TEST_F(Selection, MakesAllThreeCallsWhenTheSelectDoesNothing)
{
    power_on(BiosKind::ega);
    expect_select_get_set(200, 0x1200);
    EXPECT_EQ(simulated_pc().calls[0].out.ax, 0x1200);  // not acknowledged
    EXPECT_EQ(simulated_pc().bios_data[bios_data::display_flags], 0x51);
    EXPECT_EQ(simulated_pc().displayed_lines, 350);
}

}  // namespace
