// The release: the archive and the floppy image carry the build's VRES.COM
// byte for byte, and its manual as a plain ASCII DOS text file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/dos/test_files.h"

namespace fs = std::filesystem;

namespace {

std::string version()
{
    std::string text = read_file(fs::path(SOURCE_DIR) / "VERSION");
    return text.substr(0, text.find_first_of("\r\n"));
}

class Release : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fs::remove_all(out);
        fs::create_directories(out);
        const std::string command =
            "'" SOURCE_DIR "/tools/release' --program '" DOS_PROGRAM_DIR "/VRES.COM' --out '" +
            out.string() + "' > '" + (out / "release.log").string() + "' 2>&1";
        release_status = std::system(command.c_str());
    }

    // Runs a command that writes one file out of the release into out/name.
    static std::string extracted(const std::string& command, const std::string& name)
    {
        const fs::path file = out / name;
        fs::remove(file);
        const std::string full = command + " > '" + file.string() + "'";
        EXPECT_EQ(std::system(full.c_str()), 0) << full;
        return read_file(file);
    }

    static std::string zip_file() { return (out / ("vres-" + version() + ".zip")).string(); }
    static std::string image() { return (out / ("vres-" + version() + ".img")).string(); }

    static inline const fs::path out = fs::path(WORK_DIR) / "release";
    static inline int release_status = -1;
};

TEST_F(Release, FloppyImageHoldsTheBuildsVresComByteForByte)
{
    ASSERT_EQ(release_status, 0) << read_file(out / "release.log");
    EXPECT_EQ(fs::file_size(image()), 1474560u);
    const std::string program = read_file(fs::path(DOS_PROGRAM_DIR) / "VRES.COM");
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(
        extracted("MTOOLS_SKIP_CHECK=1 mcopy -n -i '" + image() + "' ::VRES.COM -", "image.com"),
        program);
    EXPECT_EQ(extracted("unzip -p '" + zip_file() + "' VRES.COM", "zip.com"), program);
}

TEST_F(Release, ManualIsThePlainAsciiDosTextInBothPlaces)
{
    ASSERT_EQ(release_status, 0) << read_file(out / "release.log");
    const std::string manual = extracted("unzip -p '" + zip_file() + "' VRES.TXT", "zip.txt");
    ASSERT_FALSE(manual.empty());
    for (std::size_t i = 0; i < manual.size(); ++i) {
        const auto c = static_cast<unsigned char>(manual[i]);
        ASSERT_LT(c, 0x80) << "offset " << i;
        if (c == '\n') {
            ASSERT_TRUE(i > 0 && manual[i - 1] == '\r') << "bare LF at offset " << i;
        }
        if (c == '\r') {
            ASSERT_TRUE(i + 1 < manual.size() && manual[i + 1] == '\n')
                << "bare CR at offset " << i;
        }
    }
    EXPECT_NE(manual.find("VRES 350"), std::string::npos);
    EXPECT_EQ(
        extracted("MTOOLS_SKIP_CHECK=1 mcopy -n -i '" + image() + "' ::VRES.TXT -", "image.txt"),
        manual);
}

}  // namespace
