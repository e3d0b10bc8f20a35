#include "scanlines/vga_readback.h"

#include "platform/operations.h"

std::uint8_t read_indexed_register(std::uint16_t index_port, std::uint8_t index)
{
    const std::uint8_t saved_index = read_port_byte(index_port);
    write_port_byte(index_port, index);
    const std::uint8_t value = read_port_byte(static_cast<std::uint16_t>(index_port + 1));
    write_port_byte(index_port, saved_index);
    return value;
}

ScanLineReading read_vga_scan_lines()
{
    ScanLineReading reading{ReadingSource::none, 0};
    const std::uint16_t saved_flags = hold_interrupts();
    if (is_text_mode(
            read_indexed_register(graphics_controller_port, graphics_miscellaneous_register))) {
        const std::uint16_t crtc_port = crtc_port_of(read_port_byte(miscellaneous_output_read_port));
        // One statement each: the order of the reads is the order written.
        const std::uint8_t vertical_display_end =
            read_indexed_register(crtc_port, crtc_vertical_display_end_register);
        const std::uint8_t overflow = read_indexed_register(crtc_port, crtc_overflow_register);
        const std::uint8_t maximum_scan_line =
            read_indexed_register(crtc_port, crtc_maximum_scan_line_register);
        reading = {ReadingSource::adapter,
                   crtc_displayed_lines(vertical_display_end, overflow, maximum_scan_line)};
    }
    release_interrupts(saved_flags);
    return reading;
}
