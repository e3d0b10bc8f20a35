#include "app/run.h"

#include "app/decimal_conversion.h"
#include "app/decimal_format.h"
#include "app/standard_output.h"
#include "scanlines/scan_line_readback.h"
#include "scanlines/scan_line_selection.h"

namespace {

bool is_accepted_count(std::int16_t value) { return value == 200 || value == 350 || value == 400; }

// A count of 0 is no count: neither requested nor read back.
void write_report(ScanLineCount scan_lines)
{
    char digits[decimal_text_capacity];
    const char* count = "unknown";
    if (scan_lines != 0) count = format_decimal(static_cast<std::uint16_t>(scan_lines), digits);
    write_text("\nCurrent vertical resolution (scan lines) is ");
    write_text(count);
    write_text("\n");
}

}  // namespace

int run_vres(int argc, const char* const argv[])
{
    ScanLineCount requested = 0;  // none

    // Only a single argument is looked at; none, or two and more, only report.
    if (argc == 2) {
        const DecimalConversion conversion = convert_decimal(argv[1]);
        if (!conversion.has_number || !is_accepted_count(conversion.value)) {
            write_text("\nError: Scan lines value should be 200, 350, or 400\n");
            return 1;
        }
        requested = conversion.value;
        select_scan_lines(requested);
    }

    const ScanLineReading reading = read_scan_lines();
    // Where nothing can be read back, the report shows the count requested.
    const ScanLineCount scan_lines =
        reading.source == ReadingSource::none ? requested : reading.count;
    write_report(scan_lines);
    // The adapter shows whether a selection took effect; where only the BIOS
    // data area speaks, the BIOS is taken at its word.
    return requested != 0 && reading.source == ReadingSource::adapter && scan_lines != requested
               ? 3
               : 0;
}
