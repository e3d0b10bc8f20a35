#include "app/run.h"

#include "app/decimal_conversion.h"
#include "app/decimal_format.h"
#include "app/standard_output.h"
#include "scanlines/scan_line_readback.h"
#include "scanlines/scan_line_selection.h"

namespace {

bool is_accepted_count(std::int32_t value) { return value == 200 || value == 350 || value == 400; }

void write_report(bool count_known, ScanLineCount scan_lines)
{
    write_text("\nCurrent vertical resolution (scan lines) is ");
    if (count_known) {
        char digits[decimal_text_capacity];
        write_standard_output(digits, format_decimal(scan_lines, digits));
    } else {
        write_text("unknown");
    }
    write_text("\n");
}

}  // namespace

int run_vres(int argc, const char* const argv[])
{
    ScanLineCount scan_lines = 0;
    bool count_known = false;

    // Only a single argument is looked at; none, or two and more, only report.
    if (argc == 2) {
        const DecimalConversion requested = convert_decimal(argv[1]);
        if (!requested.has_number || !is_accepted_count(requested.value)) {
            write_text("\nError: Scan lines value should be");
            write_text(" 200, 350, or 400\n");
            return 1;
        }
        scan_lines = requested.value;
        count_known = true;
        select_scan_lines(scan_lines);
    }

    const ScanLineReading reading = read_scan_lines();
    int status = 0;
    if (reading.known) {
        // Until now a count is known only when one was requested. The adapter
        // shows whether it took effect; where the adapter cannot be read
        // back, the BIOS is taken at its word.
        if (count_known && reading.displayed && reading.count != scan_lines) status = 3;
        scan_lines = reading.count;
        count_known = true;
    }
    write_report(count_known, scan_lines);
    return status;
}
