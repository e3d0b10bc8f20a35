// The command lines of the tools in tools/, the GNU way: --help and -h print
// the usage and exit 0, --version the version, options stand anywhere, "--"
// ends them, and a command line a tool refuses, or a value it cannot honour,
// exits 64 with one line that says what is wrong. None of these cases
// installs, builds or starts anything.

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
    {"boot-floppy-run"}, {"release"},      {"try"},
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
    // The usage starts as GNU tools start theirs, and names the common options.
    const std::string usage = "Usage: tools/" + tool;
    EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
    EXPECT_NE(std::string(" \n").find(help.out[usage.size()]), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("-h, --help"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("#"), std::string::npos) << help.out;

    const ToolRun h = run_tool(tool, {"-h"}, std::nullopt, work_for(tool + "-h"));
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.err, "");
    EXPECT_EQ(h.out, help.out);
}

TEST_P(Help, VersionShowsTheVersionFile)
{
    const std::string& tool = GetParam().name;
    const std::string version = read_file(SOURCE_DIR "/VERSION");
    ASSERT_NE(version.find('\n'), std::string::npos);
    const ToolRun run = run_tool(tool, {"--version"}, std::nullopt, work_for(tool + "-version"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "tools/" + tool + " " + version.substr(0, version.find('\n') + 1));
}

INSTANTIATE_TEST_SUITE_P(Tools, Help, testing::ValuesIn(tools));

struct Refusal {
    std::string tool;
    std::vector<std::string> arguments;
    std::optional<std::string> timeout;         // VRES_EMULATOR_TIMEOUT
    std::string what;                           // what is wrong, as the tool says it
    std::vector<std::string> environment = {};  // NAME=VALUE
};

void PrintTo(const Refusal& c, std::ostream* os)
{
    for (const auto& variable : c.environment) *os << case_argument(variable) << " ";
    *os << case_name(c.tool, c.arguments, c.timeout);
}

class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, ExitsSixtyFour)
{
    const Refusal& c = GetParam();
    std::string name = c.tool + "-" + c.timeout.value_or("unset");
    for (const auto& variable : c.environment) name += "-" + variable.substr(0, 20);
    for (const auto& argument : c.arguments) name += "-" + argument.substr(0, 20);
    std::vector<std::string> command{tool_path(c.tool)};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    const ToolRun run = run_tool(ToolLaunch{command, c.timeout, c.environment, work_for(name)});
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.tool + ": " + c.what + "; see 'tools/" + c.tool + " --help'\n");
}

const std::string positive = "VRES_EMULATOR_TIMEOUT must be a positive number of seconds, not ";
const std::string kinds =
    "honours-selection, ignores-selection, ega, ega-200, mcga, cga, mda, mda-with-ega, "
    "ega-with-mda, cga-with-ega-mono or ega-mono-with-cga, not ";
// The machine types and processors of tools/lib/machines, as every tool names them.
const std::string dosbox_machines =
    "--machine takes svga_s3, ega, cga, hercules, tandy or pcjr on DOSBox, not ";
const std::string dosbox_x_machines =
    "--machine takes svga_s3, ega, cga, hercules, mda, mcga, tandy or pcjr on DOSBox-X, not ";
const std::string dosbox_x_cpus = "--cpu takes auto, 8086, 286 or 386 on DOSBox-X, not ";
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
    Refusal{"dosrun", {"--pc", "dosbox-x", "--cpu=486"}, std::nullopt, dosbox_x_cpus + "'486'"},
    Refusal{"dosrun", {"--pc", "dosbox-x", "--cpu="}, std::nullopt, dosbox_x_cpus + "''"},
    Refusal{"dosrun", {"200", "--machine", "ega", "--pc", "bochs"}, std::nullopt,
            "--machine is for --pc dosbox and --pc dosbox-x"},
    Refusal{"dosrun", {"--machine", "s3 vga"}, std::nullopt, dosbox_machines + "'s3 vga'"},
    Refusal{"dosrun", {"--machine", "foo", "350"}, std::nullopt, dosbox_machines + "'foo'"},
    Refusal{"dosrun", {"--machine", "", "350"}, std::nullopt, dosbox_machines + "''"},
    // DOSBox 0.74 has neither an MDA nor an MCGA; DOSBox-X has both.
    Refusal{"dosrun", {"--pc", "dosbox", "--machine", "mda"}, std::nullopt, dosbox_machines + "'mda'"},
    Refusal{"dosrun", {"--machine=mcga", "--pc=dosbox"}, std::nullopt, dosbox_machines + "'mcga'"},
    Refusal{"dosrun", {"--pc", "dosbox-x", "--machine", "vga"}, std::nullopt,
            dosbox_x_machines + "'vga'"},
    Refusal{"dosrun", {"--ega", "--machine="}, std::nullopt, dosbox_machines + "''"},
    Refusal{"dosrun", {"--ega", "--pc", "dosbox-x"}, std::nullopt, "--ega is for --pc dosbox"},
    Refusal{"dosrun", {"--ega", "--machine", "cga"}, std::nullopt,
            "--ega and --machine cga contradict"},
    Refusal{"dosrun", {"--window", "--pc", "qemu"}, std::nullopt, "--window is for --pc dosbox"},
    Refusal{"dosrun", {"--window=yes"}, std::nullopt, "--window takes no value"},
    Refusal{"dosrun", {"--help=yes"}, std::nullopt, "--help takes no value"},
    Refusal{"dosrun", {"350"}, std::nullopt, "VRES_BUILD_DIR must name a folder, not ''",
            {"VRES_BUILD_DIR="}},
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
    Refusal{"run", {"--help=me"}, std::nullopt, "--help takes no value"},
    Refusal{"run", {"--version=2"}, std::nullopt, "--version takes no value"},
    Refusal{"run", {"-x", "--", "350"}, std::nullopt, "unknown option -x"},
    Refusal{"test", {"--frobnicate"}, std::nullopt, "unknown option --frobnicate"},
    Refusal{"test", {"default"}, std::nullopt, "no arguments are taken, not 'default'"},
    // Its ctest options: ctest itself would ignore one it does not know.
    Refusal{"test", {"-L"}, std::nullopt, "-L needs a value"},
    Refusal{"test", {"-R", "Release", "--frobnicate"}, std::nullopt, "unknown option --frobnicate"},
    Refusal{"test", {"--", "-L"}, std::nullopt, "no arguments are taken, not '-L'"},
    Refusal{"test", {"--help=yes"}, std::nullopt, "--help takes no value"},
    Refusal{"setup", {"build", "emacs"}, std::nullopt,
            "no WHAT 'emacs': build, dosbox, dosbox-x, qemu, bochs, browser or all"},
    Refusal{"setup", {"--all"}, std::nullopt, "unknown option --all"},
    Refusal{"setup", {"--version=1"}, std::nullopt, "--version takes no value"},
    Refusal{"screenshots", {"docs"}, std::nullopt, "no arguments are taken, not 'docs'"},
    Refusal{"screenshots", {"--out"}, std::nullopt, "--out needs a value"},
    Refusal{"screenshots", {}, "none", positive + "'none'"},
    Refusal{"dosbox-batch", {tools_dir}, std::nullopt, "DIR and BATCH are needed, and nothing else"},
    Refusal{"dosbox-batch", {tools_dir, "NO.BAT", "--bogus"}, std::nullopt, "unknown option --bogus"},
    Refusal{"dosbox-batch", {tools_dir, tools_dir + "/dosbox.conf", "--machine=EGA"}, std::nullopt,
            dosbox_machines + "'EGA'"},
    Refusal{"dosbox-batch", {"--machine", "mcga", tools_dir, tools_dir + "/dosbox.conf"},
            std::nullopt, dosbox_machines + "'mcga'"},
    Refusal{"dosbox-batch", {tools_dir, tools_dir + "/dosbox.conf"}, "-5", positive + "'-5'"},
    Refusal{"dosbox-x-batch", {tools_dir, "RUN.BAT", "--cpu"}, std::nullopt, "--cpu needs a value"},
    Refusal{"dosbox-x-batch", {"--screenshot", "a.png"}, std::nullopt,
            "--screenshot needs a file and a text"},
    Refusal{"dosbox-x-batch", {tools_dir, "dosbox.conf"}, std::nullopt,
            "BATCH must be a DOS file name such as RUN.BAT, not 'dosbox.conf'"},
    Refusal{"dosbox-x-batch", {tools_dir, "RUN.BAT"}, "0", positive + "'0'"},
    Refusal{"dosbox-x-batch", {"--cpu", "pentium", tools_dir, "RUN.BAT"}, std::nullopt,
            dosbox_x_cpus + "'pentium'"},
    Refusal{"dosbox-x-batch", {"--machine=", tools_dir, "RUN.BAT"}, std::nullopt,
            dosbox_x_machines + "''"},
    Refusal{"dosbox-x-batch.js", {"--machine", "S3"}, std::nullopt, dosbox_x_machines + "'S3'"},
    Refusal{"dosbox-x-batch.js", {"--cpu="}, std::nullopt, dosbox_x_cpus + "''"},
    Refusal{"dosbox-x-batch.js", {"--frobnicate"}, std::nullopt, "unknown option --frobnicate"},
    Refusal{"dosbox-x-batch.js", {"-x"}, std::nullopt, "unknown option -x"},
    Refusal{"dosbox-x-batch.js", {"--console"}, std::nullopt, "--console needs a value"},
    Refusal{"dosbox-x-batch.js", {"--help=yes"}, std::nullopt, "--help takes no value"},
    Refusal{"dosbox-x-batch.js", {"--screenshot", "a.png", "DIR", "RUN.BAT"}, std::nullopt,
            "--screenshot and --after go together"},
    Refusal{"dosbox-x-batch.js", {"DIR", "--", "RUN.BAT", "-x"}, std::nullopt,
            "DIR and BATCH are needed, and nothing else"},
    Refusal{"boot-floppy-run", {"floppy.img"}, std::nullopt, "--pc qemu or --pc bochs is needed"},
    Refusal{"boot-floppy-run", {"floppy.img", "--pc", "dosbox"}, std::nullopt,
            "--pc takes qemu or bochs, not 'dosbox'"},
    Refusal{"boot-floppy-run", {"--pc=qemu", tools_dir + "/no-such.img"}, std::nullopt,
            "no image " + tools_dir + "/no-such.img"},
    Refusal{"boot-floppy-run", {"--pc=qemu", "a.img"}, "", positive + "''"},
    Refusal{"boot-floppy-run", {"--version=yes"}, std::nullopt, "--version takes no value"},
    Refusal{"release", {"--help=yes"}, std::nullopt, "--help takes no value"},
    Refusal{"release", {"--frobnicate"}, std::nullopt, "unknown option --frobnicate"}};
// clang-format on

// A table in a vector: one instantiation for all the cases, quick to compile.
INSTANTIATE_TEST_SUITE_P(CommandLines, Refused, testing::ValuesIn(refusals));

}  // namespace
