// The host program as a user runs it: its exact bytes on standard output,
// nothing on standard error, and its exit status.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/simulated_pc.h"
#include "tests/support/choice.h"
#include "tests/support/printable.h"
#include "tests/support/spawned_process.h"
#include "tests/support/vres_output.h"

namespace {

// Runs vres with the arguments, and with VRES_BIOS set to bios unless that
// is null.
Finished run_program(const std::vector<std::string>& arguments, const char* bios = nullptr)
{
    std::vector<std::string> command{VRES_PROGRAM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_process({.command = command,
                        .environment = {bios == nullptr ? std::string("VRES_BIOS")
                                                        : std::string("VRES_BIOS=") + bios}});
}

const std::string error_line = error_text("\n");

struct ProgramCase {
    const char* bios;  // VRES_BIOS, or null for none
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
};

void PrintTo(const ProgramCase& c, std::ostream* os)
{
    if (c.bios != nullptr) *os << "VRES_BIOS=" << c.bios << " ";
    *os << "vres";
    for (const auto& argument : c.arguments) *os << " [" << printable(argument) << "]";
}

class HostProgram : public testing::TestWithParam<ProgramCase> {};

TEST_P(HostProgram, PrintsExactlyTheExpectedBytes)
{
    const auto& c = GetParam();
    const Finished finished = run_program(c.arguments, c.bios);
    EXPECT_EQ(finished.status, c.status);
    EXPECT_EQ(finished.out, c.out);
    EXPECT_EQ(finished.err, c.err);
}

// Every kind that the build made from platform/host/bios-kinds.
std::vector<std::string> kind_names()
{
    std::vector<std::string> names;
    for (const BiosKind kind : bios_kinds()) names.push_back(bios_kind_name(kind));
    return names;
}

const std::string unknown_bios =
    "vres: VRES_BIOS names no simulated BIOS: use " + either(kind_names()) + "\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    CommandLines, HostProgram,
    testing::Values(
        ProgramCase{nullptr, {}, 0, host_report("400"), ""},
        ProgramCase{nullptr, {"350"}, 0, host_report("350"), ""},
        ProgramCase{nullptr, {"200"}, 0, host_report("200"), ""},
        ProgramCase{nullptr, {"300"}, 1, error_line, ""},
        ProgramCase{nullptr, {""}, 1, error_line, ""},
        // Each run starts from a freshly powered-on VGA: 400, not the 350 above.
        ProgramCase{nullptr, {"350", "400"}, 0, host_report("400"), ""},
        // The simulated BIOS that the environment names.
        ProgramCase{"honours-selection", {"350"}, 0, host_report("350"), ""},
        ProgramCase{"ignores-selection", {"200"}, 3, host_report("400"), ""},
        ProgramCase{"ignores-selection", {"400"}, 0, host_report("400"), ""},
        ProgramCase{"ega", {"200"}, 3, host_report("350"), ""},
        ProgramCase{"ega", {"350"}, 0, host_report("350"), ""},
        ProgramCase{"ega-200", {}, 0, host_report("200"), ""},
        ProgramCase{"mcga", {"350"}, 3, host_report("400"), ""},
        ProgramCase{"cga", {"200"}, 0, host_report("200"), ""},
        ProgramCase{"mda", {"400"}, 3, host_report("350"), ""},
        ProgramCase{"mda-with-ega", {"200"}, 3, host_report("350"), ""},
        ProgramCase{"ega-with-mda", {}, 0, host_report("350"), ""},
        ProgramCase{"cga-with-ega-mono", {"350"}, 3, host_report("200"), ""},
        ProgramCase{"ega-mono-with-cga", {"350"}, 0, host_report("350"), ""},
        // An unknown kind, or an empty one, runs nothing: not even a rejected
        // argument is looked at.
        ProgramCase{"ignores", {"200"}, 64, "", unknown_bios},
        ProgramCase{"", {"350"}, 64, "", unknown_bios},
        ProgramCase{"EGA", {"300"}, 64, "", unknown_bios}));
// clang-format on

}  // namespace
