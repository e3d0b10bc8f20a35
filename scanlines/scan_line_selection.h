#pragma once

#include "machine/operations.h"
#include "scanlines/scan_line_count.h"

// Asks the video BIOS for the given count (200, 350 or 400, nothing else) and
// sets the current video mode again so that the count takes effect.
void select_scan_lines(ScanLineCount count);
