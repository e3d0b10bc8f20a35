#pragma once

// The cases that the emulated-PC tests run, and how a PC's output is read:
// VRES.COM with a command tail, its exact output and exit status, and, where
// the case says so, PROBE.COM after it to read what the adapter displays.
// The PCs that show their console text mark each program's run in it:
//   === run NAME TAIL
//   ...the program's output...
//   === status N

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/spawned_process.h"
#include "tests/support/test_files.h"
#include "tests/support/vres_output.h"

// A folder of one test's own, new for each run, so that tests run in
// parallel share no file: NAME-XXXXXX in a short folder for temporary files
// (TMPDIR where its path is short, /tmp otherwise), because the emulators
// take paths into fixed-size buffers. It stays where the test failed, for a
// look at what the emulator left, and goes where it passed.
struct TestFolder {
    std::filesystem::path path;

    explicit TestFolder(const std::string& name)
    {
        const char* tmpdir = std::getenv("TMPDIR");
        const std::string base = tmpdir != nullptr && *tmpdir == '/' && std::strlen(tmpdir) <= 40
                                     ? std::string(tmpdir)
                                     : std::string("/tmp");
        std::string pattern = (std::filesystem::path(base) / ("vres-" + name + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
        EXPECT_FALSE(path.empty()) << "no folder " << pattern;
    }
    ~TestFolder()
    {
        if (!path.empty() && !testing::Test::HasFailure()) std::filesystem::remove_all(path);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
};

struct DosCase {
    std::string tail;  // what follows "VRES" on the DOS command line
    int status;
    std::string output;
    int probed_lines;  // 0: the adapter is not probed after this case
};

struct CaseResult {
    int status;  // 3 stands for 3 or more
    std::string output;
    std::string probe;
};

inline const std::string error_output = error_text("\r\n");
inline const std::string not_386_output = not_386_text("\r\n");

inline std::string report(int lines) { return report_text(std::to_string(lines), "\r\n"); }

// Expected runs as DOS command tails, PROBE.COM after each where probed.
inline std::vector<DosCase> cases_of(const std::vector<ExpectedRun>& runs, bool probed)
{
    std::vector<DosCase> cases;
    for (const ExpectedRun& run : runs) {
        cases.push_back({run.argument.empty() ? "" : " " + run.argument, run.status, report(run.lines),
                         probed ? run.lines : 0});
    }
    return cases;
}

// The fixed-count runs (see fixed_count_runs) as DOS command tails.
inline std::vector<DosCase> fixed_count_cases(int lines) { return cases_of(fixed_count_runs(lines), false); }

// VRES, VRES 200, VRES 350 and VRES 400 on a VGA whose BIOS honours the
// selection (see selected_count_runs): each count selected is displayed, as
// PROBE.COM checks after each run.
inline std::vector<DosCase> honoured_selection_cases() { return cases_of(selected_count_runs(), true); }

// The number that follows a word in the probe's line, or -1.
inline int probed(const std::string& probe, const std::string& name)
{
    std::istringstream in(probe);
    for (std::string word; in >> word;) {
        int value = 0;
        if (word == name && in >> value) return value;
    }
    return -1;
}

// Runs a command, the program first, with the variables given set over the
// tests' environment, its standard output and standard error in a file;
// returns its exit status (128 + N where signal N ended it, -1 where it did
// not start).
inline int run_command(const std::vector<std::string>& command, const std::filesystem::path& output,
                       const std::vector<std::string>& environment = {})
{
    const Finished run =
        run_process({.command = command, .environment = environment, .error_with_output = true});
    write_file(output, run.status == -1 ? run.err : run.out);
    return run.status;
}

struct ProgramRun {
    std::string title;  // NAME TAIL
    std::string output;
    int status;
};

// The runs marked in a console text, in order; a run with no status line
// (the text ended inside it) has status -1.
inline std::vector<ProgramRun> marked_runs(const std::string& text)
{
    const std::string run_mark = "=== run ";
    const std::string status_mark = "=== status ";
    std::vector<ProgramRun> runs;
    std::size_t at = text.find(run_mark);
    while (at != std::string::npos) {
        const std::size_t title_end = text.find("\r\n", at);
        if (title_end == std::string::npos) break;
        ProgramRun run{text.substr(at + run_mark.size(), title_end - at - run_mark.size()), "", -1};
        const std::size_t body = title_end + 2;
        std::size_t status_at = text.find(status_mark, body);
        while (status_at != std::string::npos && status_at != body && text[status_at - 1] != '\n') {
            status_at = text.find(status_mark, status_at + 1);
        }
        const std::size_t next = text.find(run_mark, body);
        if (status_at != std::string::npos && (next == std::string::npos || status_at < next)) {
            run.output = text.substr(body, status_at - body);
            run.status = std::atoi(text.c_str() + status_at + status_mark.size());
        } else {
            run.output =
                text.substr(body, next == std::string::npos ? std::string::npos : next - body);
        }
        runs.push_back(run);
        at = next;
    }
    return runs;
}

// The results of the cases from the marked runs: each case's VRES run, then
// its PROBE run where it has one.
inline std::vector<CaseResult> case_results(const std::vector<ProgramRun>& runs,
                                            const std::vector<DosCase>& cases)
{
    std::vector<CaseResult> results;
    std::size_t next = 0;
    for (const DosCase& c : cases) {
        CaseResult result{-1, "", ""};
        if (next < runs.size()) {
            result.status = runs[next].status;
            result.output = runs[next].output;
            ++next;
        }
        if (c.probed_lines != 0 && next < runs.size()) result.probe = runs[next++].output;
        results.push_back(result);
    }
    return results;
}

inline void expect_cases(const std::vector<CaseResult>& results, const std::vector<DosCase>& cases)
{
    ASSERT_EQ(results.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + ": VRES" + cases[i].tail);
        const CaseResult& result = results[i];
        EXPECT_EQ(result.status, cases[i].status);
        EXPECT_EQ(result.output, cases[i].output);
        if (cases[i].probed_lines != 0) {
            EXPECT_EQ(probed(result.probe, "lines"), cases[i].probed_lines) << result.probe;
            // The mode set again is the mode that was current: 80x25 colour text.
            EXPECT_EQ(probed(result.probe, "mode"), 3) << result.probe;
            EXPECT_EQ(probed(result.probe, "columns"), 80) << result.probe;
        }
    }
}
