#pragma once

// A simulated PC video subsystem for the host build: the video BIOS services
// that vres uses, the BIOS data area bytes they keep, the VGA registers that
// vres reads back, and the count of scan lines the adapter is actually
// displaying. The host definitions of video_bios_call, read_bios_data_byte,
// read_port_byte and write_port_byte act on the machine that simulated_vga()
// returns.

#include <array>
#include <cstdint>
#include <vector>

#include "scanlines/scan_line_count.h"
#include "scanlines/scan_line_selection.h"

// The video BIOSes that have been measured on emulated PCs.
enum class BiosKind {
    // As DOSBox's and DOSBox-X's: the selection is recorded in byte 0x89 and
    // the next text mode set displays it.
    honours_selection,
    // As SeaBIOS's VGA BIOS and the LGPL VGA BIOS: the selection is recorded
    // in byte 0x89, but a text mode set clears bit 7 of it and always
    // displays 400 lines. Byte 0x89 is 0x51 at power-on.
    ignores_selection,
    // An EGA: no select service (0x12/0x30), no display combination service
    // (0x1A), and CRT controller registers that cannot be read back.
    ega,
};

// The names that the host program's VRES_BIOS takes: "honours-selection",
// "ignores-selection", "ega". Returns false for any other name.
bool bios_kind_named(const char* name, BiosKind& kind);

// Offsets in the BIOS data area (segment 0x0040).
namespace bios_data {
constexpr std::uint16_t video_mode = 0x49;
constexpr std::uint16_t columns = 0x4A;
constexpr std::uint16_t active_page = 0x62;
constexpr std::uint16_t crtc_port = 0x63;      // a word: 0x3D4, or 0x3B4 in mode 7
constexpr std::uint16_t video_control = 0x87;  // bit 7: last mode set kept the screen
constexpr std::uint16_t display_flags = 0x89;  // bits 7 and 4: lines for text modes
}  // namespace bios_data

struct BiosCall {
    RegisterBlock in;
    RegisterBlock out;
};

struct PortAccess {
    bool write;
    std::uint16_t port;
    std::uint8_t value;  // written, or read
};

// An index register and the data registers behind it.
struct RegisterPair {
    std::uint8_t index;
    std::array<std::uint8_t, 0x100> data;  // every index, so none is out of range
};

struct SimulatedVga {
    BiosKind bios;
    bool select_reports_failure;                  // service 0x12/0x30 returns with carry set
    std::array<std::uint8_t, 0x10000> bios_data;  // every offset of segment 0x0040
    ScanLineCount displayed_lines;
    bool monochrome;                        // the CRT controller answers at 0x3B4 rather than 0x3D4
    RegisterPair crtc;                      // 0x3D4/0x3D5 (0x3B4/0x3B5 when monochrome)
    RegisterPair graphics;                  // 0x3CE/0x3CF
    std::vector<BiosCall> calls;            // every video BIOS call, in order
    std::vector<std::uint16_t> data_reads;  // every BIOS data area offset read
    std::vector<PortAccess> port_accesses;  // every port read and write, in order
};

// The machine that the platform operations act on.
SimulatedVga& simulated_vga();

// Resets simulated_vga() to a freshly powered-on adapter with the given BIOS:
// mode 3, 80 columns, page 0, byte 0x87 = 0x60, byte 0x89 = 0x11 (0x51 for
// ignores_selection), 400 lines displayed (350 on the EGA), the CRT
// controller's index at 0x0F and the graphics controller's at 0x08, and
// empty logs.
void power_on(BiosKind bios);

// What the simulated video BIOS does for one call: updates the machine and
// returns the registers as the service leaves them. Logs nothing.
RegisterBlock video_bios_service(SimulatedVga& machine, const RegisterBlock& in);

// Programs the CRT controller as a VGA BIOS does for a mode that displays the
// given count (200, 350, 400 or 480) and records that count as displayed.
void program_crtc(SimulatedVga& machine, ScanLineCount lines, bool text);
