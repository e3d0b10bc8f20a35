// The release's files: the archive, the floppy image and the FreeDOS package
// carry the build's VRES.COM byte for byte, the manual, the changes and the
// licence as plain ASCII DOS text files, only 8.3 names, and come out the
// same from the same sources, byte for byte, whatever the umask; the zips
// store fixed modes; SHA256SUMS holds the checksums of the other four.
// The floppy keeps mformat's parameter block under the build's boot sector.
// Each check reads the release that the ReleaseMade tests make.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/release/release_files.h"
#include "tests/support/printable.h"

namespace {

// True when every part of a path is a DOS 8.3 name in capitals.
bool is_8_3_path(const std::string& path)
{
    std::istringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');) {
        const auto dot = part.find('.');
        const std::string base = part.substr(0, dot);
        const std::string extension = dot == std::string::npos ? "" : part.substr(dot + 1);
        if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
        for (const char c : base + extension) {
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) {
                return false;
            }
        }
    }
    return true;
}

TEST(Release, FloppyImageAndZipHoldTheBuildsVresComByteForByte)
{
    ASSERT_TRUE(made(shared_release));
    EXPECT_EQ(fs::file_size(image()), 1474560u);
    ASSERT_FALSE(program().empty());
    EXPECT_EQ(from_image(image(), "VRES.COM"), program());
    EXPECT_EQ(from_zip(zip_file(), "VRES.COM"), program());
    EXPECT_EQ(zip_names(zip_file()),
              (std::vector<std::string>{"CHANGES.TXT", "LICENSE.TXT", "VRES.COM", "VRES.TXT"}));
    std::set<std::string> on_image;
    for (const std::string& line :
         lines_of(output_of({"mdir", "-b", "-i", image().string(), "::"}, {"MTOOLS_SKIP_CHECK=1"})))
        on_image.insert(line);
    EXPECT_EQ(on_image, (std::set<std::string>{"::/CHANGES.TXT", "::/LICENSE.TXT", "::/VRES.COM",
                                               "::/VRES.TXT"}));
}

// The manual, what changed in each version and the licence: each the text of
// its source file as DOS text, lines that fit an 80-column screen, the same
// in the zip, on the floppy and in the FreeDOS package.
TEST(Release, ManualChangesAndLicenceAreTheSameDosTextInEveryPlace)
{
    ASSERT_TRUE(made(shared_release));
    const struct {
        const char* name;
        const char* source;
        std::vector<std::string> holds;
    } texts[] = {
        {"VRES.TXT", "docs/VRES.TXT", {"VRES 350", "\r\nVersion " + version() + "\r\n"}},
        {"CHANGES.TXT", "CHANGELOG.md", {"\r\n## [" + version() + "] - "}},
        {"LICENSE.TXT", "LICENSE", {"MIT License"}},
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.name);
        const std::string released = from_zip(zip_file(), text.name);
        EXPECT_TRUE(is_dos_text(released));
        std::string plain = released;
        std::erase(plain, '\r');
        EXPECT_EQ(plain, read_file(fs::path(SOURCE_DIR) / text.source));
        for (const std::string& line : lines_of(plain)) {
            EXPECT_LT(line.size(), 80u) << line;
        }
        for (const std::string& held : text.holds) {
            EXPECT_NE(released.find(held), std::string::npos) << printable(held);
        }
        EXPECT_EQ(from_image(image(), text.name), released);
        EXPECT_EQ(from_zip(package(), std::string("DOC/VRES/") + text.name), released);
    }
}

// SHA256SUMS names the four other files, by their names alone, and
// sha256sum -c SHA256SUMS, run where they are, finds each of them whole.
TEST(Release, ChecksumsAreThoseOfTheFourFilesAsSha256sumChecksThem)
{
    ASSERT_TRUE(made(shared_release));
    std::vector<std::string> named;
    for (const std::string& line : lines_of(read_file(checksums()))) {
        EXPECT_EQ(line.find_first_not_of("0123456789abcdef"), 64u) << line;
        EXPECT_EQ(line.substr(64, 2), "  ") << line;
        named.push_back(line.substr(std::min<std::size_t>(line.size(), 66)));
    }
    std::vector<std::string> files = release_names();
    files.pop_back();
    EXPECT_EQ(named, files);

    const Finished check = run_process(
        {.command = {"sha256sum", "--strict", "-c", "SHA256SUMS"}, .folder = shared_release});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    std::vector<std::string> checked;
    for (const std::string& name : files) checked.push_back(name + ": OK");
    EXPECT_EQ(lines_of(check.out), checked);
}

TEST(Release, FreeDosPackageHasTheFixedLayoutAndEightThreeNames)
{
    ASSERT_TRUE(made(shared_release));
    std::set<std::string> files;
    for (const std::string& name : zip_names(package())) {
        if (name.back() == '/') {
            EXPECT_TRUE(is_8_3_path(name.substr(0, name.size() - 1))) << name;
            continue;
        }
        EXPECT_TRUE(is_8_3_path(name)) << name;
        files.insert(name);
    }
    EXPECT_EQ(files, (std::set<std::string>{"APPINFO/VRES.LSM", "BIN/VRES.COM", "DOC/VRES/VRES.TXT",
                                            "DOC/VRES/CHANGES.TXT", "DOC/VRES/LICENSE.TXT",
                                            "SOURCE/VRES/SOURCES.ZIP"}));
    EXPECT_EQ(from_zip(package(), "BIN/VRES.COM"), program());

    // The sources unpack into VRES\ as the repository has them.
    const fs::path sources = fs::path(WORK_DIR) / "SOURCES.ZIP";
    write_file(sources, from_zip(package(), "SOURCE/VRES/SOURCES.ZIP"));
    const std::vector<std::string> source_names = zip_names(sources);
    const std::set<std::string> source_set(source_names.begin(), source_names.end());
    for (const char* file :
         {"vres/CMakeLists.txt", "vres/app/run.cpp", "vres/LICENSE", "vres/CHANGELOG.md",
          "vres/platform/dos/start.S", "vres/tools/release"}) {
        EXPECT_TRUE(source_set.count(file)) << file;
    }
}

TEST(Release, FreeDosPackageDescribesItselfInTheLsmForm)
{
    ASSERT_TRUE(made(shared_release));
    const std::string lsm = from_zip(package(), "APPINFO/VRES.LSM");
    ASSERT_TRUE(is_dos_text(lsm));
    std::istringstream lines(lsm);
    std::vector<std::string> keys;
    std::string first;
    std::string last;
    std::string version_value;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first.empty()) first = line;
        last = line;
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        keys.push_back(line.substr(0, colon));
        const auto value = line.find_first_not_of(' ', colon + 1);
        EXPECT_NE(value, std::string::npos) << "no value for " << keys.back();
        if (keys.back() == "Version" && value != std::string::npos)
            version_value = line.substr(value);
    }
    EXPECT_EQ(first, "Begin3");
    EXPECT_EQ(last, "End");
    for (const char* key : {"Title", "Version", "Entered-date", "Description", "Keywords", "Author",
                            "Maintained-by", "Platforms", "Copying-policy"}) {
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    }
    EXPECT_EQ(version_value, version());
}

TEST(Release, TheSameSourcesMakeTheSameFilesByteForByte)
{
    ASSERT_TRUE(made(shared_release));
    const fs::path again = fs::path(WORK_DIR) / "release-again";
    const Finished release = make_release(again);
    ASSERT_EQ(release.status, 0) << release.out;
    for (const fs::path& file : {zip_file(), image(), package(), site(), checksums()}) {
        SCOPED_TRACE(file.filename().string());
        const std::string first = read_file(file);
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(first == read_file(again / file.filename())) << "the two builds differ";
    }
}

TEST(Release, TheSameFilesWhateverTheUmask)
{
    ASSERT_TRUE(made(shared_release));
    ASSERT_TRUE(made(private_release));
    for (const fs::path& file : {zip_file(), image(), package(), site(), checksums()}) {
        SCOPED_TRACE(file.filename().string());
        const std::string first = read_file(file);
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(first == read_file(private_release / file.filename()))
            << "umask 022 and umask 077 make different files";
    }
}

TEST(Release, ZipMembersStoreFixedModesUnderAPrivateUmask)
{
    ASSERT_TRUE(made(private_release));
    // Folders 0755 and files 0644 in the zips.
    for (const fs::path& zip :
         {zip_file(private_release), package(private_release), site(private_release)}) {
        SCOPED_TRACE(zip.filename().string());
        const auto modes = zip_modes(zip);
        EXPECT_GE(modes.size(), 3u);
        for (const auto& [name, mode] : modes) {
            EXPECT_EQ(mode, name.back() == '/' ? "drwxr-xr-x" : "-rw-r--r--") << name;
        }
    }
    // In the source tree, the scripts stay executable.
    const fs::path sources = fs::path(WORK_DIR) / "SOURCES-077.ZIP";
    write_file(sources, from_zip(package(private_release), "SOURCE/VRES/SOURCES.ZIP"));
    const auto source_modes = zip_modes(sources);
    const std::set<std::pair<std::string, std::string>> found(source_modes.begin(),
                                                              source_modes.end());
    const std::pair<std::string, std::string> expected[] = {
        {"vres/", "drwxr-xr-x"},
        {"vres/tools/", "drwxr-xr-x"},
        {"vres/tools/release", "-rwxr-xr-x"},
        {"vres/tools/dosbox.conf", "-rw-r--r--"},
        {"vres/CMakeLists.txt", "-rw-r--r--"},
    };
    for (const auto& member : expected) {
        EXPECT_TRUE(found.count(member)) << member.first << " " << member.second;
    }
}

// The page, in a folder of its own: the build's VRES.COM to download and on
// the emulated PC's drive C: (in the bundle), the emulator's files, and
// only relative paths, so that any static web host serves it as it is.
TEST(Release, SiteHoldsThePageWithTheBuildsVresComAndRelativePathsOnly)
{
    ASSERT_TRUE(made(shared_release));
    const std::string top = "vres-" + version() + "-site/";
    std::set<std::string> files;
    for (const std::string& name : zip_names(site())) {
        EXPECT_EQ(name.rfind(top, 0), 0u) << name;
        if (name.back() != '/') files.insert(name.substr(top.size()));
    }
    std::set<std::string> expected = {"index.html",  "style.css",        "try.js",      "asyncify-sleeps.js",
                                      "asyncify-rewindable.json", "vres.jsdos",  "VRES.COM",
                                      "VRES.TXT", "LICENSE.TXT", "emulators/LICENSE"};
    for (const std::string& name : emulator_files()) expected.insert("emulators/" + name);
    EXPECT_EQ(files, expected);
    EXPECT_EQ(from_zip(site(), top + "VRES.COM"), program());
    EXPECT_EQ(from_zip(site(), top + "VRES.TXT"), from_zip(zip_file(), "VRES.TXT"));
    const fs::path bundle = fs::path(WORK_DIR) / "vres.jsdos";
    write_file(bundle, from_zip(site(), top + "vres.jsdos"));
    EXPECT_EQ(from_zip(bundle, "c-drive/BIN/VRES.COM"), program());
    EXPECT_NE(from_zip(bundle, ".jsdos/dosbox.conf").find("machine=svga_s3"), std::string::npos);

    const std::string page = from_zip(site(), top + "index.html");
    EXPECT_NE(page.find("<title>Try VRES " + version()), std::string::npos);
    for (const char* absolute : {"src=\"/", "href=\"/", "src=\"http", "href=\"http", "@VERSION@"}) {
        EXPECT_EQ(page.find(absolute), std::string::npos) << absolute;
    }
}

TEST(Release, FloppyKeepsMformatsParameterBlockUnderTheBuildsBootSector)
{
    ASSERT_TRUE(made(shared_release));
    const std::string sector = read_file(image()).substr(0, 512);
    const std::string code = boot_sector();
    ASSERT_EQ(code.size(), 512u);
    ASSERT_EQ(sector.size(), 512u);
    // A 1.44 MB FAT12 floppy, as mformat -f 1440 -v VRES -N 56524553 describes it.
    const struct {
        std::size_t offset;
        std::string bytes;
        const char* field;
    } fields[] = {
        {0x0B, {"\x00\x02", 2}, "bytes per sector"},
        {0x0D,
         {"\x01\x01\x00\x02\xE0\x00", 6},
         "sectors per cluster, reserved, FATs, root entries"},
        {0x13, {"\x40\x0B\xF0\x09\x00\x12\x00\x02\x00", 9}, "sectors, media, FAT, track, heads"},
        {0x26, "\x29SERVVRES       FAT12   ", "extended block, serial, label, type"},
        {0x1FE, "\x55\xAA", "signature"},
    };
    for (const auto& field : fields) {
        EXPECT_EQ(sector.substr(field.offset, field.bytes.size()), field.bytes) << field.field;
    }
    EXPECT_EQ(sector.substr(0, 3), code.substr(0, 3)) << "the jump";
    EXPECT_EQ(sector.substr(0x3E), code.substr(0x3E)) << "the code";
}

}  // namespace
