// The command lines of the tools in tools/, the GNU way: --help and -h print
// the usage and exit 0, --version the version, options stand anywhere, "--"
// ends them, and a command line a tool refuses, or a value it cannot honour,
// exits 64 with one line that says what is wrong. None of these cases
// installs, builds or starts anything.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/tools/case_name.h"
#include "platform/host/simulated_pc.h"
#include "tests/support/machine_types.h"
#include "tests/tools/spawned_tool.h"

namespace {

// A tool of tools/, by its file name (which names its test case too).
struct Tool {
    // The expected texts are built from this name as well as the command: "Usage: tools/NAME" for
    // --help and "tools/NAME VERSION" for --version. It must be the exact file name, so
    // dosbox-x-batch.js keeps its extension.
    std::string name;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Tool. Without it, a failing case would show its parameter as raw bytes.
void PrintTo(const Tool& tool, std::ostream* os) { *os << tool.name; }

// Each entry gets both Help tests below, so a tool added here is held to the common --help, -h and
// --version at once. The Refused cases have a table of their own and do not read this one.
const std::vector<Tool> tools = {
    {"dosrun"},
    {"run"},
    {"test"},
    {"setup"},
    {"screenshots"},
    {"dosbox-batch"},
    {"dosbox-x-batch"},
    {"dosbox-x-batch.js"},
    {"boot-floppy-run"},
    {"make-boot-floppy"},
    {"release"},
    {"try"},
    {"make-site"},
};

// Gives the path of a case's work folder under WORK_DIR without making it. Names that differ only
// in punctuation give the same path, so two cases must not be told apart by punctuation alone.
std::filesystem::path work_for(const std::string& name)
{
    std::string folder = "command-line-";
    // Whatever is not a letter or digit becomes an underscore, the slash of a parameterized test's
    // name included, so the result is a single path component: "dosrun-ExitsSixtyFour/0" gives
    // "command-line-dosrun_ExitsSixtyFour_0". The cast is needed because a plain char may be
    // negative, which isalnum does not take.
    for (const char c : name) folder += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return std::filesystem::path(WORK_DIR) / folder;
}

class Help : public testing::TestWithParam<Tool> {};

// Checks the long option's output in detail, then only that the short option's is identical, so
// each check on the text holds for both. Standard error must stay empty in both runs.
TEST_P(Help, PrintsTheUsageOnStandardOutputAndExitsZero)
{
    const std::string& tool = GetParam().name;
    const ToolRun help = run_tool(tool, {"--help"}, std::nullopt, work_for(tool + "-help"));
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // The usage starts as GNU tools start theirs, and names the common options.
    const std::string usage = "Usage: tools/" + tool;
    // A search backwards from position 0 can match only at the start, so this is a test for a
    // prefix, not for the words somewhere in the text.
    EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
    // The character after the name must be a space or a line end, which tells a tool from one
    // whose name is longer: for dosbox-x-batch, a usage that begins "Usage:
    // tools/dosbox-x-batch.js" passes the prefix check and fails here on the dot. Output that
    // stops right after the name fails too, as the null character there is not in the set.
    EXPECT_NE(std::string(" \n").find(help.out[usage.size()]), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("-h, --help"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    // No number sign may stand anywhere in a usage, so an example in it cannot carry a shell
    // comment.
    EXPECT_EQ(help.out.find("#"), std::string::npos) << help.out;

    const ToolRun h = run_tool(tool, {"-h"}, std::nullopt, work_for(tool + "-h"));
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.err, "");
    // A tool that prints a shorter summary for -h fails here, even where that summary would be
    // correct in itself.
    EXPECT_EQ(h.out, help.out);
}

TEST_P(Help, VersionShowsTheVersionFile)
{
    const std::string& tool = GetParam().name;
    // SOURCE_DIR is a string literal, so the compiler joins it with "/VERSION". read_file gives an
    // empty string where the file cannot be opened, and the assertion that follows then stops the
    // test.
    const std::string version = read_file(SOURCE_DIR "/VERSION");
    // This has to be an assertion and not an expectation: with no line feed found, adding 1 to
    // npos below would wrap to 0 and the expected version would shrink to nothing.
    ASSERT_NE(version.find('\n'), std::string::npos);
    const ToolRun run = run_tool(tool, {"--version"}, std::nullopt, work_for(tool + "-version"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The added 1 keeps the line feed, so only the first line of the file counts and the output
    // must end right after it: a file of "1.2", a line feed and more text makes tools/run print
    // "tools/run 1.2" and one line feed.
    EXPECT_EQ(run.out, "tools/" + tool + " " + version.substr(0, version.find('\n') + 1));
}

// The TEST_P bodies above have no cases until this line gives them their parameters: one case of
// each for every entry of tools, numbered by its index there.
INSTANTIATE_TEST_SUITE_P(Tools, Help, testing::ValuesIn(tools));

// One row of the table below: a command line with its settings, and the reason the tool must give
// for refusing it.
struct Refusal {
    std::string tool;
    std::vector<std::string> arguments;
    // No value and an empty value are different cases: std::nullopt leaves the variable out of the
    // case's name, while "" is itself a setting that the tools must refuse, quoting it as ''.
    std::optional<std::string> timeout;         // VRES_EMULATOR_TIMEOUT
    // Only the middle of the message. The test puts the tool's name and a colon before it, and the
    // pointer to --help with the line end after it, so a row must hold neither.
    std::string what;                           // what is wrong, as the tool says it
    // The default lets a row end after the reason, as nearly all do. Rows that set a variable give
    // it as a fifth element.
    std::vector<std::string> environment = {};  // NAME=VALUE
};

// Shows a case as a shell line, variables first: the row with the empty build folder reads
// "VRES_BUILD_DIR= dosrun 350". Long words are cut by case_argument, so the argument of 126 zeros
// appears as '00000000...(126 characters)', in quotes because the shortened form holds spaces.
void PrintTo(const Refusal& c, std::ostream* os)
{
    for (const auto& variable : c.environment) *os << case_argument(variable) << " ";
    *os << case_name(c.tool, c.arguments, c.timeout);
}

class Refused : public testing::TestWithParam<Refusal> {};

// The whole of standard error is compared, not searched, so a warning or a second line beside the
// refusal fails the case. Standard output must be empty, so that a caller that captures it never
// takes a refusal for a result.
TEST_P(Refused, ExitsSixtyFour)
{
    const Refusal& c = GetParam();
    // A folder of the case's own: its index in the table names it.
    const std::string name =
        c.tool + "-" + testing::UnitTest::GetInstance()->current_test_info()->name();
    // The launch is spelled out here, where the Help tests use the short form of run_tool, because
    // a row may bring environment settings of its own.
    std::vector<std::string> command{tool_path(c.tool)};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    const ToolRun run = run_tool(ToolLaunch{command, c.timeout, c.environment, work_for(name)});
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.tool + ": " + c.what + "; see 'tools/" + c.tool + " --help'\n");
}

// The constants from here to the table are the shared beginnings of its messages, to which a row
// adds the quoted value, hence the space at the end. Globals of one source file are initialised in
// the order they stand in, and the table copies these strings into its rows, so they must stay
// above it.
const std::string positive = "VRES_EMULATOR_TIMEOUT must be a positive number of seconds, not ";
// The simulated BIOS kinds, as the build made them from platform/host/bios-kinds.
const std::string kinds = [] {
    // Taking the names from bios_kinds() keeps the rows for tools/run right when a kind is added:
    // the expected list grows with the data, and no row needs a change.
    std::vector<std::string> names;
    for (const BiosKind kind : bios_kinds()) names.push_back(bios_kind_name(kind));
    return either(names) + ", not ";
}();
// The machine types and processors of tools/lib/machines, as every tool names them.
const std::string dosbox_machines =
    "--machine takes " + either(offered("dosbox", "machine")) + " on DOSBox, not ";
// dosrun needs both this text and the one for DOSBox, since the value of --pc decides which list
// applies. That holds wherever --pc stands: "--machine=mcga --pc=dosbox" is judged by DOSBox's
// list.
const std::string dosbox_x_machines =
    "--machine takes " + either(offered("dosbox-x", "machine")) + " on DOSBox-X, not ";
// There is no counterpart for DOSBox, where the option itself is refused instead, as "--cpu is for
// --pc dosbox-x".
const std::string dosbox_x_cpus =
    "--cpu takes " + either(offered("dosbox-x", "cpu")) + " on DOSBox-X, not ";
// Rows use real files here to get past earlier checks and reach the one they test. tools/release
// serves as a runner of more than 4096 bytes, and lib/machines as one small enough to be accepted,
// so that the program or the image is what gets refused. A change in the size of either file can
// therefore break rows that seem to have nothing to do with it.
const std::string tools_dir = SOURCE_DIR "/tools";
// The tool names all three options whichever is lacking: the row that expects this gives --out and
// --program and leaves out only --emulators.
const std::string site_options = "--out, --program and --emulators are needed";
// Operands come as a pair and then further pairs, so the rows try one operand and three: with
// three, the program P.COM has no tail. A program without arguments still needs an empty tail.
const std::string floppy_operands =
    "RUNNER and IMAGE are needed, then a PROGRAM and a TAIL for each program";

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
    // Its ctest options, as ctest's help names them: ctest itself would
    // ignore one it does not know, a missing value, and a value after '='
    // where it takes the next word.
    Refusal{"test", {"-L"}, std::nullopt, "-L needs a value"},
    Refusal{"test", {"-R", "Release", "--frobnicate"}, std::nullopt, "unknown option --frobnicate"},
    Refusal{"test", {"--timeout=5"}, std::nullopt,
            "--timeout takes its value as the next word, not after '='"},
    Refusal{"test", {"--no-tests", "error"}, std::nullopt,
            "--no-tests takes its value after '=', as --no-tests=VALUE"},
    Refusal{"test", {"-S", "script.cmake"}, std::nullopt,
            "-S is not for tools/test, which names the presets' tests to ctest itself"},
    // What ctest itself refuses, in its words.
    Refusal{"test", {"--no-tests=bogus"}, std::nullopt,
            "ctest refuses the options: '--no-tests=' given unknown value 'bogus'"},
    Refusal{"test", {"-R", "x", "--repeat", "twice"}, std::nullopt,
            "ctest refuses the options: '--repeat' given invalid value 'twice'"},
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
    Refusal{"make-boot-floppy", {"RUNNER.BIN"}, std::nullopt, floppy_operands},
    Refusal{"make-boot-floppy", {"R.BIN", "A.IMG", "P.COM"}, std::nullopt, floppy_operands},
    Refusal{"make-boot-floppy", {"R.BIN", "--hostile=yes", "A.IMG"}, std::nullopt, "--hostile takes no value"},
    Refusal{"make-boot-floppy", {"R.BIN", "A.IMG", "--program"}, std::nullopt, "unknown option --program"},
    Refusal{"make-boot-floppy", {tools_dir + "/no-such.bin", "a.img"}, std::nullopt,
            "no runner " + tools_dir + "/no-such.bin"},
    Refusal{"make-boot-floppy", {tools_dir + "/release", "a.img"}, std::nullopt,
            "the runner " + tools_dir + "/release is larger than 4096 bytes"},
    Refusal{"make-boot-floppy", {tools_dir + "/lib/machines", "a.img", tools_dir + "/no-such.com", ""},
            std::nullopt, "no program " + tools_dir + "/no-such.com"},
    // After "--", a word that starts with "-" is an operand: here a tail.
    Refusal{"make-boot-floppy", {"--", "R", "I", "P", "-" + std::string(126, 'x')},
            std::nullopt, "a tail holds at most 126 characters"},
    Refusal{"make-boot-floppy", {"R.BIN", "A.IMG", "P.COM", " 1\r2"}, std::nullopt, "a tail holds no CR"},
    Refusal{"make-boot-floppy", {tools_dir + "/lib/machines", tools_dir}, std::nullopt,
            "the image " + tools_dir + " is a folder"},
    Refusal{"make-site", {"--out", "DIR", "--program", "VRES.COM"}, std::nullopt, site_options},
    Refusal{"make-site", {"--program=", "--out", "DIR", "--emulators", "DIST"}, std::nullopt,
            "--program needs a value"},
    Refusal{"make-site", {"--out", "DIR", "--program", "P", "--emulators"}, std::nullopt,
            "--emulators needs a value"},
    Refusal{"make-site", {"--out", "DIR", "--frobnicate"}, std::nullopt, "unknown option --frobnicate"},
    Refusal{"make-site", {"--out", "DIR", "--", "--program", "P"}, std::nullopt,
            "no arguments are taken, not '--program'"},
    Refusal{"make-site", {"--out", "D", "--program", tools_dir + "/no-such.com", "--emulators", tools_dir},
            std::nullopt, "--program: no file " + tools_dir + "/no-such.com"},
    Refusal{"make-site", {"--emulators", tools_dir, "--program", tools_dir + "/release", "--out", "DIR"},
            std::nullopt, "--emulators: no emulators.js in " + tools_dir +
                              ": the npm package emulators is not installed there"},
    Refusal{"make-site", {"--out=D", "--program=P", "--emulators=E"}, std::nullopt,
            "SOURCE_DATE_EPOCH must be a number of seconds since 1970, not '-1'",
            {"SOURCE_DATE_EPOCH=-1"}},
    Refusal{"release", {"--help=yes"}, std::nullopt, "--help takes no value"},
    Refusal{"release", {"--frobnicate"}, std::nullopt, "unknown option --frobnicate"}};
// clang-format on

// A table in a vector: one instantiation for all the cases, quick to compile.
INSTANTIATE_TEST_SUITE_P(CommandLines, Refused, testing::ValuesIn(refusals));

// Text with every run of white space, line ends included, as one space: a
// list in a usage may be broken over lines.
std::string one_line(const std::string& text)
{
    // White space at the start is dropped, and a run at the end leaves one space. Between words, a
    // line end and the indentation after it become a single space, so "ega or", a line end, four
    // spaces and "cga" gives "ega or cga".
    std::string joined;
    for (const char c : text) {
        // The cast serves the same purpose as in work_for: isspace takes no negative value.
        const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!space)
            joined += c;
        else if (!joined.empty() && joined.back() != ' ')
            joined += ' ';
    }
    return joined;
}

// The tools that take a machine type or a processor, and the settings of
// tools/lib/machines that each one's --help and refusals show.
struct MachineSetting {
    std::string tool;
    // The first column of tools/lib/machines. It also decides whether the expected refusal says
    // DOSBox or DOSBox-X.
    std::string pc;
    // Both the second column of the data and, with two dashes before it, the option's name in the
    // refusal, so the two must stay the same word.
    std::string setting;
    // The value given must be "none", which the test expects quoted in the message. The dosrun
    // rows for DOSBox-X need --pc as well, because without it dosrun judges the value by DOSBox's
    // list.
    std::vector<std::string> refused;  // a command line that gives the setting a value it lacks
};

// DOSBox has no cpu row because the data written by the test offers none for it, and a row whose
// setting is not in that data stops the test. DIR and RUN.BAT need not exist: the setting is
// refused before they matter.
const std::vector<MachineSetting> machine_settings = {
    {"dosrun", "dosbox", "machine", {"--machine", "none"}},
    {"dosrun", "dosbox-x", "machine", {"--pc", "dosbox-x", "--machine", "none"}},
    {"dosrun", "dosbox-x", "cpu", {"--pc", "dosbox-x", "--cpu", "none"}},
    {"dosbox-batch", "dosbox", "machine", {"--machine", "none", "DIR", "RUN.BAT"}},
    {"dosbox-x-batch", "dosbox-x", "machine", {"--machine", "none", "DIR", "RUN.BAT"}},
    {"dosbox-x-batch", "dosbox-x", "cpu", {"--cpu", "none", "DIR", "RUN.BAT"}},
    {"dosbox-x-batch.js", "dosbox-x", "machine", {"--machine", "none", "DIR", "RUN.BAT"}},
    {"dosbox-x-batch.js", "dosbox-x", "cpu", {"--cpu", "none", "DIR", "RUN.BAT"}},
};

// The tools in a copy of tools/ whose tools/lib/machines offers other types
// and processors than the real one: each tool's --help lists, and each
// refusal names, what the data offers, so that a new machine type is one
// line of data.
TEST(MachineTypeData, HelpAndRefusalsShowWhatToolsLibMachinesOffers)
{
    namespace fs = std::filesystem;
    // The folder must start empty, since the copies below do not overwrite and would fail on files
    // left by an earlier run.
    const fs::path copy = fresh_dir("machine-types");
    // Without the recursive option only the files directly in tools/ would be copied, and not
    // tools/lib, which holds the data under test.
    fs::copy(SOURCE_DIR "/tools", copy / "tools", fs::copy_options::recursive);
    fs::copy_file(SOURCE_DIR "/VERSION", copy / "VERSION");
    const fs::path machines = copy / "tools" / "lib" / "machines";
    // The file is made anew rather than overwritten, so nothing of the copied one carries over,
    // its permissions included.
    fs::remove(machines);
    // The three long names have 28, 25 and 29 characters, 82 together, so a list that holds them
    // cannot fit on a line of 78: the usage has to wrap it, which the check of line lengths below
    // relies on.
    write_file(machines,
               "# PC setting values\n"
               "dosbox    machine svga_s3 ega newvga\n"
               "dosbox-x  machine svga_s3 mda newvga vga-with-a-long-name-to-wrap "
               "another-long-machine-name yet-another-long-machine-name\n"
               "dosbox-x  cpu     auto 486\n");
    for (const auto& c : machine_settings) {
        SCOPED_TRACE(c.tool + " " + c.pc + " " + c.setting);
        // The expected words are read back from the file just written, so the rows hold no list of
        // their own and the data above can be changed alone.
        const std::vector<std::string> words = offered_in(machines, c.pc, c.setting);
        // An empty list would leave nothing to look for in the help. The assertion ends the whole
        // test, not only this row, while the expectations below let the remaining rows run.
        ASSERT_FALSE(words.empty());
        const std::string tool = (copy / "tools" / c.tool).string();
        const ToolRun help =
            run_tool(ToolLaunch{{tool, "--help"}, std::nullopt, {}, copy / "run-help"});
        EXPECT_EQ(help.status, 0) << help.err;
        // The usage may break the list at any word, so the search runs on the joined text. The
        // length check that follows needs the line ends and so takes the output as printed.
        EXPECT_NE(one_line(help.out).find(either_with_default(words)), std::string::npos)
            << help.out;
        // Walks the lines by their line feeds. A last line without one is still checked: the
        // search gives npos, substr takes what is left, and the position is then set to the size,
        // which ends the loop.
        for (std::size_t from = 0; from < help.out.size();) {
            const std::size_t end = help.out.find('\n', from);
            const std::string line = help.out.substr(from, end - from);
            EXPECT_LE(line.size(), 78u) << line;
            from = end == std::string::npos ? help.out.size() : end + 1;
        }

        std::vector<std::string> command{tool};
        command.insert(command.end(), c.refused.begin(), c.refused.end());
        const ToolRun refused =
            run_tool(ToolLaunch{command, std::nullopt, {}, copy / "run-refused"});
        EXPECT_EQ(refused.status, 64);
        // The message uses the emulator's proper name, while the data and --pc use the lower-case
        // key, so the key is translated here.
        const std::string name = c.pc == "dosbox" ? "DOSBox" : "DOSBox-X";
        EXPECT_EQ(refused.err, c.tool + ": --" + c.setting + " takes " + either(words) + " on " +
                                   name + ", not 'none'; see 'tools/" + c.tool + " --help'\n");
    }
}

// tools/run in a copy of the tree whose platform/host/bios-kinds names other
// kinds: its --help shows the file's rows, each broken within 78 columns with
// its text aligned, the first the default, and it refuses any kind that the
// file does not name, so that a new kind is a row of data (and its model).
TEST(BiosKindData, RunsHelpAndRefusalShowTheKindsOfTheFile)
{
    namespace fs = std::filesystem;
    // The copy holds the tools, the version and one data file but no sources, which is enough
    // because neither --help nor a refusal builds the program.
    const fs::path copy = fresh_dir("bios-kinds");
    fs::copy(SOURCE_DIR "/tools", copy / "tools", fs::copy_options::recursive);
    fs::copy_file(SOURCE_DIR "/VERSION", copy / "VERSION");
    fs::create_directories(copy / "platform" / "host");
    // The comment and the empty line are there to be skipped. The names differ in length, 10 and
    // 11 characters, to show that the texts line up, and the second text is too long for one line.
    write_file(copy / "platform" / "host" / "bios-kinds",
               "# name      what it simulates\n"
               "first-kind   a first kind\n"
               "\n"
               "second-kind  a second kind, whose text is long enough to go on over two lines\n");
    const std::string tool = (copy / "tools" / "run").string();

    const ToolRun help = run_tool(ToolLaunch{{tool, "--help"}, std::nullopt, {}, copy / "help"});
    EXPECT_EQ(help.status, 0) << help.err;
    // The texts start after 30 columns: 17 of indentation, 11 for the longest name and 2 between.
    // The second text's first line reaches 76 with "go", and " on" would make it 79, past the
    // limit of 78, so it breaks there. The match runs on into the sentence after the list, so a
    // further row, such as one made from the comment, would fail it.
    EXPECT_NE(help.out.find("  --bios KIND  the video BIOS to simulate:\n"
                            "                 first-kind   a first kind\n"
                            "                 second-kind  a second kind, whose text is long "
                            "enough to go\n"
                            "                              on over two lines\n"
                            "               The first adapter named"),
              std::string::npos)
        << help.out;

    const ToolRun refused = run_tool(
        ToolLaunch{{tool, "--bios", "honours-selection"}, std::nullopt, {}, copy / "refused"});
    EXPECT_EQ(refused.status, 64);
    // The names are typed out rather than taken from the constant kinds, which holds those
    // compiled into the test program and not those of the copied tree. They appear in the order of
    // the file's rows.
    EXPECT_EQ(refused.err,
              "run: --bios takes first-kind or second-kind, not "
              "'honours-selection'; see 'tools/run --help'\n");
}

}  // namespace
