#include "scanlines/displayed_scan_lines.h"

#include "scanlines/scan_line_readback.h"
#include "scanlines/scan_line_selection.h"

namespace {

constexpr std::uint8_t display_combination_service = 0x1A;
constexpr std::uint8_t vga_monochrome_display = 0x07;
constexpr std::uint8_t vga_colour_display = 0x08;

// Service 0x1A, sub-function 0x00: AL comes back as 0x1A where the service
// exists, and BL names the active display. An EGA, CGA or MDA BIOS leaves
// AX alone; an MCGA names a display code of its own.
bool active_display_is_vga()
{
    RegisterBlock block{};
    block.ax = make_word(display_combination_service, 0x00);
    video_bios_call(block);
    const std::uint8_t display = low_byte(block.bx);
    return low_byte(block.ax) == display_combination_service &&
           (display == vga_monochrome_display || display == vga_colour_display);
}

}  // namespace

std::uint8_t read_indexed_register(std::uint16_t index_port, std::uint8_t index)
{
    const std::uint8_t saved_index = read_port_byte(index_port);
    write_port_byte(index_port, index);
    const std::uint8_t value = read_port_byte(static_cast<std::uint16_t>(index_port + 1));
    write_port_byte(index_port, saved_index);
    return value;
}

DisplayedScanLines read_displayed_scan_lines()
{
    if (!active_display_is_vga()) return {false, 0};
    if (!is_text_mode(
            read_indexed_register(graphics_controller_port, graphics_miscellaneous_register))) {
        return {false, 0};
    }

    // Only the two places where a VGA's CRT controller can answer are read.
    const std::uint16_t crtc_port =
        make_word(read_bios_data_byte(crtc_port_offset + 1), read_bios_data_byte(crtc_port_offset));
    if (crtc_port != colour_crtc_port && crtc_port != monochrome_crtc_port) return {false, 0};

    const std::uint8_t vertical_display_end =
        read_indexed_register(crtc_port, crtc_vertical_display_end_register);
    const std::uint8_t overflow = read_indexed_register(crtc_port, crtc_overflow_register);
    const std::uint8_t maximum_scan_line =
        read_indexed_register(crtc_port, crtc_maximum_scan_line_register);
    return {true, crtc_displayed_lines(vertical_display_end, overflow, maximum_scan_line)};
}
