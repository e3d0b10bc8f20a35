#include "platform/host/simulated_vga.h"

namespace {

SimulatedVga machine_in_use{};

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

// The count a VGA BIOS programs for a text mode, from byte 0x89. Bit 4 (400)
// wins over bit 7 (200) when both are set.
ScanLineCount text_mode_lines(std::uint8_t display_flags)
{
    if (display_flags & 0x10u) return 400;
    if (display_flags & 0x80u) return 200;
    return 350;
}

void select_vertical_resolution(SimulatedVga& machine, RegisterBlock& out)
{
    std::uint8_t& flags = machine.bios_data[bios_data::display_flags];
    switch (low_byte(out.ax)) {
    case 0x00: flags = static_cast<std::uint8_t>((flags & ~0x10u) | 0x80u); break;
    case 0x01: flags = static_cast<std::uint8_t>(flags & ~0x90u); break;
    case 0x02: flags = static_cast<std::uint8_t>((flags & ~0x80u) | 0x10u); break;
    default: return;
    }
    out.ax = make_word(high_byte(out.ax), 0x12);
}

void get_video_mode(SimulatedVga& machine, RegisterBlock& out)
{
    const auto& data = machine.bios_data;
    const auto mode = static_cast<std::uint8_t>(data[bios_data::video_mode] |
                                                (data[bios_data::video_control] & 0x80u));
    out.ax = make_word(data[bios_data::columns], mode);
    out.bx = make_word(data[bios_data::active_page], low_byte(out.bx));
}

void set_video_mode(SimulatedVga& machine, const RegisterBlock& in)
{
    const auto requested = low_byte(in.ax);
    const auto mode = static_cast<std::uint8_t>(requested & 0x7Fu);
    const ModeTiming timing = mode_timing(mode);
    if (!timing.supported) return;

    auto& data = machine.bios_data;
    data[bios_data::video_mode] = mode;
    data[bios_data::columns] = timing.columns;
    data[bios_data::active_page] = 0;
    data[bios_data::video_control] =
        static_cast<std::uint8_t>((data[bios_data::video_control] & 0x7Fu) | (requested & 0x80u));
    if (!timing.text) {
        machine.displayed_lines = timing.graphics_lines;
    } else if (machine.adapter == AdapterKind::vga) {
        machine.displayed_lines = text_mode_lines(data[bios_data::display_flags]);
    } else {
        machine.displayed_lines = 350;
    }
}

}  // namespace

SimulatedVga& simulated_vga() { return machine_in_use; }

void power_on(AdapterKind adapter)
{
    SimulatedVga& machine = machine_in_use;
    machine.adapter = adapter;
    machine.select_reports_failure = false;
    machine.bios_data.fill(0);
    machine.bios_data[bios_data::video_mode] = 0x03;
    machine.bios_data[bios_data::columns] = 80;
    machine.bios_data[bios_data::active_page] = 0;
    machine.bios_data[bios_data::video_control] = 0x60;
    machine.bios_data[bios_data::display_flags] = 0x11;
    machine.displayed_lines = adapter == AdapterKind::vga ? 400 : 350;
    machine.calls.clear();
    machine.data_reads.clear();
}

RegisterBlock video_bios_service(SimulatedVga& machine, const RegisterBlock& in)
{
    RegisterBlock out = in;
    out.carry = 0;
    switch (high_byte(in.ax)) {
    case 0x12:
        if (low_byte(in.bx) != 0x30) break;
        if (machine.adapter == AdapterKind::vga) select_vertical_resolution(machine, out);
        if (machine.select_reports_failure) out.carry = 1;
        break;
    case 0x0F: get_video_mode(machine, out); break;
    case 0x00: set_video_mode(machine, in); break;
    default: break;
    }
    return out;
}

std::uint16_t video_bios_call(RegisterBlock& block)
{
    SimulatedVga& machine = simulated_vga();
    const RegisterBlock in = block;
    block = video_bios_service(machine, in);
    machine.calls.push_back({in, block});
    return block.ax;
}

std::uint8_t read_bios_data_byte(std::uint16_t offset)
{
    SimulatedVga& machine = simulated_vga();
    machine.data_reads.push_back(offset);
    return machine.bios_data[offset];
}
