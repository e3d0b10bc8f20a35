#pragma once

// A simulated PC video subsystem for the host build: the video BIOS services
// that vres uses, the BIOS data area bytes they keep, the VGA registers that
// vres reads back, the interrupt flag, and the count of scan lines the
// adapter is actually displaying. The host definitions of the platform
// operations act on the machine that simulated_pc() returns.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/operations.h"
#include "platform/video_state.h"
#include "scanlines/scan_line_count.h"

// The video BIOSes and adapters that have been measured on emulated PCs, and
// the pairings of an EGA beside an MDA or a CGA: BiosKind, one enumerator a
// row of platform/host/bios-kinds, which the build makes bios_kinds.h from
// (simulated_pc.cpp says what each kind does).
#include "platform/host/bios_kinds.h"

// The name of each kind, as the host program's VRES_BIOS takes it
// ("honours-selection", "ega-200", "cga-with-ega-mono", ...).
const char* bios_kind_name(BiosKind kind);

// Every kind, in the order of BiosKind.
std::span<const BiosKind> bios_kinds();

// Sets kind to the kind of that name; returns false for any other name.
bool bios_kind_named(const char* name, BiosKind& kind);

struct BiosCall {
    RegisterBlock in;
    RegisterBlock out;
};

struct PortAccess {
    bool write;
    std::uint16_t port;
    std::uint8_t value;    // written, or read
    bool interrupts_held;  // maskable interrupts were off
};

// An index register and the data registers behind it.
struct RegisterPair {
    std::uint8_t index;
    std::array<std::uint8_t, 0x100> data;  // every index, so none is out of range
};

struct SimulatedPc {
    BiosKind bios;
    bool display_combination;                     // service 0x1A answers
    std::uint8_t display_code;                    // its BL for a colour display
    std::uint8_t ega_switches;                    // service 0x12/0x10's CL; 0xFF: no such service
    bool ega_monochrome;                          // the EGA drives a monochrome display
    std::array<std::uint8_t, 0x10000> bios_data;  // every offset of segment 0x0040
    ScanLineCount displayed_lines;
    bool monochrome;                        // mode 7 is set
    bool interrupts_enabled;                // the processor's interrupt flag
    std::uint8_t miscellaneous_output;      // bit 0: the CRT controller at 0x3D4, not 0x3B4
    RegisterPair crtc;                      // 0x3D4/0x3D5 or 0x3B4/0x3B5, as bit 0 says
    RegisterPair graphics;                  // 0x3CE/0x3CF
    std::vector<BiosCall> calls;            // every video BIOS call, in order
    std::vector<std::uint16_t> data_reads;  // every BIOS data area offset read
    std::vector<PortAccess> port_accesses;  // every port read and write, in order
};

// The machine that the platform operations act on.
SimulatedPc& simulated_pc();

// Resets simulated_pc() to a freshly powered-on PC with the given BIOS: the
// display code and switch settings of the kind, its power-on mode (mode 7
// where the active adapter is monochrome, mode 3 otherwise) with its columns,
// page 0, byte 0x87 and byte 0x89 as the kind's comment says, the text lines
// of the active adapter displayed (400 on the VGAs), interrupts enabled, the
// CRT controller's index at 0x0F and the graphics controller's at 0x08, and
// empty logs.
void power_on(BiosKind bios);

// What the simulated video BIOS does for one call: updates the machine and
// returns the registers as the service leaves them. Logs nothing.
RegisterBlock video_bios_service(SimulatedPc& machine, const RegisterBlock& in);

// Programs the CRT controller and the Miscellaneous Output register as a VGA
// BIOS does for a mode that displays the given count (200, 350, 400 or 480)
// and records that count as displayed.
void program_crtc(SimulatedPc& machine, ScanLineCount lines, bool text);
