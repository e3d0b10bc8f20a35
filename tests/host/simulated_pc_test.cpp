// The simulated video BIOS is what the selection is checked against, so its
// own behaviour is pinned down here.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/host/simulated_pc.h"
#include "tests/support/video_bios.h"

namespace {

// One AL value for service 0x12 with BL 0x30, and what the call leaves behind. Codes 0x00 to 0x02
// are accepted; 0x03 and 0xFF stand for codes outside that range, which must change nothing.
struct SelectServiceCase {
    std::uint8_t al;
    std::uint8_t flags_after;  // from a byte 0x89 of 0x6F
    // 0x12 acknowledges an accepted code; a refused one comes back as it was passed.
    std::uint8_t al_after;
};

void PrintTo(const SelectServiceCase& c, std::ostream* os) { *os << "AL " << int{c.al}; }

class SelectService : public testing::TestWithParam<SelectServiceCase> {};

TEST_P(SelectService, ChangesOnlyBitsSevenAndFour)
{
    const auto c = GetParam();
    power_on(BiosKind::honours_selection);
    // 0x6F has bits 7 and 4 clear and the other six set, so a select that disturbs a neighbouring
    // bit shows. Code 0x00 sets bit 7 and gives 0xEF, and code 0x02 sets bit 4 and gives 0x7F.
    simulated_pc().bios_data[bios_data::display_flags] = 0x6F;
    const RegisterBlock out = video_bios(make_word(0x12, c.al), 0x0030);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::display_flags], c.flags_after);
    EXPECT_EQ(low_byte(out.ax), c.al_after);
    EXPECT_EQ(simulated_pc().displayed_lines, 400);  // until the next mode set
}

// Codes 0x01, 0x03 and 0xFF all leave the byte at 0x6F; only the returned AL tells the accepted
// 350-line selection from the two refused codes.
INSTANTIATE_TEST_SUITE_P(SelectionCodes, SelectService,
                         testing::Values(SelectServiceCase{0x00, 0xEF, 0x12},
                                         SelectServiceCase{0x01, 0x6F, 0x12},
                                         SelectServiceCase{0x02, 0x7F, 0x12},
                                         SelectServiceCase{0x03, 0x6F, 0x03},
                                         SelectServiceCase{0xFF, 0x6F, 0xFF}));

TEST(SimulatedPc, SelectDoesNothingOnTheEgaOrWithAnotherSubfunction)
{
    power_on(BiosKind::ega);
    // AX comes back unchanged, without 0x12 in AL: this is how a caller sees that the select was
    // not carried out.
    EXPECT_EQ(video_bios(0x1202, 0x0030).ax, 0x1202);
    power_on(BiosKind::honours_selection);
    // With both selection bits clear, a 400-line select taken by mistake would set bit 4 and leave
    // 0x10.
    simulated_pc().bios_data[bios_data::display_flags] = 0x00;
    EXPECT_EQ(video_bios(0x1202, 0x0010).ax, 0x1202);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::display_flags], 0x00);
}

TEST(SimulatedPc, GetModeReturnsModeWithKeepBitColumnsAndPage)
{
    power_on(BiosKind::honours_selection);
    auto& data = simulated_pc().bios_data;
    // Bit 7 of this byte is the keep bit, which get-mode returns as bit 7 of AL: mode 0x03 becomes
    // 0x83.
    data[bios_data::ega_control] = 0xE0;
    data[bios_data::active_page] = 3;
    const RegisterBlock out = video_bios(0x0F00, 0x1234);
    // AH holds the columns, 80 or 0x50, above the mode byte 0x83. Below, only BH is replaced, by
    // page 3, while the caller's BL of 0x34 survives.
    EXPECT_EQ(out.ax, 0x5083);
    EXPECT_EQ(out.bx, 0x0334);
}

TEST(SimulatedPc, SetModeRecordsTheKeepBitAndShowsTheSelectedCount)
{
    power_on(BiosKind::honours_selection);
    // Writing 0x80 into the byte stands for an earlier 200-line selection; the mode set that
    // follows puts it into effect.
    simulated_pc().bios_data[bios_data::display_flags] = 0x80;
    // Bit 7 of AL is split from the mode: the mode byte gets 0x03, and the bit turns ega_control
    // from 0x60 into 0xE0.
    video_bios(0x0083, 0);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::video_mode], 0x03);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::ega_control], 0xE0);
    EXPECT_EQ(simulated_pc().displayed_lines, 200);

    video_bios(0x0012, 0);  // a graphics mode has its own count
    // A mode set without bit 7 clears the keep bit again, so it reflects the last mode set and
    // does not accumulate.
    EXPECT_EQ(simulated_pc().bios_data[bios_data::ega_control], 0x60);
    EXPECT_EQ(simulated_pc().displayed_lines, 480);
}

TEST(SimulatedPc, PowersOnInMode3At400LinesAndLogsEveryCall)
{
    power_on(BiosKind::honours_selection);
    const auto& data = simulated_pc().bios_data;
    EXPECT_EQ(data[bios_data::video_mode], 0x03);
    EXPECT_EQ(data[bios_data::columns], 80);
    EXPECT_EQ(data[bios_data::active_page], 0);
    EXPECT_EQ(data[bios_data::ega_control], 0x60);
    EXPECT_EQ(data[bios_data::display_flags], 0x51);
    EXPECT_EQ(simulated_pc().displayed_lines, 400);

    // A copy, not a reference, so that the comparison after the call can detect a changed byte.
    const auto before = simulated_pc().bios_data;
    const RegisterBlock out = video_bios(0x0E41, 0x0007);  // a service vres never uses
    EXPECT_EQ(out.ax, 0x0E41);
    EXPECT_EQ(simulated_pc().bios_data, before);
    // Exactly one entry: powering on logs no call, and a service that does nothing is logged all
    // the same, with its registers before and after.
    ASSERT_EQ(simulated_pc().calls.size(), 1u);
    EXPECT_EQ(simulated_pc().calls[0].in.ax, 0x0E41);
    EXPECT_EQ(simulated_pc().calls[0].out.bx, 0x0007);
}

// What each kind answers at power-on and after each mode set is compared with
// the emulated PC it models (tests/emulated-pc/simulated_against_emulated_test.cpp);
// the pairings of two adapters have no emulated PC, so their model is pinned
// here.

TEST(SimulatedPc, SetsOnlyTheModesThatTheAdapterHas)
{
    // A mode set that the adapter cannot carry out, and the mode that is current afterwards. A CGA
    // asked for mode 7 stays in mode 3, and an MDA asked for mode 3 stays in mode 7.
    struct ModeCase {
        BiosKind bios;
        std::uint8_t mode;
        std::uint8_t mode_after;
    };
    for (const ModeCase& c :
         {ModeCase{BiosKind::cga, 0x07, 0x03}, ModeCase{BiosKind::mda, 0x03, 0x07},
          ModeCase{BiosKind::mcga, 0x07, 0x03},
          // An EGA on a colour display has no monochrome mode.
          ModeCase{BiosKind::ega, 0x07, 0x03}, ModeCase{BiosKind::ega_200, 0x07, 0x03}}) {
        SCOPED_TRACE(bios_kind_name(c.bios));
        power_on(c.bios);
        // Taken before the mode set, because the refused mode must leave the displayed count alone
        // too.
        const ScanLineCount lines = simulated_pc().displayed_lines;
        video_bios(c.mode, 0);
        EXPECT_EQ(simulated_pc().bios_data[bios_data::video_mode], c.mode_after);
        EXPECT_EQ(simulated_pc().displayed_lines, lines);
    }
}

// The two adapters of a pairing, each mode displayed by its own, as MODE MONO
// and MODE CO80 switch between them.
struct PairStep {
    std::uint8_t mode;
    ScanLineCount lines;
    // Bit 3 is set while the other adapter displays the mode: with mda_with_ega, mode 7 gives 0x68
    // and mode 3 gives 0x60.
    std::uint8_t ega_control;  // byte 0x87 after the mode set
};

struct PairCase {
    BiosKind bios;
    // BX must be the same after every step, since it describes the EGA and not the current mode.
    std::uint16_t ega_information_bx;  // whichever adapter is active
    std::uint8_t ega_switches;
    std::vector<PairStep> steps;  // the power-on mode first
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << bios_kind_name(c.bios); }

class TwoAdapters : public testing::TestWithParam<PairCase> {};

TEST_P(TwoAdapters, ShowEachModeOnItsOwnAdapter)
{
    const PairCase& c = GetParam();
    power_on(c.bios);
    for (const PairStep& step : c.steps) {
        SCOPED_TRACE(testing::Message() << "mode " << int{step.mode});
        // The first step checks the state that power_on leaves, so no mode is set for it.
        // Comparing addresses singles out that element even where a later step repeats its values,
        // which works only because step is a reference into c.steps.
        if (&step != &c.steps.front()) video_bios(step.mode, 0);
        const auto& data = simulated_pc().bios_data;
        EXPECT_EQ(data[bios_data::video_mode], step.mode);
        EXPECT_EQ(simulated_pc().displayed_lines, step.lines);
        EXPECT_EQ(data[bios_data::ega_control], step.ega_control);
        // The low byte of the CRTC index port: 0x3B4 in mode 7, 0x3D4 in the others. It must
        // follow the active adapter at each switch.
        EXPECT_EQ(data[bios_data::crtc_port], step.mode == 7 ? 0xB4 : 0xD4);
        // BL 0x10 asks for the EGA information. BH goes in as 0xFF, which no case expects back, so
        // a BH left unwritten fails the comparison.
        const RegisterBlock ega = video_bios(0x1200, 0xFF10);
        EXPECT_EQ(ega.bx, c.ega_information_bx);
        EXPECT_EQ(low_byte(ega.cx), c.ega_switches);
        EXPECT_NE(low_byte(video_bios(0x1A00, 0).ax), 0x1A);  // no display combination service
        EXPECT_EQ(read_port_byte(0x3CC), 0xFF);               // nothing to read back
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pairings, TwoAdapters,
    testing::Values(
        PairCase{BiosKind::mda_with_ega, 0x0003, 0x03, {{7, 350, 0x68}, {3, 350, 0x60}, {1, 350, 0x60}, {7, 350, 0x68}}},
        PairCase{BiosKind::ega_with_mda, 0x0003, 0x09, {{3, 350, 0x60}, {7, 350, 0x68}, {3, 350, 0x60}}},
        PairCase{BiosKind::cga_with_ega_mono, 0x0103, 0x05, {{3, 200, 0x6A}, {7, 350, 0x62}, {1, 200, 0x6A}}},
        PairCase{BiosKind::ega_mono_with_cga, 0x0103, 0x0B, {{7, 350, 0x62}, {3, 200, 0x6A}, {7, 350, 0x62}}}));
// clang-format on

TEST(SimulatedPc, NamesEachKindOnceAndFindsItByItsName)
{
    std::set<std::string> names;
    for (const BiosKind kind : bios_kinds()) {
        SCOPED_TRACE(bios_kind_name(kind));
        // insert reports false for a name already in the set, which would make the lookup by name
        // ambiguous.
        EXPECT_TRUE(names.insert(bios_kind_name(kind)).second);
        BiosKind found = BiosKind::honours_selection;
        ASSERT_TRUE(bios_kind_named(bios_kind_name(kind), found));
        EXPECT_EQ(found, kind);
    }
    // A failed lookup must leave the output argument alone, so it starts from a value that can be
    // recognised afterwards.
    BiosKind untouched = BiosKind::mda;
    EXPECT_FALSE(bios_kind_named("EGA", untouched));
    EXPECT_FALSE(bios_kind_named("", untouched));
    EXPECT_EQ(untouched, BiosKind::mda);
}

TEST(SimulatedPc, MovesTheCrtcOfAVgaInMode7AndSaysSoInTheMiscOutputRegister)
{
    power_on(BiosKind::honours_selection);
    video_bios(0x0007, 0);
    // Bit 0 of the miscellaneous output register is clear when the CRTC answers at 0x3B4 and 0x3B5
    // instead of the colour ports.
    EXPECT_EQ(read_port_byte(0x3CC) & 0x01, 0);
    EXPECT_EQ(simulated_pc().bios_data[bios_data::crtc_port], 0xB4);
    // The index must be written before the data port is read. Register 0x12 holds the low byte of
    // the last displayed line: 400 lines end at 399, or 0x18F, which reads as 0x8F.
    write_port_byte(0x3B4, 0x12);
    EXPECT_EQ(read_port_byte(0x3B5), 0x8F);
    EXPECT_EQ(read_port_byte(0x3D5), 0xFF);  // nothing answers at the colour port
}

TEST(SimulatedPc, HoldsInterruptsAndPutsTheFlagBackAsItWas)
{
    power_on(BiosKind::honours_selection);
    // Each hold returns the flag as it found it: enabled for the outer one, already held for the
    // inner one. Releases must run in reverse order, each with its own value, or interrupts would
    // come back on too early.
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
    // One read inside both holds, one after the inner release and one after the outer: each log
    // entry keeps the interrupt state at the moment of its own access.
    ASSERT_EQ(accesses.size(), 3u);
    EXPECT_TRUE(accesses[0].interrupts_held);
    EXPECT_TRUE(accesses[1].interrupts_held);
    EXPECT_FALSE(accesses[2].interrupts_held);
}

}  // namespace
