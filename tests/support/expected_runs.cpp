// Prints, as one JSON object, what the browser tests expect VRES to say on
// the page, from vres_output.h, where the C++ tests take it too:
//   report    the report line without its count
//   selected  the runs on a PC whose adapter displays the count selected
//   fixed     the runs on a PC of each fixed count, by count
// Each run: {"argument": "350", "status": 0, "lines": 350}.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/vres_output.h"

namespace {

// The texts printed are VRES's own and the decimal digits of a count: no
// character that JSON would have escaped.
std::string runs_json(const std::vector<ExpectedRun>& runs)
{
    std::string text = "[";
    for (const ExpectedRun& run : runs) {
        if (text.size() > 1) text += ", ";
        text += "{\"argument\": \"" + run.argument + "\", \"status\": " + std::to_string(run.status) +
                ", \"lines\": " + std::to_string(run.lines) + "}";
    }
    return text + "]";
}

}  // namespace

int main()
{
    std::string fixed;
    for (const int lines : {200, 350, 400}) {
        if (!fixed.empty()) fixed += ", ";
        fixed += "\"" + std::to_string(lines) + "\": " + runs_json(fixed_count_runs(lines));
    }
    const std::string json = "{\"report\": \"" + report_text("", "") + "\", \"selected\": " +
                             runs_json(selected_count_runs()) + ", \"fixed\": {" + fixed + "}}\n";
    return std::fputs(json.c_str(), stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
}
