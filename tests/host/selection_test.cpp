#include <gtest/gtest.h>

#include "platform/host/simulated_pc.h"
#include "scanlines/scan_line_readback.h"
#include "scanlines/scan_line_selection.h"

namespace {

class Selection : public testing::Test {
protected:
    void SetUp() override { power_on(BiosKind::honours_selection); }

    // The three calls of one selection, each checked on what its service
    // reads: the select's AX and BL, the get-mode's AH, and the set-mode's AH
    // and AL, the mode byte exactly as the get-mode call returned it.
    static void expect_select_get_set(ScanLineCount count, std::uint16_t select_ax)
    {
        select_scan_lines(count);
        const auto& calls = simulated_pc().calls;
        ASSERT_EQ(calls.size(), 3u);

        EXPECT_EQ(calls[0].in.ax, select_ax);
        EXPECT_EQ(low_byte(calls[0].in.bx), 0x30);

        EXPECT_EQ(high_byte(calls[1].in.ax), 0x0F);

        EXPECT_EQ(high_byte(calls[2].in.ax), 0x00);
        EXPECT_EQ(low_byte(calls[2].in.ax), low_byte(calls[1].out.ax));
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

TEST_F(Selection, SetsTheModeAgainWhileAnotherPageIsActive)
{
    // The get-mode call returns the active page in BH beside the mode in AL:
    // the mode set takes the mode alone.
    simulated_pc().bios_data[bios_data::active_page] = 0x02;
    expect_select_get_set(200, 0x1200);
    EXPECT_EQ(high_byte(simulated_pc().calls[1].out.bx), 0x02);
    EXPECT_EQ(simulated_pc().calls[2].in.ax, 0x0003);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::video_mode], 0x03);
    EXPECT_EQ(simulated_pc().displayed_lines, 200);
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
