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

#include "platform/operations.h"
#include "platform/video_state.h"
#include "scanlines/scan_line_count.h"

// The video BIOSes and adapters that have been measured on emulated PCs, and
// the pairings of an EGA beside an MDA or a CGA. Every kind powers on in its
// text mode with byte 0x87 at 0x60 and byte 0x89 at 0x51, as DOSBox leaves
// them on every machine type (only an EGA or VGA BIOS keeps those bytes);
// an EGA beside another adapter sets bit 3 of byte 0x87 while that adapter
// is active, and bit 1 where it drives a monochrome display.
enum class BiosKind {
    // A VGA, as DOSBox's and DOSBox-X's BIOS: the selection is recorded in
    // byte 0x89 and the next text mode set displays it; mode 7 keeps its 400
    // lines, as on DOSBox (DOSBox-X's follows the selection). On both VGAs
    // service 0x1A names the colour display (0x08) in every mode, and service
    // 0x12/0x10 a monochrome one (BH 1) while mode 7 is set.
    honours_selection,
    // A VGA, as SeaBIOS's VGA BIOS and the LGPL VGA BIOS: the selection is
    // recorded in byte 0x89, but a text mode set clears bit 7 of it and
    // always displays 400 lines.
    ignores_selection,
    // An EGA with an enhanced colour display in its high-resolution mode
    // (switch settings 0x9): text at 350 lines, no mode 7. No select service
    // (0x12/0x30), no display combination service (0x1A), and registers that
    // cannot be read back: every port reads 0xFF.
    ega,
    // The same EGA with the enhanced display in its 200-line mode (switch
    // settings 0x8): colour text at 200 lines.
    ega_200,
    // An MCGA: service 0x1A names an analog colour display (0x0C); text at
    // 400 lines; no service 0x12 and no mode 7.
    mcga,
    // A CGA, as a PCjr and a Tandy: neither service 0x1A nor 0x12; text at
    // 200 lines; no mode 7.
    cga,
    // An MDA, as a Hercules card: neither service; mode 7 alone, at 350 lines.
    mda,
    // Two adapters, the name's first one active at power-on; mode 7 makes the
    // monochrome one active, any other mode the colour one (as MODE MONO and
    // MODE CO80 do). The EGA BIOS answers service 0x12/0x10 whichever is
    // active, for the EGA and its own display, and sets bit 3 of byte 0x87
    // while the other adapter is active. No service 0x1A.
    //   An MDA (350 lines), beside an EGA with an enhanced colour display at
    //   high resolution (switch settings 0x3: the MDA is the primary display).
    mda_with_ega,
    //   The same pair with the EGA the primary display (switch settings 0x9).
    ega_with_mda,
    //   A CGA (200 lines), beside an EGA with a monochrome display (350 lines,
    //   mode 7 alone; switch settings 0x5: the CGA is the primary display).
    cga_with_ega_mono,
    //   The same pair with the EGA the primary display (switch settings 0xB).
    ega_mono_with_cga,
};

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
