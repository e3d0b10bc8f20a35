#include "platform/host/simulated_pc.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "scanlines/vga_readback.h"

namespace {

SimulatedPc machine_in_use{};

// The adapters that a kind's modes are displayed by.
enum class Adapter : std::uint8_t { none, vga, ega, mcga, cga, mda };

// What each kind of BIOS and adapter does: as measured on the emulated PCs,
// and for the pairings as the EGA's switch settings describe them. Every kind
// powers on in its text mode with byte 0x87 at 0x60 and byte 0x89 at 0x51, as
// DOSBox leaves them on every machine type (only an EGA or VGA BIOS keeps
// those bytes); an EGA beside another adapter sets bit 3 of byte 0x87 while
// that adapter is active, and bit 1 where it drives a monochrome display.
struct BiosModel {
    BiosKind kind;
    Adapter colour;            // the adapter of the colour modes
    Adapter monochrome;        // the adapter of mode 7
    std::uint8_t display;      // service 0x1A's display code; 0xFF: no service 0x1A
    std::uint8_t switches;     // service 0x12/0x10's CL; 0xFF: no such service
    ScanLineCount text_lines;  // colour text modes; 0: as byte 0x89 selects
    std::uint8_t power_on_mode;
};

constexpr Adapter vga = Adapter::vga;
constexpr Adapter ega = Adapter::ega;
constexpr Adapter none = Adapter::none;

// clang-format off
constexpr BiosModel models[] = {
    // A VGA, as DOSBox's and DOSBox-X's BIOS: the selection is recorded in
    // byte 0x89 and the next text mode set displays it; mode 7 keeps its 400
    // lines, as on DOSBox (DOSBox-X's follows the selection). On both VGAs
    // service 0x1A names the colour display (0x08) in every mode, and service
    // 0x12/0x10 a monochrome one (BH 1) while mode 7 is set.
    {BiosKind::honours_selection, vga, vga, 0x08, 0x09, 0, 3},
    // A VGA, as SeaBIOS's VGA BIOS and the LGPL VGA BIOS: the selection is
    // recorded in byte 0x89, but a text mode set clears bit 7 of it and
    // always displays 400 lines.
    {BiosKind::ignores_selection, vga, vga, 0x08, 0x09, 400, 3},
    // An EGA with an enhanced colour display in its high-resolution mode
    // (switch settings 0x9): text at 350 lines, no mode 7. No select service
    // (0x12/0x30), no display combination service (0x1A), and registers that
    // cannot be read back: every port reads 0xFF.
    {BiosKind::ega, ega, none, 0xFF, 0x09, 350, 3},
    // The same EGA with the enhanced display in its 200-line mode (switch
    // settings 0x8): colour text at 200 lines.
    {BiosKind::ega_200, ega, none, 0xFF, 0x08, 200, 3},
    // An MCGA: service 0x1A names an analog colour display (0x0C); text at
    // 400 lines; no service 0x12 and no mode 7.
    {BiosKind::mcga, Adapter::mcga, none, 0x0C, 0xFF, 400, 3},
    // A CGA, as a PCjr and a Tandy: neither service 0x1A nor 0x12; text at
    // 200 lines; no mode 7.
    {BiosKind::cga, Adapter::cga, none, 0xFF, 0xFF, 200, 3},
    // An MDA, as a Hercules card: neither service; mode 7 alone, at 350 lines.
    {BiosKind::mda, none, Adapter::mda, 0xFF, 0xFF, 350, 7},
    // Two adapters, the name's first one active at power-on; mode 7 makes the
    // monochrome one active, any other mode the colour one (as MODE MONO and
    // MODE CO80 do). The EGA BIOS answers service 0x12/0x10 whichever is
    // active, for the EGA and its own display, and sets bit 3 of byte 0x87
    // while the other adapter is active. No service 0x1A.
    //   An MDA (350 lines), beside an EGA with an enhanced colour display at
    //   high resolution (switch settings 0x3: the MDA is the primary display).
    {BiosKind::mda_with_ega, ega, Adapter::mda, 0xFF, 0x03, 350, 7},
    //   The same pair with the EGA the primary display (switch settings 0x9).
    {BiosKind::ega_with_mda, ega, Adapter::mda, 0xFF, 0x09, 350, 3},
    //   A CGA (200 lines), beside an EGA with a monochrome display (350 lines,
    //   mode 7 alone; switch settings 0x5: the CGA is the primary display).
    {BiosKind::cga_with_ega_mono, Adapter::cga, ega, 0xFF, 0x05, 200, 3},
    //   The same pair with the EGA the primary display (switch settings 0xB).
    {BiosKind::ega_mono_with_cga, Adapter::cga, ega, 0xFF, 0x0B, 200, 7},
};
// clang-format on

constexpr bool rows_in_kind_order()
{
    for (std::size_t i = 0; i < std::size(models); ++i) {
        if (models[i].kind != static_cast<BiosKind>(i)) return false;
    }
    return true;
}
static_assert(rows_in_kind_order() && std::size(models) == std::size(bios_kind_names),
              "one row a kind, in the order of BiosKind");

constexpr auto kinds_in_order = [] {
    std::array<BiosKind, std::size(models)> kinds{};
    for (std::size_t i = 0; i < kinds.size(); ++i) kinds[i] = models[i].kind;
    return kinds;
}();

const BiosModel& model_of(BiosKind kind) { return models[static_cast<std::size_t>(kind)]; }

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

// The adapter that displays a mode: mode 7 the monochrome one, any other
// the colour one.
Adapter adapter_of_mode(BiosKind bios, std::uint8_t mode)
{
    const BiosModel& model = model_of(bios);
    return mode == 0x07 ? model.monochrome : model.colour;
}

bool is_vga(BiosKind bios) { return model_of(bios).colour == Adapter::vga; }

// The count a BIOS that honours the selection programs for a text mode, from
// byte 0x89. Bit 4 (400) wins over bit 7 (200) when both are set.
ScanLineCount selected_text_lines(std::uint8_t display_flags)
{
    if (display_flags & 0x10u) return 400;
    if (display_flags & 0x80u) return 200;
    return 350;
}

void select_vertical_resolution(SimulatedPc& machine, RegisterBlock& out)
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

// Service 0x12/0x10: BH 1 for a monochrome display (an EGA's own display,
// whichever adapter is active; a VGA's while mode 7 is set), BL the memory
// size (3: 256 KB), CH the feature bits, CL the switch settings.
void report_ega_information(const SimulatedPc& machine, RegisterBlock& out)
{
    const bool monochrome = is_vga(machine.bios) ? machine.monochrome : machine.ega_monochrome;
    out.bx = make_word(monochrome ? 1 : 0, 0x03);
    out.cx = make_word(0x00, machine.ega_switches);
}

// Where the CRT controller answers, as bit 0 of the Miscellaneous Output
// register says.
std::uint16_t crtc_index_port(const SimulatedPc& machine)
{
    return crtc_port_of(machine.miscellaneous_output);
}

void get_video_mode(SimulatedPc& machine, RegisterBlock& out)
{
    const auto& data = machine.bios_data;
    const auto mode = static_cast<std::uint8_t>(data[bios_data::video_mode] |
                                                (data[bios_data::ega_control] & 0x80u));
    out.ax = make_word(data[bios_data::columns], mode);
    out.bx = make_word(data[bios_data::active_page], low_byte(out.bx));
}

// Service 0x1A, sub-function 0x00: the active display, and no second one. A
// VGA names its colour display in mode 7 too, as every VGA BIOS measured does.
void read_display_combination(const SimulatedPc& machine, RegisterBlock& out)
{
    if (low_byte(out.ax) != 0x00) return;
    out.ax = make_word(high_byte(out.ax), 0x1A);
    out.bx = machine.display_code;
}

ScanLineCount text_mode_lines(SimulatedPc& machine)
{
    std::uint8_t& flags = machine.bios_data[bios_data::display_flags];
    switch (machine.bios) {
    // Mode 7 keeps its own 400 lines, whatever was selected, as on DOSBox.
    case BiosKind::honours_selection: return machine.monochrome ? 400 : selected_text_lines(flags);
    case BiosKind::ignores_selection: flags = static_cast<std::uint8_t>(flags & 0x7Fu); return 400;
    default: break;
    }
    // Mode 7 is an MDA's or an EGA's on a monochrome display: 350 lines.
    return machine.monochrome ? 350 : model_of(machine.bios).text_lines;
}

void set_video_mode(SimulatedPc& machine, const RegisterBlock& in)
{
    const auto requested = low_byte(in.ax);
    const auto mode = static_cast<std::uint8_t>(requested & 0x7Fu);
    const ModeTiming timing = mode_timing(mode);
    const Adapter adapter = adapter_of_mode(machine.bios, mode);
    if (!timing.supported || adapter == Adapter::none) return;

    auto& data = machine.bios_data;
    data[bios_data::video_mode] = mode;
    data[bios_data::columns] = timing.columns;
    data[bios_data::active_page] = 0;
    // Where an EGA sits beside the adapter that displays the mode, its BIOS
    // hands the mode set on and marks itself inactive.
    const bool ega_inactive =
        !is_vga(machine.bios) && machine.ega_switches != 0xFF && adapter != Adapter::ega;
    data[bios_data::ega_control] =
        static_cast<std::uint8_t>((data[bios_data::ega_control] & 0x77u) | (requested & 0x80u) |
                                  (ega_inactive ? bios_data::ega_inactive_bit : 0u));
    machine.monochrome = mode == 0x07;
    const std::uint16_t crtc_port = machine.monochrome ? monochrome_crtc_port : colour_crtc_port;
    data[bios_data::crtc_port] = low_byte(crtc_port);
    data[bios_data::crtc_port + 1] = high_byte(crtc_port);
    program_crtc(machine, timing.text ? text_mode_lines(machine) : timing.graphics_lines,
                 timing.text);
}

// The register pair, if any, whose index or data register sits at port;
// data_port tells which of the two.
RegisterPair* register_pair_at(SimulatedPc& machine, std::uint16_t port, bool& data_port)
{
    data_port = (port & 1u) != 0;
    const auto index_port = static_cast<std::uint16_t>(port & ~1u);
    if (index_port == graphics_controller_port) return &machine.graphics;
    if (index_port == crtc_index_port(machine)) return &machine.crtc;
    return nullptr;
}

}  // namespace

const char* bios_kind_name(BiosKind kind)
{
    return bios_kind_names[static_cast<std::size_t>(kind)];
}

std::span<const BiosKind> bios_kinds() { return kinds_in_order; }

bool bios_kind_named(const char* name, BiosKind& kind)
{
    for (const BiosKind each : kinds_in_order) {
        if (std::strcmp(name, bios_kind_name(each)) == 0) {
            kind = each;
            return true;
        }
    }
    return false;
}

SimulatedPc& simulated_pc() { return machine_in_use; }

void program_crtc(SimulatedPc& machine, ScanLineCount lines, bool text)
{
    // The values of the standard VGA modes: vertical display end, overflow
    // and maximum scan line; 200-line modes scan each line twice. Bits 7 and
    // 6 of the Miscellaneous Output register tell the monitor the count
    // through the sync polarities.
    std::uint8_t display_end = 0x8F;
    std::uint8_t overflow = 0x1F;
    std::uint8_t maximum_scan_line = text ? 0x4F : 0x40;
    std::uint8_t miscellaneous_output = 0x67;
    if (lines == 350) {
        display_end = 0x5D;
        maximum_scan_line = text ? 0x4D : 0x40;
        miscellaneous_output = 0xA3;
    } else if (lines == 200) {
        maximum_scan_line = text ? 0xC7 : 0xC1;
        miscellaneous_output = 0x63;
    } else if (lines == 480) {
        display_end = 0xDF;
        overflow = 0x3E;
        miscellaneous_output = 0xE3;
    }
    if (machine.monochrome) miscellaneous_output &= 0xFEu;
    auto& crtc = machine.crtc.data;
    crtc[crtc_vertical_register] = lines == 480 ? 0x0B : 0xBF;  // vertical total: 525 or 449
    crtc[crtc_vertical_display_end_register] = display_end;
    crtc[crtc_overflow_register] = overflow;
    crtc[crtc_maximum_scan_line_register] = maximum_scan_line;
    machine.miscellaneous_output = miscellaneous_output;
    machine.graphics.data[graphics_miscellaneous_register] =
        text ? (machine.monochrome ? 0x0A : 0x0E) : 0x05;
    machine.displayed_lines = lines;
}

void power_on(BiosKind bios)
{
    SimulatedPc& machine = machine_in_use;
    const BiosModel& model = model_of(bios);
    machine.bios = bios;
    machine.display_combination = model.display != 0xFF;
    machine.display_code = model.display;
    machine.ega_switches = model.switches;
    machine.ega_monochrome = model.monochrome == Adapter::ega;
    machine.interrupts_enabled = true;
    machine.bios_data.fill(0);
    // 256 KB on the adapter (bits 6 and 5); bit 1: the EGA drives a monochrome display.
    machine.bios_data[bios_data::ega_control] = machine.ega_monochrome ? 0x62 : 0x60;
    machine.bios_data[bios_data::display_flags] = 0x51;
    machine.monochrome = false;
    machine.crtc.data.fill(0);
    machine.graphics.data.fill(0);
    RegisterBlock set_mode{};
    set_mode.ax = model.power_on_mode;
    set_video_mode(machine, set_mode);
    machine.crtc.index = 0x0F;
    machine.graphics.index = 0x08;
    machine.calls.clear();
    machine.data_reads.clear();
    machine.port_accesses.clear();
}

RegisterBlock video_bios_service(SimulatedPc& machine, const RegisterBlock& in)
{
    RegisterBlock out = in;
    out.carry = 0;
    switch (high_byte(in.ax)) {
    case 0x12:
        if (low_byte(in.bx) == 0x30 && is_vga(machine.bios)) {
            select_vertical_resolution(machine, out);
        }
        if (low_byte(in.bx) == 0x10 && machine.ega_switches != 0xFF) {
            report_ega_information(machine, out);
        }
        break;
    case 0x0F: get_video_mode(machine, out); break;
    case 0x00: set_video_mode(machine, in); break;
    case 0x1A:
        if (machine.display_combination) read_display_combination(machine, out);
        break;
    default: break;
    }
    return out;
}

extern "C" std::uint16_t video_bios_call(RegisterBlock& block)
{
    SimulatedPc& machine = simulated_pc();
    const RegisterBlock in = block;
    block = video_bios_service(machine, in);
    machine.calls.push_back({in, block});
    return block.ax;
}

std::uint8_t read_bios_data_byte(std::uint16_t offset)
{
    SimulatedPc& machine = simulated_pc();
    machine.data_reads.push_back(offset);
    return machine.bios_data[offset];
}

std::uint8_t read_port_byte(std::uint16_t port)
{
    SimulatedPc& machine = simulated_pc();
    // A port that nothing answers reads as all ones; so do the registers of
    // an adapter older than the VGA, which cannot be read back.
    std::uint8_t value = 0xFF;
    if (is_vga(machine.bios)) {
        bool data_port = false;
        RegisterPair* pair = register_pair_at(machine, port, data_port);
        if (pair != nullptr) value = data_port ? pair->data[pair->index] : pair->index;
        if (port == miscellaneous_output_read_port) value = machine.miscellaneous_output;
    }
    machine.port_accesses.push_back({false, port, value, !machine.interrupts_enabled});
    return value;
}

void write_port_byte(std::uint16_t port, std::uint8_t value)
{
    SimulatedPc& machine = simulated_pc();
    machine.port_accesses.push_back({true, port, value, !machine.interrupts_enabled});
    bool data_port = false;
    RegisterPair* pair = register_pair_at(machine, port, data_port);
    if (pair == nullptr) return;
    if (data_port) {
        pair->data[pair->index] = value;
    } else {
        pair->index = value;
    }
}

// The processor flags word: bit 9 is the interrupt flag, bit 1 is always set.
std::uint16_t hold_interrupts()
{
    SimulatedPc& machine = simulated_pc();
    const auto flags = static_cast<std::uint16_t>(machine.interrupts_enabled ? 0x0202 : 0x0002);
    machine.interrupts_enabled = false;
    return flags;
}

void release_interrupts(std::uint16_t saved_flags)
{
    simulated_pc().interrupts_enabled = (saved_flags & 0x0200u) != 0;
}
