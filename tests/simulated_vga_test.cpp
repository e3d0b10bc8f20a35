// The simulated video BIOS is what the selection is checked against, so its
// own behaviour is pinned down here.

#include <gtest/gtest.h>

#include "platform/host/simulated_vga.h"

namespace {

// The block is both input and result: the BIOS call changes it in place, and registers other than
// AX and BX start at zero.
RegisterBlock call(std::uint16_t ax, std::uint16_t bx)
{
    RegisterBlock block{};
    block.ax = ax;
    block.bx = bx;
    video_bios_call(block);
    return block;
}

struct SelectServiceCase {
    std::uint8_t al;
    // Bits 7 and 4 start clear and the rest set, so both a wanted and an unwanted change can be
    // seen.
    std::uint8_t flags_after;  // from a byte 0x89 of 0x6F
    std::uint8_t al_after;
};

void PrintTo(const SelectServiceCase& c, std::ostream* os) { *os << "AL " << int{c.al}; }

class SelectService : public testing::TestWithParam<SelectServiceCase> {};

// Checks the recorded selection, the answer in AL and the display separately, since the select
// call alone must leave the picture at 400 lines.
TEST_P(SelectService, ChangesOnlyBitsSevenAndFour)
{
    const auto c = GetParam();
    power_on(BiosKind::honours_selection);
    simulated_vga().bios_data[bios_data::display_flags] = 0x6F;
    const RegisterBlock out = call(make_word(0x12, c.al), 0x0030);
    EXPECT_EQ(simulated_vga().bios_data[bios_data::display_flags], c.flags_after);
    EXPECT_EQ(low_byte(out.ax), c.al_after);
    EXPECT_EQ(simulated_vga().displayed_lines, 400);  // until the next mode set
}

// Codes 0 to 2 are accepted and answered with 0x12; the last two cases must leave both the byte
// and AL as they were.
INSTANTIATE_TEST_SUITE_P(SelectionCodes, SelectService,
                         testing::Values(SelectServiceCase{0x00, 0xEF, 0x12},
                                         SelectServiceCase{0x01, 0x6F, 0x12},
                                         SelectServiceCase{0x02, 0x7F, 0x12},
                                         SelectServiceCase{0x03, 0x6F, 0x03},
                                         SelectServiceCase{0xFF, 0x6F, 0xFF}));

// Covers two reasons for no effect: an adapter without the service, and a BL other than 0x30 on an
// adapter that has it.
TEST(SimulatedVga, SelectDoesNothingOnTheEgaOrWithAnotherSubfunction)
{
    power_on(BiosKind::ega);
    EXPECT_EQ(call(0x1202, 0x0030).ax, 0x1202);
    power_on(BiosKind::honours_selection);
    simulated_vga().bios_data[bios_data::display_flags] = 0x00;
    EXPECT_EQ(call(0x1202, 0x0010).ax, 0x1202);
    EXPECT_EQ(simulated_vga().bios_data[bios_data::display_flags], 0x00);
}

TEST(SimulatedVga, GetModeReturnsModeWithKeepBitColumnsAndPage)
{
    power_on(BiosKind::honours_selection);
    auto& data = simulated_vga().bios_data;
    data[bios_data::video_control] = 0xE0;
    data[bios_data::active_page] = 3;
    const RegisterBlock out = call(0x0F00, 0x1234);
    // 0x50 is 80 columns, and 0x83 is mode 3 plus the bit 7 of the control byte.
    EXPECT_EQ(out.ax, 0x5083);
    EXPECT_EQ(out.bx, 0x0334);
}

TEST(SimulatedVga, SetModeRecordsTheKeepBitAndShowsTheSelectedCount)
{
    power_on(BiosKind::honours_selection);
    // Written straight into the BIOS data, so the 200 lines below come from the mode set reading
    // this byte and not from a select call.
    simulated_vga().bios_data[bios_data::display_flags] = 0x80;
    call(0x0083, 0);
    EXPECT_EQ(simulated_vga().bios_data[bios_data::video_mode], 0x03);
    EXPECT_EQ(simulated_vga().bios_data[bios_data::video_control], 0xE0);
    EXPECT_EQ(simulated_vga().displayed_lines, 200);

    // Without bit 7 in AL the control byte loses its own bit 7, from 0xE0 to 0x60.
    call(0x0012, 0);  // a graphics mode has its own count
    EXPECT_EQ(simulated_vga().bios_data[bios_data::video_control], 0x60);
    EXPECT_EQ(simulated_vga().displayed_lines, 480);
}

TEST(SimulatedVga, PowersOnInMode3At400LinesAndLogsEveryCall)
{
    power_on(BiosKind::honours_selection);
    const auto& data = simulated_vga().bios_data;
    EXPECT_EQ(data[bios_data::video_mode], 0x03);
    EXPECT_EQ(data[bios_data::columns], 80);
    EXPECT_EQ(data[bios_data::active_page], 0);
    EXPECT_EQ(data[bios_data::video_control], 0x60);
    // Bit 4 set and bit 7 clear, the setting for 400 lines, in agreement with what is displayed.
    EXPECT_EQ(data[bios_data::display_flags], 0x11);
    EXPECT_EQ(simulated_vga().displayed_lines, 400);

    // Copied before the call, so that the comparison sees any BIOS data byte the call changed.
    const auto before = simulated_vga().bios_data;
    const RegisterBlock out = call(0x0E41, 0x0007);  // a service vres never uses
    EXPECT_EQ(out.ax, 0x0E41);
    EXPECT_EQ(simulated_vga().bios_data, before);
    ASSERT_EQ(simulated_vga().calls.size(), 1u);
    EXPECT_EQ(simulated_vga().calls[0].in.ax, 0x0E41);
    EXPECT_EQ(simulated_vga().calls[0].out.bx, 0x0007);
}

}  // namespace
