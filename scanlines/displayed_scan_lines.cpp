#include "scanlines/displayed_scan_lines.h"

#include "machine/operations.h"
#include "scanlines/bios_data_area.h"
#include "scanlines/vga_readback.h"

namespace {

// The monochrome text mode of an MDA, a Hercules card and an EGA on a
// monochrome display, at 350 lines.
constexpr std::uint8_t monochrome_text_mode = 0x07;

constexpr std::uint8_t display_combination_service = 0x1A;
constexpr std::uint8_t alternate_select_service = 0x12;
constexpr std::uint8_t ega_information_subfunction = 0x10;

// Display codes of service 0x1A.
constexpr std::uint8_t mda_display = 0x01;
constexpr std::uint8_t cga_display = 0x02;
constexpr std::uint8_t ega_colour_display = 0x04;
constexpr std::uint8_t ega_monochrome_display = 0x05;
constexpr std::uint8_t vga_monochrome_display = 0x07;
constexpr std::uint8_t vga_colour_display = 0x08;
// An MCGA names 0x0A to 0x0C: a digital colour, an analog monochrome or an
// analog colour display.
constexpr std::uint8_t mcga_digital_colour_display = 0x0A;
constexpr std::uint8_t mcga_analog_colour_display = 0x0C;

constexpr ScanLineReading displays(ScanLineCount lines) { return {ReadingSource::adapter, lines}; }

bool is_monochrome_mode()
{
    return read_bios_data_byte(bios_data::video_mode) == monochrome_text_mode;
}

// What an adapter older than the VGA displays. An EGA BIOS answers service
// 0x12/0x10 with its memory size in BL (0 to 3; where none answers, BL stays
// 0x10), BH 1 when the EGA drives a monochrome display, and its switch
// settings in CL. It answers for its EGA even while the adapter beside it is
// the active one. Where no EGA is active, the mode tells the adapter that is:
// mode 7 a monochrome one, any other a colour one.
ScanLineReading read_pre_vga_scan_lines(RegisterBlock& block)
{
    block.ax = make_word(alternate_select_service, 0x00);
    block.bx = ega_information_subfunction;
    video_bios_call(block);
    const bool ega_active =
        low_byte(block.bx) <= 3 &&
        (read_bios_data_byte(bios_data::ega_control) & bios_data::ega_inactive_bit) == 0;
    const std::uint8_t switches = low_byte(block.cx) & 0x0Fu;
    const bool high_resolution = switches == 0x03 || switches == 0x09;
    if (ega_active && (high_byte(block.bx) == 1 || high_resolution)) return displays(350);
    return displays(is_monochrome_mode() ? 350 : 200);
}

}  // namespace

ScanLineReading read_displayed_scan_lines()
{
    RegisterBlock block{};
    block.ax = make_word(display_combination_service, 0x00);
    video_bios_call(block);
    if (low_byte(block.ax) == display_combination_service) {
        const std::uint8_t display = low_byte(block.bx);
        if (display == vga_colour_display || display == vga_monochrome_display) {
            return read_vga_scan_lines();
        }
        if (display >= mcga_digital_colour_display && display <= mcga_analog_colour_display) {
            return displays(400);
        }
        if (display == mda_display) return displays(350);
        if (display == cga_display) return displays(200);
        if (display != ega_colour_display && display != ega_monochrome_display) {
            return {ReadingSource::none, 0};
        }
    }
    // An EGA named as the active display, or a BIOS that knows no service
    // 0x1A: one older than the VGA's.
    return read_pre_vga_scan_lines(block);
}
