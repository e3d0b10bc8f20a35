#include "scanlines/scan_line_selection.h"

namespace {

constexpr std::uint8_t select_vertical_resolution = 0x12;
constexpr std::uint8_t select_vertical_resolution_subfunction = 0x30;
constexpr std::uint8_t get_video_mode = 0x0F;
constexpr std::uint8_t set_video_mode = 0x00;

std::uint8_t selection_code(ScanLineCount count)
{
    if (count == 200) return 0x00;
    if (count == 350) return 0x01;
    return 0x02;  // 400
}

}  // namespace

void select_scan_lines(ScanLineCount count)
{
    RegisterBlock block{};

    block.ax = make_word(select_vertical_resolution, selection_code(count));
    block.bx = make_word(0x00, select_vertical_resolution_subfunction);
    video_bios_call(block);

    // BX keeps whatever the select call left in it.
    block.ax = make_word(get_video_mode, 0x00);
    video_bios_call(block);

    // The mode byte goes back exactly as returned, its top bit included: that
    // bit asks the BIOS to keep the screen's contents.
    block.ax = make_word(set_video_mode, low_byte(block.ax));
    video_bios_call(block);
}
