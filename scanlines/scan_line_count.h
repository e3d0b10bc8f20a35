#pragma once

#include <cstdint>

// A number of scan lines. The counts that mean anything to the adapter are
// 200, 350 and 400; what a CRT controller can be set to stays below 1025, so
// 16 bits hold every count, and 16-bit arithmetic is what the DOS build does
// best.
using ScanLineCount = std::int16_t;
