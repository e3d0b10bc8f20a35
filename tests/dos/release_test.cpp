// The release: the archive, the floppy image and the FreeDOS package carry
// the build's VRES.COM byte for byte, the manual and the licence as plain
// ASCII DOS text files, only 8.3 names, and come out the same from the same
// sources, byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/dos/test_files.h"

namespace fs = std::filesystem;

namespace {

std::string version()
{
    std::string text = read_file(fs::path(SOURCE_DIR) / "VERSION");
    return text.substr(0, text.find_first_of("\r\n"));
}

int make_release(const fs::path& out)
{
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string command = "'" SOURCE_DIR "/tools/release' --program '" DOS_PROGRAM_DIR
                                "/VRES.COM' --out '" +
                                out.string() + "' > '" + (out / "release.log").string() + "' 2>&1";
    return std::system(command.c_str());
}

// True when a text is plain ASCII with every line ended by CR LF.
::testing::AssertionResult is_dos_text(const std::string& text)
{
    if (text.empty()) return ::testing::AssertionFailure() << "empty";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) return ::testing::AssertionFailure() << "a non-ASCII byte at " << i;
        if (c == '\n' && (i == 0 || text[i - 1] != '\r')) {
            return ::testing::AssertionFailure() << "a bare LF at " << i;
        }
        if (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            return ::testing::AssertionFailure() << "a bare CR at " << i;
        }
    }
    if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") {
        return ::testing::AssertionFailure() << "no line end at the end";
    }
    return ::testing::AssertionSuccess();
}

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

class Release : public testing::Test {
protected:
    static void SetUpTestSuite() { release_status = make_release(out); }

    // Runs a command that writes one file out of the release into out/name.
    static std::string extracted(const std::string& command, const std::string& name)
    {
        const fs::path file = out / name;
        fs::remove(file);
        const std::string full = command + " > '" + file.string() + "'";
        EXPECT_EQ(std::system(full.c_str()), 0) << full;
        return read_file(file);
    }
    static std::string from_zip(const fs::path& zip, const std::string& member)
    {
        return extracted("unzip -p '" + zip.string() + "' '" + member + "'", "member");
    }
    static std::string from_image(const std::string& file)
    {
        return extracted(
            "MTOOLS_SKIP_CHECK=1 mcopy -n -i '" + image().string() + "' ::" + file + " -",
            "image-file");
    }
    // The names in a zip, as unzip -Z1 lists them.
    static std::vector<std::string> zip_names(const fs::path& zip)
    {
        std::istringstream lines(extracted("unzip -Z1 '" + zip.string() + "'", "names"));
        std::vector<std::string> names;
        for (std::string line; std::getline(lines, line);) names.push_back(line);
        return names;
    }

    static fs::path zip_file() { return out / ("vres-" + version() + ".zip"); }
    static fs::path image() { return out / ("vres-" + version() + ".img"); }
    static fs::path package() { return out / "vres.zip"; }
    static std::string program() { return read_file(fs::path(DOS_PROGRAM_DIR) / "VRES.COM"); }

    static inline const fs::path out = fs::path(WORK_DIR) / "release";
    static inline int release_status = -1;
};

TEST_F(Release, FloppyImageAndZipHoldTheBuildsVresComByteForByte)
{
    ASSERT_EQ(release_status, 0) << read_file(out / "release.log");
    EXPECT_EQ(fs::file_size(image()), 1474560u);
    ASSERT_FALSE(program().empty());
    EXPECT_EQ(from_image("VRES.COM"), program());
    EXPECT_EQ(from_zip(zip_file(), "VRES.COM"), program());
    EXPECT_EQ(zip_names(zip_file()),
              (std::vector<std::string>{"LICENSE.TXT", "VRES.COM", "VRES.TXT"}));
}

TEST_F(Release, ManualAndLicenceAreTheSameDosTextInEveryPlace)
{
    ASSERT_EQ(release_status, 0) << read_file(out / "release.log");
    const std::string manual = from_zip(zip_file(), "VRES.TXT");
    const std::string licence = from_zip(zip_file(), "LICENSE.TXT");
    EXPECT_TRUE(is_dos_text(manual));
    EXPECT_TRUE(is_dos_text(licence));
    EXPECT_NE(manual.find("VRES 350"), std::string::npos);
    EXPECT_NE(manual.find("\r\nVersion " + version() + "\r\n"), std::string::npos);
    EXPECT_NE(licence.find("MIT License"), std::string::npos);
    EXPECT_EQ(from_image("VRES.TXT"), manual);
    EXPECT_EQ(from_image("LICENSE.TXT"), licence);
    EXPECT_EQ(from_zip(package(), "DOC/VRES/VRES.TXT"), manual);
    EXPECT_EQ(from_zip(package(), "DOC/VRES/LICENSE.TXT"), licence);
}

TEST_F(Release, FreeDosPackageHasTheFixedLayoutAndEightThreeNames)
{
    ASSERT_EQ(release_status, 0) << read_file(out / "release.log");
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
                                            "DOC/VRES/LICENSE.TXT", "SOURCE/VRES/SOURCES.ZIP"}));
    EXPECT_EQ(from_zip(package(), "BIN/VRES.COM"), program());

    // The sources unpack into VRES\ as the repository has them.
    const fs::path sources = out / "SOURCES.ZIP";
    write_file(sources, from_zip(package(), "SOURCE/VRES/SOURCES.ZIP"));
    const std::vector<std::string> source_names = zip_names(sources);
    const std::set<std::string> source_set(source_names.begin(), source_names.end());
    for (const char* file : {"vres/CMakeLists.txt", "vres/app/run.cpp", "vres/LICENSE",
                             "vres/platform/dos/start.S", "vres/tools/release"}) {
        EXPECT_TRUE(source_set.count(file)) << file;
    }
}

TEST_F(Release, FreeDosPackageDescribesItselfInTheLsmForm)
{
    ASSERT_EQ(release_status, 0) << read_file(out / "release.log");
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

TEST_F(Release, TheSameSourcesMakeTheSameFilesByteForByte)
{
    ASSERT_EQ(release_status, 0) << read_file(out / "release.log");
    const fs::path again = fs::path(WORK_DIR) / "release-again";
    ASSERT_EQ(make_release(again), 0) << read_file(again / "release.log");
    for (const fs::path& file : {zip_file(), image(), package()}) {
        SCOPED_TRACE(file.filename().string());
        const std::string first = read_file(file);
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(first == read_file(again / file.filename())) << "the two builds differ";
    }
}

}  // namespace
