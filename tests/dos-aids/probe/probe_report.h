#pragma once

// What PROBE.COM prints, written through the platform operations alone, so
// that the host tests print the same line from the simulated PC and compare
// it, field by field, with what PROBE.COM printed on an emulated PC.

// Sets the video mode that argument names in decimal ("7": mode 7), where it
// names one, then writes one line of names, each followed by its value: what
// the CRT controller at the port that the BIOS data area names is set to
// display, the BIOS data area bytes that vres depends on (mode, columns,
// crtc-port, control 0x87, flags 0x89), service 0x1A's AL and BL, service
// 0x12/0x10's BH, BL and CL, and the Miscellaneous Output register:
//   lines 400 vertical-display-end 399 maximum-scan-line 0x4F vertical-displayed 0xBF
//   mode 3 columns 80 crtc-port 0x03D4 control 0x60 flags 0x11
//   display-combination 0x1A display-code 0x08 ega-display 0x00 ega-memory 0x03
//   ega-switches 0x09 miscellaneous-output 0x67
// vertical-displayed is register 6: a 6845's character rows (CGA, MDA), a
// VGA's vertical total. Registers that cannot be read back read 0xFF.
void run_probe(const char* argument);
