#pragma once

#include <cstdint>

// A number of scan lines. The counts that mean anything to the adapter are
// 200, 350 and 400; the type is signed and 32 bits wide on every build.
using ScanLineCount = std::int32_t;
