// The release of a commit: a clean clone is released dated by its last
// commit (or SOURCE_DATE_EPOCH), a modified work tree is refused unless
// allowed, and the source package, unpacked where there is no git, builds
// the same VRES.COM and makes the same release.

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/release/release_files.h"
#include "tests/support/source_tree.h"

namespace {

// A copy of the source tree as it stands (its source files), committed in
// a repository of its own at a known date: the release's view of a clean
// clone of the commit. Returns why it cannot be made where the source tree
// is not a git work tree, "" once it is made.
std::string make_committed_copy(const fs::path& copy, long commit_date)
{
    fs::create_directories(copy);
    const SourceFiles source = copy_source_files(SOURCE_DIR, copy);
    if (!source.tracked_by_git) {
        return "git knows no commit of " SOURCE_DIR " to release: " + source.why_not_git;
    }
    const std::string date = "@" + std::to_string(commit_date) + " +0000";
    const std::vector<std::string> dates = {"GIT_AUTHOR_DATE=" + date,
                                            "GIT_COMMITTER_DATE=" + date};
    for (const std::vector<std::string>& step :
         {std::vector<std::string>{"git", "init", "-q"},
          std::vector<std::string>{"git", "add", "-A"},
          std::vector<std::string>{"git", "-c", "user.name=VRES", "-c", "user.email=vres@localhost",
                                   "commit", "-q", "-m", "release"}}) {
        const Finished run = run_process({.command = step, .environment = dates, .folder = copy});
        EXPECT_EQ(run.status, 0) << "git " << step[1] << ": " << run.err;
    }
    return "";
}

// Every date in a zip, as zipinfo shows it in UTC: yyyymmdd.hhmmss.
std::set<std::string> zip_dates(const fs::path& zip)
{
    std::set<std::string> dates;
    for (const std::string& line :
         lines_of(output_of({"zipinfo", "-T", "-s", zip.string()}, {"TZ=UTC"}))) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        if (words.size() == 8 && (words[0][0] == '-' || words[0][0] == 'd')) dates.insert(words[6]);
    }
    return dates;
}

// A time as a zip stores it: DOS's local time (here UTC) to two seconds.
std::string zip_date(std::time_t time)
{
    time += time % 2;
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d.%H%M%S", &parts);
    return text;
}

// Each entry of the floppy's root folder, by its 8.3 name, and the write date
// and time it holds (DOS's two 16-bit words).
std::map<std::string, std::pair<unsigned, unsigned>> floppy_dates(const std::string& image)
{
    std::map<std::string, std::pair<unsigned, unsigned>> dates;
    const std::size_t root = 19 * 512;  // after the boot sector and two FATs of 9 sectors
    for (std::size_t entry = root; entry < root + 224 * 32 && entry + 32 <= image.size();
         entry += 32) {
        const auto byte = [&](std::size_t at) {
            return static_cast<unsigned char>(image[entry + at]);
        };
        if (byte(0) == 0) break;
        if (byte(0) == 0xE5 || byte(11) == 0x0F) continue;
        dates[image.substr(entry, 11)] = {byte(24) | byte(25) << 8, byte(22) | byte(23) << 8};
    }
    return dates;
}

std::pair<unsigned, unsigned> dos_date(std::time_t time)
{
    std::tm parts{};
    gmtime_r(&time, &parts);
    return {
        static_cast<unsigned>((parts.tm_year - 80) << 9 | (parts.tm_mon + 1) << 5 | parts.tm_mday),
        static_cast<unsigned>(parts.tm_hour << 11 | parts.tm_min << 5 | parts.tm_sec / 2)};
}

std::string lsm_date(const fs::path& package)
{
    std::istringstream lines(from_zip(package, "APPINFO/VRES.LSM"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Entered-date:", 0) == 0) {
            return line.substr(line.find_first_not_of(' ', 13), 10);
        }
    }
    return "";
}

// Every file in the four files of a release, in the sources and in the
// page's bundle, is dated alike, and the LSM's Entered-date is that day.
void expect_dated(const fs::path& dist, std::time_t time, const std::string& day)
{
    const std::vector<std::string> names = release_names();
    const fs::path sources = dist / "SOURCES.ZIP";
    write_file(sources, from_zip(dist / "vres.zip", "SOURCE/VRES/SOURCES.ZIP"));
    const fs::path bundle = dist / "vres.jsdos";
    write_file(bundle, from_zip(dist / names[3], "vres-" + version() + "-site/vres.jsdos"));
    for (const fs::path& zip :
         {dist / names[0], dist / names[2], dist / names[3], sources, bundle}) {
        EXPECT_EQ(zip_dates(zip), std::set<std::string>{zip_date(time)}) << zip.filename();
    }
    const auto dates = floppy_dates(read_file(dist / names[1]));
    EXPECT_EQ(dates.size(), 5u) << "the volume label and four files";
    for (const auto& [name, date] : dates) {
        EXPECT_EQ(date, dos_date(time)) << name;
    }
    EXPECT_EQ(lsm_date(dist / "vres.zip"), day);
}

// A clean clone is released dated by its last commit; SOURCE_DATE_EPOCH, where
// set, dates it instead.
TEST(ReleaseOfACommit, IsDatedByTheCommitOrBySourceDateEpoch)
{
    const fs::path dir = fresh_dir("release-dates");
    const std::string emulators = stand_in_emulators_dist("release-dates-emulators");
    if (const std::string why = make_committed_copy(dir / "vres", 1000000000); !why.empty()) {
        GTEST_SKIP() << why;
    }
    ASSERT_FALSE(HasFailure());
    const fs::path tools_dir = dir / "vres" / "tools";

    const Finished committed =
        run_release(tools_dir, release_options(dir / "committed", emulators));
    ASSERT_EQ(committed.status, 0) << committed.err;
    EXPECT_EQ(committed.err, "");
    expect_dated(dir / "committed", 1000000000, "2001-09-09");

    const Finished dated = run_release(tools_dir, release_options(dir / "dated", emulators),
                                       {"SOURCE_DATE_EPOCH=1234567891"});
    ASSERT_EQ(dated.status, 0) << dated.err;
    expect_dated(dir / "dated", 1234567891, "2009-02-13");

    const Finished refused = run_release(tools_dir, release_options(dir / "refused", emulators),
                                         {"SOURCE_DATE_EPOCH=yesterday"});
    EXPECT_EQ(refused.status, 64);
    EXPECT_NE(refused.err.find("SOURCE_DATE_EPOCH"), std::string::npos) << refused.err;
}

// A work tree whose tracked files differ from the commit is refused, with the
// files named and nothing made; --allow-dirty releases it and says so.
TEST(ReleaseOfACommit, RefusesAModifiedWorkTreeUnlessAllowed)
{
    const fs::path dir = fresh_dir("release-dirty");
    const std::string emulators = stand_in_emulators_dist("release-dirty-emulators");
    if (const std::string why = make_committed_copy(dir / "vres", 1000000000); !why.empty()) {
        GTEST_SKIP() << why;
    }
    ASSERT_FALSE(HasFailure());
    const fs::path tools_dir = dir / "vres" / "tools";
    write_file(dir / "vres" / "README.md", read_file(dir / "vres" / "README.md") + "A change.\n");
    fs::remove(dir / "vres" / "LICENSE");

    const Finished refused = run_release(tools_dir, release_options(dir / "dist", emulators));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "release: the work tree differs from its commit in: LICENSE README.md; commit the "
              "changes, or release them with --allow-dirty\n");
    EXPECT_TRUE(!fs::exists(dir / "dist") || fs::is_empty(dir / "dist"));

    // With the licence back: a release with the changed README in its sources.
    ASSERT_EQ(run_process({.command = {"git", "checkout", "-q", "LICENSE"}, .folder = dir / "vres"})
                  .status,
              0);
    std::vector<std::string> allowed_options = release_options(dir / "dist", emulators);
    allowed_options.push_back("--allow-dirty");
    const Finished allowed = run_release(tools_dir, allowed_options);
    ASSERT_EQ(allowed.status, 0) << allowed.err;
    EXPECT_EQ(allowed.err,
              "release: releasing a work tree that differs from its commit, as --allow-dirty "
              "allows: README.md\n");
    const fs::path sources = dir / "SOURCES.ZIP";
    write_file(sources, from_zip(dir / "dist" / "vres.zip", "SOURCE/VRES/SOURCES.ZIP"));
    EXPECT_TRUE(from_zip(sources, "vres/README.md").ends_with("A change.\n"));
    EXPECT_NE(from_zip(sources, "vres/SOURCE-INFO").find(", with local changes to README.md\n"),
              std::string::npos);
    // Nothing of the release's own beside dist/.
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"SOURCES.ZIP", "dist", "vres"}));
}

// A VERSION that CHANGELOG.md has no entry for, a heading "## [VERSION] -
// DATE", is refused before anything is built or made: one line that names
// the version, status 1. So is a changelog that CHANGES.TXT cannot be made
// of, with the converter's line that names where.
TEST(ReleaseOfACommit, RefusesAVersionThatTheChangelogHasNoEntryFor)
{
    const fs::path dir = fresh_dir("release-changelog");
    const fs::path tree = dir / "vres";
    copy_source_files(SOURCE_DIR, tree);
    const std::string changelog = read_file(tree / "CHANGELOG.md");
    ASSERT_NE(changelog.find("\n## [" + version() + "] - "), std::string::npos);
    const auto no_entry = [](const std::string& named) {
        return "release: CHANGELOG.md has no entry for version " + named + " (a heading '## [" +
               named + "] - YYYY-MM-DD'); say what changed in it first\n";
    };
    // The converter's line on the changelog with a text appended after an
    // empty line, which names the text's line AT (1 for its first).
    const auto broken = [&](std::size_t at, const std::string& why) {
        return "release: " + (tree / "CHANGELOG.md").string() + ":" +
               std::to_string(lines_of(changelog).size() + 1 + at) + ": " + why + "\n";
    };
    const struct {
        const char* what;
        std::string version;
        std::string changelog;  // "": no CHANGELOG.md
        std::string error;
    } cases[] = {
        {"a version with no entry", "9.9.9", changelog, no_entry("9.9.9")},
        {"the start of an entry's version", version().substr(0, version().rfind('.')), changelog,
         no_entry(version().substr(0, version().rfind('.')))},
        {"dots that a pattern would take for any character", "1x4x0", changelog, no_entry("1x4x0")},
        {"a heading of another level", "9.9.9", changelog + "\n### [9.9.9] - 2026-12-26\n",
         no_entry("9.9.9")},
        {"a heading without its date", "9.9.9", changelog + "\n## [9.9.9]\n", no_entry("9.9.9")},
        {"no changelog", version(), "", no_entry(version())},
        {"a part that the changelog's form does not know", version(),
         changelog + "\n### For packagers\n",
         broken(1, "a third-level heading other than '### For users' and '### For developers'")},
        {"an entry for users that DOS text cannot hold", version(),
         changelog + "\n### For users\n\n#### Fixed\n\n- 8\303\2278 characters.\n",
         broken(5, "a character that DOS text cannot hold (printable ASCII alone)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(tree / "VERSION", c.version + "\n");
        fs::remove(tree / "CHANGELOG.md");
        if (!c.changelog.empty()) write_file(tree / "CHANGELOG.md", c.changelog);
        const Finished refused = run_release(
            tree / "tools",
            release_options(dir / "dist", stand_in_emulators_dist("release-changelog-emulators")));
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, c.error);
        EXPECT_FALSE(fs::exists(dir / "dist"));
    }
}

// Without --out, the release goes in dist/ of the build folder: the folder
// that VRES_BUILD_DIR names, or build/ in the clone; the clone gets nothing
// else, and nothing of the release's own is left beside dist/.
TEST(ReleaseOfACommit, GoesInDistOfTheBuildFolderWithoutOut)
{
    const fs::path dir = fresh_dir("release-default-folder");
    const std::string emulators = stand_in_emulators_dist("release-default-folder-emulators");
    const fs::path clone = dir / "vres";
    if (const std::string why = make_committed_copy(clone, 1000000000); !why.empty()) {
        GTEST_SKIP() << why;
    }
    ASSERT_FALSE(HasFailure());
    const std::set<std::string> clone_names = names_in(clone);
    const struct {
        std::string setting;  // of VRES_BUILD_DIR; the name alone unsets it
        fs::path build_folder;
    } cases[] = {
        {"VRES_BUILD_DIR=" + (dir / "elsewhere").string(), dir / "elsewhere"},
        {"VRES_BUILD_DIR", clone / "build"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        const Finished release =
            run_release(clone / "tools",
                        {"--program", DOS_PROGRAM_DIR "/VRES.COM", "--boot-sector",
                         DOS_PROGRAM_DIR "/DATADISK.BIN", "--emulators", emulators},
                        {c.setting});
        ASSERT_EQ(release.status, 0) << release.err;
        const fs::path dist = c.build_folder / "dist";
        std::string printed;
        for (const std::string& name : release_names()) printed += (dist / name).string() + "\n";
        EXPECT_EQ(release.out, printed);
        const std::vector<std::string> names = release_names();
        EXPECT_EQ(names_in(dist), std::set<std::string>(names.begin(), names.end()));
        for (const std::string& name : names_in(c.build_folder)) {
            EXPECT_EQ(name.find(".dist."), std::string::npos) << name << " left beside dist/";
        }
    }
    std::set<std::string> with_build = clone_names;
    with_build.insert("build");
    EXPECT_EQ(names_in(clone), with_build);
}

// The source package, unpacked where there is no git, builds the same VRES.COM
// byte for byte and makes the same release: dated by what it records, and
// saying that local changes cannot be checked.
TEST(ReleaseOfACommit, FromTheSourcePackageWithoutGitIsTheSame)
{
    const fs::path dir = fresh_dir("release-source-package");
    const std::string emulators = stand_in_emulators_dist("release-source-package-emulators");
    if (const std::string why = make_committed_copy(dir / "vres", 1000000000); !why.empty()) {
        GTEST_SKIP() << why;
    }
    ASSERT_FALSE(HasFailure());
    const Finished original =
        run_release(dir / "vres" / "tools", release_options(dir / "original", emulators));
    ASSERT_EQ(original.status, 0) << original.err;

    const fs::path sources = dir / "SOURCES.ZIP";
    write_file(sources, from_zip(dir / "original" / "vres.zip", "SOURCE/VRES/SOURCES.ZIP"));
    const fs::path unpacked = dir / "unpacked";
    const Finished unpack =
        run_process({.command = {"unzip", "-q", sources.string(), "-d", unpacked.string()}});
    ASSERT_EQ(unpack.status, 0) << unpack.err;
    const fs::path tree = unpacked / "vres";
    ASSERT_FALSE(fs::exists(tree / ".git"));
    EXPECT_NE(read_file(tree / "SOURCE-INFO").find("source-date-epoch: 1000000000\n"),
              std::string::npos);

    for (const std::vector<std::string>& step :
         {std::vector<std::string>{CMAKE_COMMAND, "--preset", "dos"},
          std::vector<std::string>{CMAKE_COMMAND, "--build", "build/dos", "--target", "VRES"}}) {
        const Finished built =
            run_process({.command = step, .folder = tree, .error_with_output = true});
        ASSERT_EQ(built.status, 0) << built.out;
    }
    EXPECT_TRUE(read_file(tree / "build" / "dos" / "VRES.COM") == program())
        << "VRES.COM from the source package differs from the build's";

    const Finished again = run_release(tree / "tools", release_options(dir / "again", emulators));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err,
              "release: no git here: the release is dated by the source package (SOURCE-INFO), and "
              "local changes cannot be checked\n");
    for (const std::string& name : release_names()) {
        EXPECT_TRUE(read_file(dir / "original" / name) == read_file(dir / "again" / name))
            << name << " differs";
    }
}

}  // namespace
