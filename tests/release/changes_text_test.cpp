// tools/lib/changes-text.awk, which makes CHANGES.TXT of CHANGELOG.md for the
// release and the install: a small changelog of every construct it reads,
// made into plain DOS text byte for byte, and each changelog that breaks the
// form refused with its line named and nothing written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/release/release_files.h"

namespace {

// Runs the converter on a changelog written to a file of the test's own,
// writing to TO where it is given.
Finished converted(const std::string& name, const std::string& changelog,
                   const std::vector<std::string>& to = {})
{
    const fs::path file = fresh_dir(name) / "CHANGELOG.md";
    write_file(file, changelog);
    std::vector<std::string> command{"awk", "-f", SOURCE_DIR "/tools/lib/changes-text.awk",
                                     file.string()};
    command.insert(command.end(), to.begin(), to.end());
    return run_process({.command = command});
}

// Every construct in a small changelog, with LF line ends and with CR LF as
// a DOS editor writes them: Unreleased and the developers' parts are left
// out, markup goes, each entry is wrapped again at 79 columns (a code span
// kept on one line, even one that the source breaks), and a version with
// nothing for users says so.
TEST(ChangesText, IsTheUsersPartOfEachVersionAsPlainDosText)
{
    std::string changelog =
        "# Changelog\n"
        "\n"
        "What stands before Unreleased is the changelog's own: `not carried`.\n"
        "\n"
        "## [Unreleased]\n"
        "\n"
        "### For users\n"
        "\n"
        "#### Added\n"
        "\n"
        "- Not in a release yet.\n"
        "\n"
        "## [2.0.0] - 2027-01-02\n"
        "\n"
        "### For users\n"
        "\n"
        "#### Added\n"
        "\n"
        "- A code span, `VRES 350`, a [link](https://example.com/a), a\n"
        "  [reference][r], **strong** words and an escaped \\* star; then a\n"
        "  command that must not break across two lines: `FIND \"VRES 1.\"\n"
        "  VRES.COM`.\n"
        "* A star bullet, made a dash.\n"
        "  1. A numbered item under it, long enough to be wrapped again under its\n"
        "     own text.\n"
        "\n"
        "  A paragraph of the star bullet, after an empty line.\n"
        "\n"
        "#### Fixed\n"
        "\n"
        "- A fix.\n"
        "\n"
        "### For developers\n"
        "\n"
        "#### Changed\n"
        "\n"
        "- Only for developers.\n"
        "\n"
        "## [1.0.0] - 2026-01-01\n"
        "\n"
        "### For developers\n"
        "\n"
        "#### Added\n"
        "\n"
        "- Only for developers, too.\n"
        "\n"
        "[r]: https://example.com/r\n";
    const std::string expected =
        "VRES - what changed in each version\r\n"
        "===================================\r\n"
        "\r\n"
        "What changed in each version of VRES for those who run VRES.COM, install its\r\n"
        "package or use its page in a browser, newest version first. VRES.TXT is the\r\n"
        "manual.\r\n"
        "\r\n"
        "Version 2.0.0 (2027-01-02)\r\n"
        "--------------------------\r\n"
        "\r\n"
        "Added\r\n"
        "\r\n"
        "  - A code span, VRES 350, a link, a reference, strong words and an escaped *\r\n"
        "    star; then a command that must not break across two lines:\r\n"
        "    FIND \"VRES 1.\" VRES.COM.\r\n"
        "  - A star bullet, made a dash.\r\n"
        "    1. A numbered item under it, long enough to be wrapped again under its own\r\n"
        "       text.\r\n"
        "\r\n"
        "    A paragraph of the star bullet, after an empty line.\r\n"
        "\r\n"
        "Fixed\r\n"
        "\r\n"
        "  - A fix.\r\n"
        "\r\n"
        "Version 1.0.0 (2026-01-01)\r\n"
        "--------------------------\r\n"
        "\r\n"
        "Nothing changed for those who run VRES.COM, install its package or use its\r\n"
        "page.\r\n";
    for (const bool dos_line_ends : {false, true}) {
        SCOPED_TRACE(dos_line_ends ? "CR LF" : "LF");
        std::string source = changelog;
        if (dos_line_ends) {
            source.clear();
            for (const char c : changelog)
                source += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        const Finished run = converted("changes-text", source);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, expected);
        EXPECT_TRUE(is_changes_text_of(run.out, changelog));
    }
}

// Each changelog that breaks the form: status 1, one line naming the file,
// the line and what is wrong, and nothing written, to the file named or to
// standard output.
TEST(ChangesText, RefusesAChangelogThatBreaksItsFormAndWritesNothing)
{
    const std::string head = "# Changelog\n\n## [Unreleased]\n\n## [1.0.0] - 2026-01-01\n\n";
    const std::string users = head + "### For users\n\n#### Added\n\n";  // the next line is 11
    const struct {
        const char* what;
        std::string changelog;
        int line;
        std::string why;
    } cases[] = {
        {"a version above Unreleased",
         "# Changelog\n\n## [1.0.0] - 2026-01-01\n\n## [Unreleased]\n", 3,
         "no '## [Unreleased]' above the first version"},
        {"Unreleased twice", head + "## [Unreleased]\n", 7,
         "'## [Unreleased]' below a version or twice: it stands first"},
        {"a version without its date", head + "## [0.9.0]\n", 7,
         "a second-level heading that is neither '## [Unreleased]' nor '## [x.y.z] - YYYY-MM-DD'"},
        {"a version twice", head + "## [1.0.0] - 2026-01-01\n", 7,
         "a second entry for version 1.0.0"},
        {"a part of another name", head + "### For packagers\n", 7,
         "a third-level heading other than '### For users' and '### For developers'"},
        {"Keep a Changelog's kind right under the version", head + "### Added\n", 7,
         "a third-level heading other than '### For users' and '### For developers'"},
        {"a kind of change of another name", users + "#### Improved\n", 11,
         "a kind of change other than Added, Changed, Deprecated, Removed, Fixed and Security"},
        {"a kind outside a part", head + "#### Added\n", 7,
         "'#### Added' outside '### For users' and '### For developers'"},
        {"an entry outside a part", head + "- An entry.\n", 7,
         "an entry outside '### For users' and '### For developers'"},
        {"an entry before its kind", head + "### For users\n\n- An entry.\n", 9,
         "an entry before its kind of change (#### Added, Changed, ...)"},
        {"an entry of Unreleased outside a part", "# Changelog\n\n## [Unreleased]\n\n- An entry.\n",
         5, "an entry outside '### For users' and '### For developers'"},
        {"a heading below the fourth level", users + "##### Details\n", 11,
         "a heading below the fourth level"},
        {"a second title", users + "- An entry.\n\n# Changelog\n", 13,
         "a first-level heading below the changelog's head"},
        {"a code block", users + "```\nVRES 350\n```\n", 11,
         "a code block, which CHANGES.TXT does not carry"},
        {"a code span left open", users + "- Type `VRES 350\n  and see.\n", 11,
         "a code span without its closing backticks"},
        {"a character outside ASCII", users + "- 8\303\2278 characters.\n", 11,
         "a character that DOS text cannot hold (printable ASCII alone)"},
        {"a tab", users + "- A\ttab.\n", 11,
         "a character that DOS text cannot hold (printable ASCII alone)"},
        {"a word longer than a line", users + "- " + std::string(78, 'x') + "\n", 11,
         "a word or code span too long for a line of 79 characters: " + std::string(78, 'x')},
        {"a code span longer than a line",
         users + "- A\n  `" + std::string(40, 'x') + " " + std::string(40, 'y') + "`.\n", 11,
         "a word or code span too long for a line of 79 characters: " + std::string(40, 'x') + " " +
             std::string(40, 'y') + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path to = fs::path(WORK_DIR) / "changes-text-refused" / "CHANGES.TXT";
        for (const std::vector<std::string>& destination :
             {std::vector<std::string>{}, std::vector<std::string>{to.string()}}) {
            const Finished run = converted("changes-text-refused", c.changelog, destination);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err,
                      (fs::path(WORK_DIR) / "changes-text-refused" / "CHANGELOG.md").string() +
                          ":" + std::to_string(c.line) + ": " + c.why + "\n");
            EXPECT_FALSE(fs::exists(to));
        }
    }
}

}  // namespace
