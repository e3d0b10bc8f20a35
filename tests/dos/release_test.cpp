// The release: the archive, the floppy image and the FreeDOS package carry
// the build's VRES.COM byte for byte, the manual and the licence as plain
// ASCII DOS text files, only 8.3 names, and come out the same from the same
// sources, byte for byte, whatever the umask. The floppy keeps mformat's
// parameter block under the build's boot sector, which, booted on QEMU,
// says the disk is a data disk and, after a key, lets the PC go on.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/dos/test_files.h"

namespace fs = std::filesystem;

namespace {

std::string version()
{
    std::string text = read_file(fs::path(SOURCE_DIR) / "VERSION");
    return text.substr(0, text.find_first_of("\r\n"));
}

// Makes the release of the build's VRES.COM and boot sector into a folder,
// under a umask; the options in either of their two forms, in either order.
int make_release(const fs::path& out, const std::string& umask = "022", bool joined_options = false)
{
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string program = DOS_PROGRAM_DIR "/VRES.COM";
    const std::string boot_sector = DOS_PROGRAM_DIR "/DATADISK.BIN";
    const std::string options = joined_options
                                    ? "'--out=" + out.string() + "' '--boot-sector=" + boot_sector +
                                          "' '--program=" + program + "'"
                                    : "--program '" + program + "' --boot-sector '" + boot_sector +
                                          "' --out '" + out.string() + "'";
    const std::string command = "umask " + umask + " && '" SOURCE_DIR "/tools/release' " + options +
                                " > '" + (out / "release.log").string() + "' 2>&1";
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
    static void SetUpTestSuite()
    {
        release_status = make_release(out);
        private_release_status = make_release(private_out, "077", true);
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

    // Each member of a zip and its mode, as zipinfo shows them.
    static std::vector<std::pair<std::string, std::string>> zip_modes(const fs::path& zip)
    {
        std::istringstream lines(extracted("zipinfo -s '" + zip.string() + "'", "modes"));
        std::vector<std::pair<std::string, std::string>> modes;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string mode;
            std::string name;
            fields >> mode;
            if (mode.size() != 10 || (mode[0] != '-' && mode[0] != 'd')) continue;
            for (std::string field; fields >> field;) name = field;
            modes.emplace_back(name, mode);
        }
        return modes;
    }

    static fs::path zip_file(const fs::path& dir = out)
    {
        return dir / ("vres-" + version() + ".zip");
    }
    static fs::path image(const fs::path& dir = out)
    {
        return dir / ("vres-" + version() + ".img");
    }
    static fs::path package(const fs::path& dir = out) { return dir / "vres.zip"; }
    static std::string program() { return read_file(fs::path(DOS_PROGRAM_DIR) / "VRES.COM"); }
    static std::string boot_sector()
    {
        return read_file(fs::path(DOS_PROGRAM_DIR) / "DATADISK.BIN");
    }

    static inline const fs::path out = fs::path(WORK_DIR) / "release";
    static inline int release_status = -1;
    // The same release, made under umask 077, where files are made -rw-------.
    static inline const fs::path private_out = fs::path(WORK_DIR) / "release-umask-077";
    static inline int private_release_status = -1;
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

TEST_F(Release, TheSameFilesWhateverTheUmask)
{
    ASSERT_EQ(release_status, 0) << read_file(out / "release.log");
    ASSERT_EQ(private_release_status, 0) << read_file(private_out / "release.log");
    for (const fs::path& file : {zip_file(), image(), package()}) {
        SCOPED_TRACE(file.filename().string());
        const std::string first = read_file(file);
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(first == read_file(private_out / file.filename()))
            << "umask 022 and umask 077 make different files";
    }
}

TEST_F(Release, ZipMembersStoreFixedModesUnderAPrivateUmask)
{
    ASSERT_EQ(private_release_status, 0) << read_file(private_out / "release.log");
    // Folders 0755 and files 0644 in the two zips.
    for (const fs::path& zip : {zip_file(private_out), package(private_out)}) {
        SCOPED_TRACE(zip.filename().string());
        const auto modes = zip_modes(zip);
        EXPECT_GE(modes.size(), 3u);
        for (const auto& [name, mode] : modes) {
            EXPECT_EQ(mode, name.back() == '/' ? "drwxr-xr-x" : "-rw-r--r--") << name;
        }
    }
    // In the source tree, the scripts stay executable.
    const fs::path sources = out / "SOURCES-077.ZIP";
    write_file(sources, from_zip(package(private_out), "SOURCE/VRES/SOURCES.ZIP"));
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

TEST_F(Release, FloppyKeepsMformatsParameterBlockUnderTheBuildsBootSector)
{
    ASSERT_EQ(release_status, 0) << read_file(out / "release.log");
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

// Seconds an emulator may run: VRES_EMULATOR_TIMEOUT, 60 by default.
std::string emulator_timeout()
{
    const char* value = std::getenv("VRES_EMULATOR_TIMEOUT");
    return value != nullptr && *value != '\0' ? value : "60";
}

// The rows of an 80x25 text screen from its memory (character, attribute),
// each without its trailing spaces.
std::vector<std::string> screen_rows(const std::string& memory)
{
    std::vector<std::string> rows;
    for (std::size_t row = 0; row < 25; ++row) {
        std::string text;
        for (std::size_t column = 0; column < 80; ++column) text += memory[(row * 80 + column) * 2];
        text.erase(text.find_last_not_of(" \0", std::string::npos, 2) + 1);
        rows.push_back(text);
    }
    return rows;
}

std::string shown(const std::vector<std::string>& rows)
{
    std::string text = "the screen:\n";
    for (const std::string& row : rows) text += "  |" + row + "\n";
    return text;
}

bool has_row(const std::vector<std::string>& rows, const std::string& row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// The last row with something on it: what the PC printed last.
std::string last_row(const std::vector<std::string>& rows)
{
    const auto row = std::find_if(rows.rbegin(), rows.rend(),
                                  [](const std::string& text) { return !text.empty(); });
    return row == rows.rend() ? "" : *row;
}

// QEMU booted from a floppy image, its monitor on a pipe, bounded by the
// emulator timeout.
class QemuPc {
public:
    QemuPc(const fs::path& image, const fs::path& dir)
        : dump_(dir / "screen.bin"),
          log_(dir / "qemu.log"),
          deadline_(std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long long>(
                        std::strtod(emulator_timeout().c_str(), nullptr) * 1000)))
    {
        // A write to the monitor of a QEMU that has ended fails, not kills.
        std::signal(SIGPIPE, SIG_IGN);
        const std::string drive = "file=" + image.string() + ",format=raw,if=floppy,readonly=on";
        const std::string command = "exec timeout -k 1 '" + emulator_timeout() +
                                    "' qemu-system-i386 -m 16 -display none -vga std"
                                    " -monitor stdio -drive '" +
                                    drive + "' -boot a -no-reboot -net none > '" + log_.string() +
                                    "' 2>&1";
        monitor_ = popen(command.c_str(), "w");
    }
    ~QemuPc()
    {
        if (monitor_ != nullptr) stop();
    }

    bool started() const { return monitor_ != nullptr; }
    std::string log() const { return read_file(log_); }

    // False once QEMU has gone.
    bool command(const std::string& line)
    {
        if (std::fputs((line + "\n").c_str(), monitor_) >= 0 && std::fflush(monitor_) == 0) {
            return true;
        }
        trouble_ = "QEMU has ended (VRES_EMULATOR_TIMEOUT: " + emulator_timeout() + " s)\n";
        return false;
    }

    // Why the last screen may be short of what was awaited, if it is.
    const std::string& trouble() const { return trouble_; }

    // The screen once a row of it reads `row`, or the last screen seen when
    // QEMU ends or its time runs out first.
    std::vector<std::string> screen_once_it_shows(const std::string& row)
    {
        std::vector<std::string> rows;
        while (std::chrono::steady_clock::now() < deadline_) {
            fs::remove(dump_);
            if (!command("pmemsave 0xb8000 4000 \"" + dump_.string() + "\"")) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::string memory = read_file(dump_);
            if (memory.size() != 4000) continue;
            rows = screen_rows(memory);
            if (has_row(rows, row)) return rows;
        }
        if (trouble_.empty()) {
            trouble_ = "VRES_EMULATOR_TIMEOUT (" + emulator_timeout() + " s) ran out\n";
        }
        return rows;
    }

    // Quits; QEMU's exit status (124 when the timeout ended it).
    int stop()
    {
        command("quit");
        const int status = pclose(monitor_);
        monitor_ = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    fs::path dump_;
    fs::path log_;
    std::chrono::steady_clock::time_point deadline_;
    FILE* monitor_ = nullptr;
    std::string trouble_;
};

TEST_F(Release, FloppyBootsToSayItIsADataDiskThenLetsThePcGoOnAfterAKey)
{
    ASSERT_EQ(release_status, 0) << read_file(out / "release.log");
    ASSERT_EQ(std::system("command -v qemu-system-i386 > /dev/null"), 0)
        << "qemu-system-i386 is missing: run tools/setup";
    const fs::path dir = fs::path(WORK_DIR) / "release-boot";
    fs::remove_all(dir);
    fs::create_directories(dir);

    QemuPc pc(image(), dir);
    ASSERT_TRUE(pc.started());
    const std::string last_line = "Press a key to try the next boot device.";
    const std::vector<std::string> message = pc.screen_once_it_shows(last_line);
    ASSERT_TRUE(has_row(message, last_line)) << pc.trouble() << shown(message) << pc.log();
    for (const char* line : {"This is a VRES data disk, not a boot disk.",
                             "Boot DOS from another disk, then run A:VRES."}) {
        EXPECT_TRUE(has_row(message, line)) << line << "\n" << shown(message);
    }

    // It waits for the key: nothing follows its text, nor a second later.
    EXPECT_EQ(last_row(message), last_line) << shown(message);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::vector<std::string> waiting = pc.screen_once_it_shows(last_line);
    EXPECT_EQ(last_row(waiting), last_line) << pc.trouble() << shown(waiting);

    // After the key, SeaBIOS tries the PC's other boot devices: there are none.
    ASSERT_TRUE(pc.command("sendkey ret")) << pc.trouble();
    const std::vector<std::string> after = pc.screen_once_it_shows("No bootable device.");
    EXPECT_TRUE(has_row(after, "No bootable device.")) << pc.trouble() << shown(after) << pc.log();
    EXPECT_EQ(pc.stop(), 0) << pc.log();
}

// tools/release run with a command line; its status, standard output and
// standard error.
struct ReleaseRun {
    int status;
    std::string out;
    std::string err;
};

ReleaseRun run_release(const std::string& arguments, const fs::path& dir)
{
    const fs::path out = dir / "stdout.txt";
    const fs::path err = dir / "stderr.txt";
    const std::string command = "'" SOURCE_DIR "/tools/release' " + arguments + " > '" +
                                out.string() + "' 2> '" + err.string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
}

TEST(ReleaseCommandLine, HelpPrintsTheUsageOnStandardOutput)
{
    const fs::path dir = fs::path(WORK_DIR) / "release-help";
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* option : {"--help", "-h", "--out elsewhere --help"}) {
        SCOPED_TRACE(option);
        const ReleaseRun run = run_release(option, dir);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("Usage: tools/release ", 0), 0u) << run.out;
        for (const char* named : {"--program FILE", "--boot-sector FILE", "--out DIR"}) {
            EXPECT_NE(run.out.find(named), std::string::npos) << named;
        }
        EXPECT_EQ(run.err, "");
    }
}

// Each refused command line: status 64, one line naming what is wrong and
// pointing at --help, and nothing made. The folder named with --out first
// must stay missing.
TEST(ReleaseCommandLine, RefusesWhatItCannotTakeWithOneLineAndMakesNothing)
{
    const fs::path dir = fs::path(WORK_DIR) / "release-refused";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path never_made = dir / "dist";
    const std::string readme = "'" SOURCE_DIR "/README.md'";
    const struct {
        std::string arguments;
        std::string named;
    } cases[] = {
        {"--frobnicate", "--frobnicate"},
        {"-x", "-x"},
        {"stray", "stray"},
        {"-- --program", "--program"},
        {"--program", "--program needs a value"},
        {"--boot-sector=", "--boot-sector needs a value"},
        {"--program /nonexistent/VRES.COM", "/nonexistent/VRES.COM"},
        {"--boot-sector " + readme, "not a boot sector"},
        {"--out " + readme, "not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ReleaseRun run =
            run_release("--out '" + never_made.string() + "' " + c.arguments, dir);
        EXPECT_EQ(run.status, 64);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("release: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        const std::string pointer = "; see 'tools/release --help'\n";
        EXPECT_TRUE(run.err.ends_with(pointer)) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(fs::exists(never_made));
    }
}

}  // namespace
