// The simulated video BIOS is what the selection is checked against, so its
// own behaviour is pinned down here.

#include <gtest/gtest.h>

#include "platform/host/simulated_pc.h"

namespace {

// Makes one BIOS call and returns the registers as the call left them. Those not passed go in as
// zero, so a CL of 0 afterwards can simply mean that nothing was written to it.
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
    std::uint8_t flags_after;  // from a byte 0x89 of 0x6F
    // 0x12 says that the service accepted the code; otherwise AL comes back as it was passed.
    std::uint8_t al_after;
};

// The conversion to int makes the code print as a number; a std::uint8_t would be written as a
// character.
void PrintTo(const SelectServiceCase& c, std::ostream* os) { *os << "AL " << int{c.al}; }

class SelectService : public testing::TestWithParam<SelectServiceCase> {};

TEST_P(SelectService, ChangesOnlyBitsSevenAndFour)
{
    const auto c = GetParam();
    power_on(BiosKind::honours_selection);
    // 0x6F is 0110 1111: bits 7 and 4 are clear and the others set, so a change to a bit that the
    // service should leave alone would show.
    simulated_pc().bios_data[bios_data::display_flags] = 0x6F;
    const RegisterBlock out = call(make_word(0x12, c.al), 0x0030);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::display_flags], c.flags_after);
    EXPECT_EQ(low_byte(out.ax), c.al_after);
    EXPECT_EQ(simulated_pc().displayed_lines, 400);  // until the next mode set
}

// Code 0 sets bit 7, giving 0xEF, and code 2 sets bit 4, giving 0x7F. Code 1 leaves both clear,
// which is how the byte starts, so there AL alone tells acceptance from refusal. 3 and 0xFF are
// not codes of the service.
INSTANTIATE_TEST_SUITE_P(SelectionCodes, SelectService,
                         testing::Values(SelectServiceCase{0x00, 0xEF, 0x12},
                                         SelectServiceCase{0x01, 0x6F, 0x12},
                                         SelectServiceCase{0x02, 0x7F, 0x12},
                                         SelectServiceCase{0x03, 0x6F, 0x03},
                                         SelectServiceCase{0xFF, 0x6F, 0xFF}));

// AX coming back whole, with AL still 0x02 and not 0x12, is how a caller sees that the select was
// not carried out.
TEST(SimulatedPc, SelectDoesNothingOnTheEgaOrWithAnotherSubfunction)
{
    power_on(BiosKind::ega);
    EXPECT_EQ(call(0x1202, 0x0030).ax, 0x1202);
    power_on(BiosKind::honours_selection);
    // With both bits clear, a select wrongly made by the call below would set bit 4 and leave
    // 0x10.
    simulated_pc().bios_data[bios_data::display_flags] = 0x00;
    EXPECT_EQ(call(0x1202, 0x0010).ax, 0x1202);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::display_flags], 0x00);
}

TEST(SimulatedPc, GetModeReturnsModeWithKeepBitColumnsAndPage)
{
    power_on(BiosKind::honours_selection);
    auto& data = simulated_pc().bios_data;
    data[bios_data::video_control] = 0xE0;
    data[bios_data::active_page] = 3;
    const RegisterBlock out = call(0x0F00, 0x1234);
    // AH is 0x50, the 80 columns. AL is mode 3 with bit 7 taken from bit 7 of the control byte
    // 0xE0, hence 0x83.
    EXPECT_EQ(out.ax, 0x5083);
    // BH is the active page, 3; BL keeps the 0x34 that was passed in.
    EXPECT_EQ(out.bx, 0x0334);
}

// Bit 7 of AL is not part of the mode: 0x83 stores mode 0x03 and turns the control byte from 0x60
// into 0xE0.
TEST(SimulatedPc, SetModeRecordsTheKeepBitAndShowsTheSelectedCount)
{
    power_on(BiosKind::honours_selection);
    // Bit 7 alone selects 200 lines, which the display shows only once a mode is set.
    simulated_pc().bios_data[bios_data::display_flags] = 0x80;
    call(0x0083, 0);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::video_mode], 0x03);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::video_control], 0xE0);
    EXPECT_EQ(simulated_pc().displayed_lines, 200);

    // Bit 7 of AL is clear this time, so the control byte goes back to 0x60. Byte 0x89 still
    // selects 200, but that applies to text modes.
    call(0x0012, 0);  // a graphics mode has its own count
    EXPECT_EQ(simulated_pc().bios_data[bios_data::video_control], 0x60);
    EXPECT_EQ(simulated_pc().displayed_lines, 480);
}

TEST(SimulatedPc, PowersOnInMode3At400LinesAndLogsEveryCall)
{
    power_on(BiosKind::honours_selection);
    const auto& data = simulated_pc().bios_data;
    EXPECT_EQ(data[bios_data::video_mode], 0x03);
    EXPECT_EQ(data[bios_data::columns], 80);
    EXPECT_EQ(data[bios_data::active_page], 0);
    EXPECT_EQ(data[bios_data::video_control], 0x60);
    EXPECT_EQ(data[bios_data::display_flags], 0x51);
    EXPECT_EQ(simulated_pc().displayed_lines, 400);

    // A copy, unlike the reference data above, which would change along with the machine and make
    // the comparison below always pass.
    const auto before = simulated_pc().bios_data;
    const RegisterBlock out = call(0x0E41, 0x0007);  // a service vres never uses
    EXPECT_EQ(out.ax, 0x0E41);
    EXPECT_EQ(simulated_pc().bios_data, before);
    // Power-on leaves the log empty, and a service that changes nothing is logged all the same,
    // with its registers before and after.
    ASSERT_EQ(simulated_pc().calls.size(), 1u);
    EXPECT_EQ(simulated_pc().calls[0].in.ax, 0x0E41);
    EXPECT_EQ(simulated_pc().calls[0].out.bx, 0x0007);
}

// What each kind answers, as measured on DOSBox and DOSBox-X: service 0x1A
// (AL, BL), service 0x12/0x10 (BH, BL, CL), the Miscellaneous Output register
// and the mode and lines it powers on with.
struct KindAnswers {
    BiosKind bios;
    // 0x1A in AL means that the service exists, and BL is then the display code. 0x0000 is the
    // input unchanged: no answer.
    std::uint16_t display_combination;  // AL:BL after AX=0x1A00 BX=0
    // 0xFF10 is likewise the input unchanged. An answer of 0x0003 has BH 0 for a colour display.
    std::uint16_t ega_information_bx;   // BX after AX=0x1200 BX=0xFF10
    std::uint8_t ega_information_cl;
    // 0xFF where nothing answers at port 0x3CC.
    std::uint8_t miscellaneous_output;
    std::uint8_t mode;
    ScanLineCount lines;
};

void PrintTo(const KindAnswers& c, std::ostream* os) { *os << "kind " << static_cast<int>(c.bios); }

class EachKind : public testing::TestWithParam<KindAnswers> {};

TEST_P(EachKind, AnswersAsMeasuredAndPowersOnInItsTextMode)
{
    const KindAnswers& c = GetParam();
    power_on(c.bios);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::video_mode], c.mode);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::display_flags], 0x51);
    EXPECT_EQ(simulated_pc().displayed_lines, c.lines);

    const RegisterBlock combination = call(0x1A00, 0x0000);
    EXPECT_EQ(make_word(low_byte(combination.ax), low_byte(combination.bx)), c.display_combination);
    // BH goes in as 0xFF so that an answer of 0 there can be told from a register left alone.
    const RegisterBlock ega = call(0x1200, 0xFF10);
    EXPECT_EQ(ega.bx, c.ega_information_bx);
    EXPECT_EQ(low_byte(ega.cx), c.ega_information_cl);
    EXPECT_EQ(read_port_byte(0x3CC), c.miscellaneous_output);
    // Asked again because the EGA information call shares service 0x12 with the select and must
    // not change the flags.
    EXPECT_EQ(simulated_pc().bios_data[bios_data::display_flags], 0x51);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Kinds, EachKind,
    testing::Values(
        KindAnswers{BiosKind::honours_selection, 0x1A08, 0x0003, 0x09, 0x67, 3, 400},
        KindAnswers{BiosKind::ignores_selection, 0x1A08, 0x0003, 0x09, 0x67, 3, 400},
        KindAnswers{BiosKind::ega, 0x0000, 0x0003, 0x09, 0xFF, 3, 350},
        KindAnswers{BiosKind::ega_200, 0x0000, 0x0003, 0x08, 0xFF, 3, 200},
        KindAnswers{BiosKind::mcga, 0x1A0C, 0xFF10, 0x00, 0xFF, 3, 400},
        KindAnswers{BiosKind::cga, 0x0000, 0xFF10, 0x00, 0xFF, 3, 200},
        KindAnswers{BiosKind::mda, 0x0000, 0xFF10, 0x00, 0xFF, 7, 350}));
// clang-format on

TEST(SimulatedPc, SetsOnlyTheModesThatTheAdapterHas)
{
    power_on(BiosKind::cga);
    call(0x0007, 0);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::video_mode], 0x03);
    power_on(BiosKind::mda);
    call(0x0003, 0);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::video_mode], 0x07);
    power_on(BiosKind::ega_200);
    call(0x0007, 0);  // a monochrome display: BH says so, at 350 lines
    EXPECT_EQ(simulated_pc().displayed_lines, 350);
    // BH is now 1 for monochrome, where the same call after power-on gives 0x0003.
    EXPECT_EQ(call(0x1200, 0x0010).bx, 0x0103);
}

// Bit 0 of the register read at 0x3CC tells where the CRTC answers: set for 0x3D4, clear for
// 0x3B4. A program that finds the CRTC by it must follow the move.
TEST(SimulatedPc, MovesTheCrtcOfAVgaInMode7AndSaysSoInTheMiscOutputRegister)
{
    power_on(BiosKind::honours_selection);
    call(0x0007, 0);
    EXPECT_EQ(read_port_byte(0x3CC) & 0x01, 0);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::crtc_port], 0xB4);
    EXPECT_EQ(low_byte(call(0x1A00, 0).bx), 0x07);
    write_port_byte(0x3B4, 0x12);
    EXPECT_EQ(read_port_byte(0x3B5), 0x8F);
    EXPECT_EQ(read_port_byte(0x3D5), 0xFF);  // nothing answers at the colour port
}

// Each hold returns the flag as it found it, and release puts that value back. The inner hold
// found interrupts already held, so its release keeps them held; releases must therefore run in
// the reverse order of the holds.
TEST(SimulatedPc, HoldsInterruptsAndPutsTheFlagBackAsItWas)
{
    power_on(BiosKind::honours_selection);
    const std::uint16_t outer = hold_interrupts();
    const std::uint16_t inner = hold_interrupts();
    read_port_byte(0x3CC);
    release_interrupts(inner);
    EXPECT_FALSE(simulated_pc().interrupts_enabled);  // the outer hold still holds
    read_port_byte(0x3CC);
    release_interrupts(outer);
    EXPECT_TRUE(simulated_pc().interrupts_enabled);
    read_port_byte(0x3CC);
    const auto& accesses = simulated_pc().port_accesses;
    ASSERT_EQ(accesses.size(), 3u);
    EXPECT_TRUE(accesses[0].interrupts_held);
    EXPECT_TRUE(accesses[1].interrupts_held);
    EXPECT_FALSE(accesses[2].interrupts_held);
}

}  // namespace
