#pragma once

// A simulated PC video subsystem for the host build: the video BIOS services
// that vres uses, the BIOS data area bytes they keep, and the count of scan
// lines the adapter is actually displaying. The host definitions of
// video_bios_call and read_bios_data_byte act on the machine that
// simulated_vga() returns.

#include <array>
#include <cstdint>
#include <vector>

#include "scanlines/scan_line_count.h"
#include "scanlines/scan_line_selection.h"

enum class AdapterKind {
    vga,
    ega,  // knows no vertical-resolution select: service 0x12/0x30 does nothing
};

// Offsets in the BIOS data area (segment 0x0040).
namespace bios_data {
constexpr std::uint16_t video_mode = 0x49;
constexpr std::uint16_t columns = 0x4A;
constexpr std::uint16_t active_page = 0x62;
constexpr std::uint16_t video_control = 0x87;  // bit 7: last mode set kept the screen
constexpr std::uint16_t display_flags = 0x89;  // bits 7 and 4: lines for text modes
}  // namespace bios_data

struct BiosCall {
    RegisterBlock in;
    RegisterBlock out;
};

struct SimulatedVga {
    AdapterKind adapter;
    bool select_reports_failure;                  // service 0x12/0x30 returns with carry set
    std::array<std::uint8_t, 0x10000> bios_data;  // every offset of segment 0x0040
    ScanLineCount displayed_lines;
    std::vector<BiosCall> calls;            // every video BIOS call, in order
    std::vector<std::uint16_t> data_reads;  // every BIOS data area offset read
};

// The machine that the platform operations act on.
SimulatedVga& simulated_vga();

// Resets simulated_vga() to a freshly powered-on adapter of the given kind:
// mode 3, 80 columns, page 0, byte 0x87 = 0x60, byte 0x89 = 0x11, and 400
// lines displayed (350 on the EGA), with empty logs.
void power_on(AdapterKind adapter);

// What the simulated video BIOS does for one call: updates the machine and
// returns the registers as the service leaves them. Logs nothing.
RegisterBlock video_bios_service(SimulatedVga& machine, const RegisterBlock& in);
