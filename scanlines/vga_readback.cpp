/*
 * Takes a VGA's text-mode line count from its registers: the graphics controller tells first
 * whether a text mode is set, and only then is the CRT controller located and read.
 */
#include "scanlines/vga_readback.h"

#include "machine/operations.h"

void read_indexed_registers(std::uint16_t index_port, const std::uint8_t* indexes,
                            std::uint8_t* values, std::uint8_t count)
{
    const std::uint8_t saved_index = read_port_byte(index_port);
    for (std::uint8_t i = 0; i != count; ++i) {
        write_port_byte(index_port, indexes[i]);
        values[i] = read_port_byte(static_cast<std::uint16_t>(index_port + 1));
    }
    write_port_byte(index_port, saved_index);
}

ScanLineReading read_vga_scan_lines()
{
    static constexpr std::uint8_t graphics_indexes[] = {graphics_miscellaneous_register};
    static constexpr std::uint8_t crtc_indexes[] = {crtc_vertical_display_end_register,
                                                    crtc_overflow_register,
                                                    crtc_maximum_scan_line_register};
    ScanLineReading reading{ReadingSource::none, 0};
    const std::uint16_t saved_flags = hold_interrupts();
    std::uint8_t graphics_miscellaneous;
    read_indexed_registers(graphics_controller_port, graphics_indexes, &graphics_miscellaneous, 1);
    if (is_text_mode(graphics_miscellaneous)) {
        const std::uint16_t crtc_port =
            crtc_port_of(read_port_byte(miscellaneous_output_read_port));
        std::uint8_t crtc[3];
        read_indexed_registers(crtc_port, crtc_indexes, crtc, 3);
        // The arguments follow the order of crtc_indexes. For example, 0x8F with overflow 0x02
        // gives 0x18F (399), so 400 lines, or 200 when bit 7 of the third value is set.
        reading = {ReadingSource::adapter, crtc_displayed_lines(crtc[0], crtc[1], crtc[2])};
    }
    // A graphics mode comes through here too; an early return above would skip the release.
    release_interrupts(saved_flags);
    return reading;
}
