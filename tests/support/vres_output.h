#pragma once

// What vres prints, byte for byte, with the platform's line end (a line feed
// on the host, CR LF under DOS), and the runs whose reports follow from one
// displayed count: shared by the host tests, the emulated-PC tests and, through
// expected_runs.cpp, the browser tests.

#include <string>
#include <vector>

inline std::string report_text(const std::string& count, const std::string& line_end)
{
    return line_end + "Current vertical resolution (scan lines) is " + count + line_end;
}

// The report line as the host program prints it.
inline std::string host_report(const std::string& count) { return report_text(count, "\n"); }

inline std::string error_text(const std::string& line_end)
{
    return line_end + "Error: Scan lines value should be 200, 350, or 400" + line_end;
}

inline std::string not_386_text(const std::string& line_end)
{
    return line_end + "VRES requires an 80386 or later processor" + line_end;
}

// One run: its argument ("" for none), the exit status and the count reported.
struct ExpectedRun {
    std::string argument;
    int status;
    int lines;
};

// VRES, VRES 200, VRES 350 and VRES 400, in that order, on a PC whose
// adapter displays one count in text modes whatever is asked: each run
// reports that count, and a request for another fails with status 3.
inline std::vector<ExpectedRun> fixed_count_runs(int lines)
{
    std::vector<ExpectedRun> runs{{"", 0, lines}};
    for (const int asked : {200, 350, 400}) {
        runs.push_back({std::to_string(asked), asked == lines ? 0 : 3, lines});
    }
    return runs;
}

// The count that a VGA displays at power-on, before any selection.
inline constexpr int power_on_lines = 400;

// VRES, VRES 200, VRES 350 and VRES 400, in that order, on a freshly booted
// PC whose adapter displays the count selected: the plain VRES reports the
// count of power-on, and each request reports the count asked for.
inline std::vector<ExpectedRun> selected_count_runs()
{
    std::vector<ExpectedRun> runs{{"", 0, power_on_lines}};
    for (const int asked : {200, 350, 400}) runs.push_back({std::to_string(asked), 0, asked});
    return runs;
}
