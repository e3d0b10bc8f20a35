// The command lines of the tools in tools/, the GNU way: --help and -h print
// the usage and exit 0, options stand anywhere, "--" ends them, and a command
// line a tool refuses exits 64 with one line that says what is wrong. None of
// these cases installs, builds or starts anything.

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "tests/tools/case_name.h"
#include "tests/tools/spawned_tool.h"

namespace {

// A tool of tools/, by its file name (which names its test case too).
struct Tool {
    std::string name;
};

void PrintTo(const Tool& tool, std::ostream* os) { *os << tool.name; }

const std::vector<Tool> tools = {
    {"dosrun"},          {"run"},          {"test"},           {"setup"},
    {"screenshots"},     {"dosbox-batch"}, {"dosbox-x-batch"}, {"dosbox-x-batch.js"},
    {"boot-floppy-run"},
};

std::filesystem::path work_for(const std::string& name)
{
    std::string folder = "command-line-";
    for (const char c : name) folder += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return std::filesystem::path(WORK_DIR) / folder;
}

class Help : public testing::TestWithParam<Tool> {};

TEST_P(Help, PrintsTheUsageOnStandardOutputAndExitsZero)
{
    const std::string& tool = GetParam().name;
    const ToolRun help = run_tool(tool, {"--help"}, std::nullopt, work_for(tool + "-help"));
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // The usage names the tool's command line, and the help options.
    EXPECT_NE(help.out.find("\n  tools/" + tool), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("-h, --help"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("#"), std::string::npos) << help.out;

    const ToolRun h = run_tool(tool, {"-h"}, std::nullopt, work_for(tool + "-h"));
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.err, "");
    EXPECT_EQ(h.out, help.out);
}

INSTANTIATE_TEST_SUITE_P(Tools, Help, testing::ValuesIn(tools));

struct Refusal {
    std::string tool;
    std::vector<std::string> arguments;
    std::optional<std::string> timeout;  // VRES_EMULATOR_TIMEOUT
    std::string what;                    // what is wrong, as the tool says it
};

void PrintTo(const Refusal& c, std::ostream* os)
{
    *os << case_name(c.tool, c.arguments, c.timeout);
}

class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, ExitsSixtyFour)
{
    const Refusal& c = GetParam();
    std::string name = c.tool + "-" + c.timeout.value_or("unset");
    for (const auto& argument : c.arguments) name += "-" + argument.substr(0, 20);
    const ToolRun run = run_tool(c.tool, c.arguments, c.timeout, work_for(name));
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.tool + ": " + c.what + "; see 'tools/" + c.tool + " --help'\n");
}

const std::string positive = "VRES_EMULATOR_TIMEOUT must be a positive number of seconds, not ";
const std::string kinds =
    "honours-selection, ignores-selection, ega, ega-200, mcga, cga, mda, mda-with-ega, "
    "ega-with-mda, cga-with-ega-mono or ega-mono-with-cga, not ";
const std::string tools_dir = SOURCE_DIR "/tools";

// clang-format off
const std::vector<Refusal> refusals = {
    Refusal{"dosrun", {"--frobnicate"}, std::nullopt, "unknown option --frobnicate"},
    Refusal{"dosrun", {"-x"}, std::nullopt, "unknown option -x"},
    Refusal{"dosrun", {"350", "--frobnicate=1"}, std::nullopt, "unknown option --frobnicate"},
    Refusal{"dosrun", {"--pc"}, std::nullopt, "--pc needs a value"},
    Refusal{"dosrun", {"--pc=amiga"}, std::nullopt,
            "--pc takes dosbox, dosbox-x, qemu or bochs, not 'amiga'"},
    Refusal{"dosrun", {"--pc", ""}, std::nullopt,
            "--pc takes dosbox, dosbox-x, qemu or bochs, not ''"},
    // Options after an argument are options: these are not VRES's.
    Refusal{"dosrun", {"350", "--pc", "qemu", "--cpu", "386"}, std::nullopt,
            "--cpu is for --pc dosbox-x"},
    Refusal{"dosrun", {"--pc", "dosbox-x", "--cpu=486"}, std::nullopt,
            "--cpu takes 8086, 286 or 386, not '486'"},
    Refusal{"dosrun", {"200", "--machine", "ega", "--pc", "bochs"}, std::nullopt,
            "--machine is for --pc dosbox and --pc dosbox-x"},
    Refusal{"dosrun", {"--machine", "s3 vga"}, std::nullopt,
            "--machine takes a machine type such as svga_s3 or ega, not 's3 vga'"},
    Refusal{"dosrun", {"--ega", "--pc", "dosbox-x"}, std::nullopt, "--ega is for --pc dosbox"},
    Refusal{"dosrun", {"--ega", "--machine", "cga"}, std::nullopt,
            "--ega and --machine cga contradict"},
    Refusal{"dosrun", {"--window", "--pc", "qemu"}, std::nullopt, "--window is for --pc dosbox"},
    Refusal{"dosrun", {"--window=yes"}, std::nullopt, "--window takes no value"},
    Refusal{"dosrun", {"350>NUL"}, std::nullopt,
            "DOS cannot pass the argument '350>NUL' as it is"},
    Refusal{"dosrun", {std::string(126, '0')}, std::nullopt,
            "a DOS command tail holds at most 126 characters"},
    Refusal{"dosrun", {"350"}, "abc", positive + "'abc'"},
    Refusal{"dosrun", {"350"}, "0", positive + "'0'"},
    Refusal{"dosrun", {"350"}, "0.0", positive + "'0.0'"},
    Refusal{"dosrun", {"350"}, "-1", positive + "'-1'"},
    Refusal{"dosrun", {"350"}, "", positive + "''"},
    Refusal{"dosrun", {"350"}, "1m", positive + "'1m'"},
    Refusal{"dosrun", {"--pc", "dosbox-x"}, "1e3", positive + "'1e3'"},
    Refusal{"run", {"--bios", "nonsense"}, std::nullopt, "--bios takes " + kinds + "'nonsense'"},
    Refusal{"run", {"--bios", ""}, std::nullopt, "--bios takes " + kinds + "''"},
    Refusal{"run", {"200", "--bios="}, std::nullopt, "--bios takes " + kinds + "''"},
    Refusal{"run", {"200", "--bios"}, std::nullopt, "--bios needs a value"},
    Refusal{"run", {"--help=me"}, std::nullopt, "unknown option --help"},
    Refusal{"run", {"-x", "--", "350"}, std::nullopt, "unknown option -x"},
    Refusal{"test", {"--frobnicate"}, std::nullopt, "unknown option --frobnicate"},
    Refusal{"test", {"default"}, std::nullopt, "no arguments are taken, not 'default'"},
    // Its ctest options: ctest itself would ignore one it does not know.
    Refusal{"test", {"-L"}, std::nullopt, "-L needs a value"},
    Refusal{"test", {"-R", "Release", "--frobnicate"}, std::nullopt, "unknown option --frobnicate"},
    Refusal{"setup", {"build", "emacs"}, std::nullopt,
            "no WHAT 'emacs': build, dosbox, dosbox-x, qemu, bochs or all"},
    Refusal{"setup", {"--all"}, std::nullopt, "unknown option --all"},
    Refusal{"screenshots", {"docs"}, std::nullopt, "no arguments are taken, not 'docs'"},
    Refusal{"screenshots", {"--out"}, std::nullopt, "--out needs a value"},
    Refusal{"screenshots", {}, "none", positive + "'none'"},
    Refusal{"dosbox-batch", {tools_dir}, std::nullopt, "DIR and BATCH are needed, and nothing else"},
    Refusal{"dosbox-batch", {tools_dir, "NO.BAT", "--bogus"}, std::nullopt, "unknown option --bogus"},
    Refusal{"dosbox-batch", {tools_dir, tools_dir + "/dosbox.conf", "--machine=EGA"}, std::nullopt,
            "--machine takes a DOSBox machine type such as svga_s3 or ega, not 'EGA'"},
    Refusal{"dosbox-batch", {tools_dir, tools_dir + "/dosbox.conf"}, "-5", positive + "'-5'"},
    Refusal{"dosbox-x-batch", {tools_dir, "RUN.BAT", "--cpu"}, std::nullopt, "--cpu needs a value"},
    Refusal{"dosbox-x-batch", {"--screenshot", "a.png"}, std::nullopt,
            "--screenshot needs a file and a text"},
    Refusal{"dosbox-x-batch", {tools_dir, "dosbox.conf"}, std::nullopt,
            "BATCH must be a DOS file name such as RUN.BAT, not 'dosbox.conf'"},
    Refusal{"dosbox-x-batch", {tools_dir, "RUN.BAT"}, "0", positive + "'0'"},
    Refusal{"dosbox-x-batch.js", {"--machine", "S3"}, std::nullopt,
            "--machine takes a DOSBox-X machine type, not 'S3'"},
    Refusal{"dosbox-x-batch.js", {"--frobnicate"}, std::nullopt, "unknown option --frobnicate"},
    Refusal{"boot-floppy-run", {"floppy.img"}, std::nullopt, "--pc qemu or --pc bochs is needed"},
    Refusal{"boot-floppy-run", {"floppy.img", "--pc", "dosbox"}, std::nullopt,
            "--pc takes qemu or bochs, not 'dosbox'"},
    Refusal{"boot-floppy-run", {"--pc=qemu", tools_dir + "/no-such.img"}, std::nullopt,
            "no image " + tools_dir + "/no-such.img"},
    Refusal{"boot-floppy-run", {"--pc=qemu", "a.img"}, "", positive + "''"}};
// clang-format on

// A table in a vector: one instantiation for all the cases, quick to compile.
INSTANTIATE_TEST_SUITE_P(CommandLines, Refused, testing::ValuesIn(refusals));

}  // namespace
