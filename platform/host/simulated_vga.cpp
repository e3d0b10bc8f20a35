/*
 * Keeps one simulated VGA or EGA in memory and answers BIOS calls, BIOS data reads and port
 * accesses from it. A BIOS call is dispatched on AH; a resolution selection changes only byte
 * 0x89, and a later text mode set turns that byte into a line count and programs the CRT
 * controller registers with it. Port reads then return those registers through the index and data
 * pairs. The entry points share one global machine and append to its logs, so power_on has to run
 * first to give it a defined state.
 */
#include "platform/host/simulated_vga.h"

#include <cstring>

#include "scanlines/displayed_scan_lines.h"

namespace {

SimulatedVga machine_in_use{};

// What a mode set needs to know about a mode. A text mode's line count depends on the BIOS kind
// and byte 0x89, so text rows carry 0 and text_mode_lines supplies the count.
struct ModeTiming {
    bool supported;
    bool text;
    std::uint8_t columns;
    ScanLineCount graphics_lines;  // for graphics modes only
};

ModeTiming mode_timing(std::uint8_t mode)
{
    switch (mode) {
    case 0x00:
    case 0x01: return {true, true, 40, 0};
    case 0x02:
    case 0x03:
    case 0x07: return {true, true, 80, 0};
    case 0x04:
    case 0x05:
    case 0x0D:
    case 0x13: return {true, false, 40, 200};
    case 0x06:
    case 0x0E: return {true, false, 80, 200};
    case 0x0F:
    case 0x10: return {true, false, 80, 350};
    case 0x11:
    case 0x12: return {true, false, 80, 480};
    default: return {false, false, 0, 0};
    }
}

// The count a BIOS that honours the selection programs for a text mode, from
// byte 0x89. Bit 4 (400) wins over bit 7 (200) when both are set.
ScanLineCount selected_text_lines(std::uint8_t display_flags)
{
    if (display_flags & 0x10u) return 400;
    if (display_flags & 0x80u) return 200;
    return 350;
}

// Records the selection in byte 0x89 without touching the CRT controller; the displayed count
// changes at the next mode set. From 0x11, AL 0 gives 0x81 (200 lines), AL 1 gives 0x01 (350) and
// AL 2 leaves 0x11 (400).
void select_vertical_resolution(SimulatedVga& machine, RegisterBlock& out)
{
    std::uint8_t& flags = machine.bios_data[bios_data::display_flags];
    switch (low_byte(out.ax)) {
    case 0x00: flags = static_cast<std::uint8_t>((flags & ~0x10u) | 0x80u); break;
    case 0x01: flags = static_cast<std::uint8_t>(flags & ~0x90u); break;
    case 0x02: flags = static_cast<std::uint8_t>((flags & ~0x80u) | 0x10u); break;
    // An unknown selection leaves both the byte and AL as they were, so AL does not come back as
    // 0x12.
    default: return;
    }
    out.ax = make_word(high_byte(out.ax), 0x12);
}

// Where the CRT controller answers: a VGA moves it for a monochrome mode.
std::uint16_t crtc_port_of(const SimulatedVga& machine)
{
    return machine.monochrome ? monochrome_crtc_port : colour_crtc_port;
}

// Bit 7 of byte 0x87 is merged into AL, so a caller that passes AL back to service 0x00 repeats
// the keep-the-screen request: mode 3 with byte 0x87 at 0xE0 returns AL 0x83. BL is passed
// through.
void get_video_mode(SimulatedVga& machine, RegisterBlock& out)
{
    const auto& data = machine.bios_data;
    const auto mode = static_cast<std::uint8_t>(data[bios_data::video_mode] |
                                                (data[bios_data::video_control] & 0x80u));
    out.ax = make_word(data[bios_data::columns], mode);
    out.bx = make_word(data[bios_data::active_page], low_byte(out.bx));
}

// Service 0x1A, sub-function 0x00: the active display is a VGA with a colour
// or a monochrome monitor, and there is no second display.
void read_display_combination(const SimulatedVga& machine, RegisterBlock& out)
{
    if (low_byte(out.ax) != 0x00) return;
    out.ax = make_word(high_byte(out.ax), 0x1A);
    out.bx = machine.monochrome ? 0x0007 : 0x0008;
}

// Call this only for a text mode set, since it can change byte 0x89. On ignores_selection, a
// 200-line selection turns 0x51 into 0xC1; the mode set then clears bit 7, leaving 0x41, and
// displays 400 lines.
ScanLineCount text_mode_lines(SimulatedVga& machine)
{
    std::uint8_t& flags = machine.bios_data[bios_data::display_flags];
    switch (machine.bios) {
    case BiosKind::honours_selection: return selected_text_lines(flags);
    case BiosKind::ignores_selection: flags = static_cast<std::uint8_t>(flags & 0x7Fu); return 400;
    case BiosKind::ega: break;
    }
    return 350;
}

void set_video_mode(SimulatedVga& machine, const RegisterBlock& in)
{
    const auto requested = low_byte(in.ax);
    const auto mode = static_cast<std::uint8_t>(requested & 0x7Fu);
    const ModeTiming timing = mode_timing(mode);
    // An unsupported mode returns before any write, so the previous mode stays fully in place.
    if (!timing.supported) return;

    auto& data = machine.bios_data;
    data[bios_data::video_mode] = mode;
    data[bios_data::columns] = timing.columns;
    data[bios_data::active_page] = 0;
    // Bit 7 of the request is kept here rather than in the mode byte: request 0x83 stores mode
    // 0x03 and turns byte 0x87 from 0x60 into 0xE0.
    data[bios_data::video_control] =
        static_cast<std::uint8_t>((data[bios_data::video_control] & 0x7Fu) | (requested & 0x80u));
    // Must be set before the next steps: both crtc_port_of and program_crtc read it.
    machine.monochrome = mode == 0x07;
    const std::uint16_t crtc_port = crtc_port_of(machine);
    data[bios_data::crtc_port] = low_byte(crtc_port);
    data[bios_data::crtc_port + 1] = high_byte(crtc_port);
    program_crtc(machine, timing.text ? text_mode_lines(machine) : timing.graphics_lines,
                 timing.text);
}

// The register pair, if any, whose index or data register sits at port;
// data_port tells which of the two.
RegisterPair* register_pair_at(SimulatedVga& machine, std::uint16_t port, bool& data_port)
{
    const std::uint16_t crtc_port = crtc_port_of(machine);
    // Index ports are even and their data ports odd, so 0x3CF splits into index port 0x3CE and
    // data_port true. data_port is set even when no pair is found.
    data_port = (port & 1u) != 0;
    const auto index_port = static_cast<std::uint16_t>(port & ~1u);
    if (index_port == graphics_controller_port) return &machine.graphics;
    // Only the base in use answers: in mode 7 a pair is found at 0x3B4 and none at 0x3D4.
    if (index_port == crtc_port) return &machine.crtc;
    return nullptr;
}

}  // namespace

// Matches the whole name, case included, and leaves kind untouched when nothing matches.
bool bios_kind_named(const char* name, BiosKind& kind)
{
    struct Named {
        const char* name;
        BiosKind kind;
    };
    static constexpr Named names[] = {{"honours-selection", BiosKind::honours_selection},
                                      {"ignores-selection", BiosKind::ignores_selection},
                                      {"ega", BiosKind::ega}};
    for (const Named& named : names) {
        if (std::strcmp(name, named.name) == 0) {
            kind = named.kind;
            return true;
        }
    }
    return false;
}

SimulatedVga& simulated_vga() { return machine_in_use; }

// The values decode back to the count through crtc_displayed_lines. For 400 lines, overflow bit 1
// adds 0x100 to 0x8F, giving 0x18F, or 399, plus one. 350 uses 0x15D and 480 uses 0x1DF in the
// same way. 200 keeps the 400-line end and sets bit 7 of the maximum scan line, which halves it.
void program_crtc(SimulatedVga& machine, ScanLineCount lines, bool text)
{
    // The values of the standard VGA modes: vertical display end, overflow
    // and maximum scan line. 200-line modes scan each line twice.
    std::uint8_t display_end = 0x8F;
    std::uint8_t overflow = 0x1F;
    std::uint8_t maximum_scan_line = text ? 0x4F : 0x40;
    if (lines == 350) {
        display_end = 0x5D;
        maximum_scan_line = text ? 0x4D : 0x40;
    } else if (lines == 200) {
        maximum_scan_line = text ? 0xC7 : 0xC1;
    } else if (lines == 480) {
        display_end = 0xDF;
        overflow = 0x3E;
    }
    auto& crtc = machine.crtc.data;
    crtc[crtc_vertical_display_end_register] = display_end;
    crtc[crtc_overflow_register] = overflow;
    crtc[crtc_maximum_scan_line_register] = maximum_scan_line;
    // Bit 0 is clear in both text values and set in the graphics one; is_text_mode tests that bit.
    machine.graphics.data[graphics_miscellaneous_register] =
        text ? (machine.monochrome ? 0x0A : 0x0E) : 0x05;
    // Stored apart from the registers, so later port writes to the CRT controller do not change
    // it.
    machine.displayed_lines = lines;
}

void power_on(BiosKind bios)
{
    SimulatedVga& machine = machine_in_use;
    machine.bios = bios;
    machine.select_reports_failure = false;
    machine.bios_data.fill(0);
    machine.bios_data[bios_data::video_mode] = 0x03;
    machine.bios_data[bios_data::columns] = 80;
    machine.bios_data[bios_data::active_page] = 0;
    machine.bios_data[bios_data::crtc_port] = low_byte(colour_crtc_port);
    machine.bios_data[bios_data::crtc_port + 1] = high_byte(colour_crtc_port);
    machine.bios_data[bios_data::video_control] = 0x60;
    machine.bios_data[bios_data::display_flags] = bios == BiosKind::ignores_selection ? 0x51 : 0x11;
    machine.monochrome = false;
    machine.crtc.data.fill(0);
    machine.graphics.data.fill(0);
    // Comes after the register arrays are cleared, which would wipe its values, and after
    // monochrome is reset, which it reads.
    program_crtc(machine, bios == BiosKind::ega ? 350 : 400, true);
    machine.crtc.index = 0x0F;
    machine.graphics.index = 0x08;
    machine.calls.clear();
    machine.data_reads.clear();
    machine.port_accesses.clear();
}

// The result starts as a copy of the input, so a service this BIOS lacks returns its registers
// unchanged apart from carry. That is how a caller detects absence: on the EGA, service 0x1A
// leaves AL at 0x00 instead of 0x1A.
RegisterBlock video_bios_service(SimulatedVga& machine, const RegisterBlock& in)
{
    RegisterBlock out = in;
    out.carry = 0;
    const bool vga = machine.bios != BiosKind::ega;
    switch (high_byte(in.ax)) {
    case 0x12:
        if (low_byte(in.bx) != 0x30) break;
        if (vga) select_vertical_resolution(machine, out);
        // Only carry reports the failure; on a VGA the selection has already been recorded in byte
        // 0x89.
        if (machine.select_reports_failure) out.carry = 1;
        break;
    case 0x0F: get_video_mode(machine, out); break;
    case 0x00: set_video_mode(machine, in); break;
    case 0x1A:
        if (vga) read_display_combination(machine, out);
        break;
    default: break;
    }
    return out;
}

std::uint16_t video_bios_call(RegisterBlock& block)
{
    SimulatedVga& machine = simulated_vga();
    // The block is both input and output, so the input is copied for the log before it is
    // overwritten.
    const RegisterBlock in = block;
    block = video_bios_service(machine, in);
    machine.calls.push_back({in, block});
    return block.ax;
}

// Logs the offset; the simulated services reach bios_data directly and leave no entry.
std::uint8_t read_bios_data_byte(std::uint16_t offset)
{
    SimulatedVga& machine = simulated_vga();
    machine.data_reads.push_back(offset);
    return machine.bios_data[offset];
}

std::uint8_t read_port_byte(std::uint16_t port)
{
    SimulatedVga& machine = simulated_vga();
    bool data_port = false;
    RegisterPair* pair = register_pair_at(machine, port, data_port);
    // A port that nothing answers reads as all ones; so do the EGA's
    // write-only registers.
    std::uint8_t value = 0xFF;
    if (pair != nullptr && machine.bios != BiosKind::ega) {
        value = data_port ? pair->data[pair->index] : pair->index;
    }
    // Logged once the value is known, and also for ports that nothing answers.
    machine.port_accesses.push_back({false, port, value});
    return value;
}

// A write to an index port selects the register that later data accesses reach. Writes that no
// register takes are still logged, and the EGA accepts writes although its registers read back as
// 0xFF.
void write_port_byte(std::uint16_t port, std::uint8_t value)
{
    SimulatedVga& machine = simulated_vga();
    machine.port_accesses.push_back({true, port, value});
    bool data_port = false;
    RegisterPair* pair = register_pair_at(machine, port, data_port);
    if (pair == nullptr) return;
    if (data_port) {
        pair->data[pair->index] = value;
    } else {
        pair->index = value;
    }
}
