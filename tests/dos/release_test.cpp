// The release: the archive, the floppy image and the FreeDOS package carry
// the build's VRES.COM byte for byte, the manual and the licence as plain
// ASCII DOS text files, only 8.3 names, and come out the same from the same
// sources, byte for byte, whatever the umask. The floppy keeps mformat's
// parameter block under the build's boot sector, which, booted on QEMU,
// says the disk is a data disk and, after a key, lets the PC go on.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/dos/test_files.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

std::string version()
{
    std::string text = read_file(fs::path(SOURCE_DIR) / "VERSION");
    return text.substr(0, text.find_first_of("\r\n"));
}

// The emulator's browser files for the page: the dist folder of the npm
// package emulators in the build folder, where tools/setup installs it.
std::string emulators_dist()
{
    const char* build = std::getenv("VRES_BUILD_DIR");
    const fs::path folder = build != nullptr && *build != '\0' ? fs::path(build)
                                                               : fs::path(SOURCE_DIR) / "build";
    return (fs::absolute(folder) / "node_modules" / "emulators" / "dist").string();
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
                                          "' '--program=" + program + "' '--emulators=" +
                                          emulators_dist() + "'"
                                    : "--program '" + program + "' --boot-sector '" + boot_sector +
                                          "' --emulators '" + emulators_dist() + "' --out '" +
                                          out.string() + "'";
    // A work tree under development differs from its commit: the checks here
    // are on the files, the refusal has tests of its own.
    const std::string command = "umask " + umask +
                                " && '" SOURCE_DIR "/tools/release' --allow-dirty " + options +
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

// One member of a zip, written to a file on the way.
std::string read_file_from_zip(const fs::path& zip, const std::string& member, const fs::path& file)
{
    const std::string command =
        "unzip -p '" + zip.string() + "' '" + member + "' > '" + file.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return read_file(file);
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
    static fs::path site(const fs::path& dir = out)
    {
        return dir / ("vres-" + version() + "-site.zip");
    }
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
    for (const fs::path& file : {zip_file(), image(), package(), site()}) {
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
    for (const fs::path& file : {zip_file(), image(), package(), site()}) {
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
    // Folders 0755 and files 0644 in the zips.
    for (const fs::path& zip : {zip_file(private_out), package(private_out), site(private_out)}) {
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

// The page, in a folder of its own: the build's VRES.COM to download and on
// the emulated PC's drive C: (in the bundle), the emulator's files, and
// only relative paths, so that any static web host serves it as it is.
TEST_F(Release, SiteHoldsThePageWithTheBuildsVresComAndRelativePathsOnly)
{
    ASSERT_EQ(release_status, 0) << read_file(out / "release.log");
    const std::string top = "vres-" + version() + "-site/";
    std::set<std::string> files;
    for (const std::string& name : zip_names(site())) {
        EXPECT_EQ(name.rfind(top, 0), 0u) << name;
        if (name.back() != '/') files.insert(name.substr(top.size()));
    }
    EXPECT_EQ(files, (std::set<std::string>{
                         "index.html", "style.css", "try.js", "vres.jsdos", "VRES.COM", "VRES.TXT",
                         "LICENSE.TXT", "emulators/LICENSE", "emulators/emulators.js",
                         "emulators/wdosbox-x-jspi.js", "emulators/wdosbox-x-jspi.wasm",
                         "emulators/wdosbox-x.js", "emulators/wdosbox-x.wasm",
                         "emulators/wlibzip.js", "emulators/wlibzip.wasm"}));
    EXPECT_EQ(from_zip(site(), top + "VRES.COM"), program());
    EXPECT_EQ(from_zip(site(), top + "VRES.TXT"), from_zip(zip_file(), "VRES.TXT"));
    const fs::path bundle = out / "vres.jsdos";
    write_file(bundle, from_zip(site(), top + "vres.jsdos"));
    EXPECT_EQ(from_zip(bundle, "c-drive/BIN/VRES.COM"), program());
    EXPECT_NE(from_zip(bundle, ".jsdos/dosbox.conf").find("machine=svga_s3"), std::string::npos);

    const std::string page = from_zip(site(), top + "index.html");
    EXPECT_NE(page.find("<title>Try VRES " + version()), std::string::npos);
    for (const char* absolute : {"src=\"/", "href=\"/", "src=\"http", "href=\"http", "@VERSION@"}) {
        EXPECT_EQ(page.find(absolute), std::string::npos) << absolute;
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
    // Not .COM images of ours: empty, and one byte over a segment less the
    // program segment prefix although it starts as VRES.COM does.
    const fs::path empty = dir / "EMPTY.COM";
    write_file(empty, "");
    const fs::path too_large = dir / "LARGE.COM";
    std::string large = read_file(fs::path(DOS_PROGRAM_DIR) / "VRES.COM");
    large.resize(65281, '\0');
    write_file(too_large, large);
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
        {"--allow-dirty=yes", "--allow-dirty takes no value"},
        {"--program " + readme, "not a VRES .COM image"},
        {"--program '" + empty.string() + "'", "not a VRES .COM image"},
        {"--program '" + too_large.string() + "'", "not a VRES .COM image"},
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

// tools/release started as a terminal starts a command: in a process group of
// its own, which a signal can be sent to as Ctrl-C sends it. The variables
// given are set on top of this process's, SOURCE_DATE_EPOCH unset unless given.
class StartedRelease {
public:
    StartedRelease(const fs::path& tools_dir, const std::vector<std::string>& arguments,
                   const fs::path& log_dir, const std::vector<std::string>& variables = {})
        : out_(log_dir / "stdout.txt"), err_(log_dir / "stderr.txt")
    {
        std::vector<std::string> environment_text;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            if (std::string(*variable).rfind("SOURCE_DATE_EPOCH=", 0) != 0) {
                environment_text.emplace_back(*variable);
            }
        }
        environment_text.insert(environment_text.end(), variables.begin(), variables.end());
        std::vector<char*> environment;
        for (auto& variable : environment_text) environment.push_back(variable.data());
        environment.push_back(nullptr);
        const std::string program = (tools_dir / "release").string();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // SIGINT as a terminal's shell leaves it: caught by default, even
        // where this test was started with it ignored (a background job).
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
        posix_spawnattr_setpgroup(&attributes, 0);
        if (posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(),
                        environment.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }

    bool started() const { return pid_ > 0; }
    void signal_group(int signal) const { kill(-pid_, signal); }
    // True while a process of its group runs (a zombie whose parent has gone
    // is not running: some containers never reap one).
    bool group_left() const
    {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const std::string stat = read_file(entry.path() / "stat");
            const auto end_of_name = stat.rfind(')');
            if (end_of_name == std::string::npos) continue;
            std::istringstream fields(stat.substr(end_of_name + 1));
            char state = 0;
            long parent = 0;
            long group = 0;
            if (fields >> state >> parent >> group && group == pid_ && state != 'Z') return true;
        }
        return false;
    }

    // The exit status; a shell's 128 + N when signal N ended it.
    int wait()
    {
        int status = 0;
        pid_t waited = -1;
        do {
            waited = waitpid(pid_, &status, 0);
        } while (waited == -1 && errno == EINTR);
        if (waited != pid_) return -1;
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out() const { return read_file(out_); }
    std::string err() const { return read_file(err_); }

private:
    fs::path out_;
    fs::path err_;
    pid_t pid_ = -1;
};

std::vector<std::string> release_options(const fs::path& out)
{
    return {"--program",     DOS_PROGRAM_DIR "/VRES.COM",
            "--boot-sector", DOS_PROGRAM_DIR "/DATADISK.BIN",
            "--emulators",   emulators_dist(),
            "--out",         out.string()};
}

// Runs tools/release to the end; its status, standard output and error.
ReleaseRun release_to_the_end(const fs::path& tools_dir, const std::vector<std::string>& arguments,
                              const fs::path& log_dir,
                              const std::vector<std::string>& variables = {})
{
    StartedRelease release(tools_dir, arguments, log_dir, variables);
    if (!release.started()) return {-1, "", "not started"};
    const int status = release.wait();
    return {status, release.out(), release.err()};
}

fs::path fresh_dir(const std::string& name)
{
    const fs::path dir = fs::path(WORK_DIR) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The names in a folder, sorted.
std::set<std::string> names_in(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

std::vector<std::string> release_names()
{
    return {"vres-" + version() + ".zip", "vres-" + version() + ".img", "vres.zip",
            "vres-" + version() + "-site.zip"};
}

// Interrupted at any moment, by SIGINT or SIGTERM to its process group, the
// release ends within a second with 130 or 143, leaves no process and no
// temporary folder, and the folder holds the last release or the new one,
// whole: never a mix, never a part. The two releases differ by their date.
TEST(ReleaseInterrupted, LeavesTheOldReleaseOrTheNewOneWholeAndNothingElse)
{
    const fs::path dir = fresh_dir("release-interrupted");
    const fs::path dist = dir / "dist";
    const fs::path tools_dir = fs::path(SOURCE_DIR) / "tools";
    const std::vector<std::string> old_date = {"SOURCE_DATE_EPOCH=1000000000"};
    const std::vector<std::string> new_date = {"SOURCE_DATE_EPOCH=1100000000"};
    std::vector<std::string> options = release_options(dist);
    options.push_back("--allow-dirty");
    std::vector<std::string> reference_options = release_options(dir / "new");
    reference_options.push_back("--allow-dirty");
    ASSERT_EQ(release_to_the_end(tools_dir, options, dir, old_date).status, 0)
        << read_file(dir / "stderr.txt");
    ASSERT_EQ(release_to_the_end(tools_dir, reference_options, dir, new_date).status, 0);
    std::vector<std::string> old_files;
    std::vector<std::string> new_files;
    for (const std::string& name : release_names()) {
        old_files.push_back(read_file(dist / name));
        new_files.push_back(read_file(dir / "new" / name));
        ASSERT_NE(old_files.back(), new_files.back()) << name;
    }
    fs::create_directories(dir / "logs");

    int interrupted = 0;
    for (const int delay_ms : {10, 40, 70, 100, 130, 160, 200, 250}) {
        const int signal = delay_ms % 20 == 0 ? SIGTERM : SIGINT;
        SCOPED_TRACE(testing::Message() << (signal == SIGINT ? "SIGINT" : "SIGTERM") << " after "
                                        << delay_ms << " ms");
        for (std::size_t i = 0; i < old_files.size(); ++i)
            write_file(dist / release_names()[i], old_files[i]);

        StartedRelease release(tools_dir, options, dir / "logs", new_date);
        ASSERT_TRUE(release.started());
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        release.signal_group(signal);
        const auto signalled = std::chrono::steady_clock::now();
        const int status = release.wait();
        // It stops at once, within a second on a machine of its own: the bound
        // here leaves room for a loaded one and still catches a release that
        // runs on or hangs.
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(5));
        if (status != 0) {
            EXPECT_EQ(status, signal == SIGINT ? 130 : 143) << release.err();
            ++interrupted;
        }
        // What it started ends with it: its group empties.
        while (release.group_left() &&
               std::chrono::steady_clock::now() - signalled < std::chrono::seconds(5)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_FALSE(release.group_left()) << "a process of the release is still running";

        EXPECT_EQ(names_in(dir),
                  (std::set<std::string>{"dist", "logs", "new", "stderr.txt", "stdout.txt"}))
            << "a temporary folder is left beside dist/";
        const std::vector<std::string> names = release_names();
        EXPECT_EQ(names_in(dist), std::set<std::string>(names.begin(), names.end()));
        std::vector<std::string> now;
        for (const std::string& name : names) now.push_back(read_file(dist / name));
        std::string which;
        for (std::size_t i = 0; i < names.size(); ++i) {
            which += names[i] + (now[i] == old_files[i]   ? " old\n"
                                 : now[i] == new_files[i] ? " new\n"
                                                          : " neither\n");
        }
        EXPECT_TRUE(now == old_files || now == new_files)
            << "dist/ holds a mix or a part of a release (status " << status << "):\n"
            << which << release.err();
        if (status == 0) {
            EXPECT_TRUE(now == new_files);
        }
    }
    // Most of the moments fall within the release, a few after it.
    EXPECT_GE(interrupted, 4);
}

// A copy of the source tree as it stands (its tracked files), committed in
// a repository of its own at a known date: the release's view of a clean
// clone of the commit. False where the source tree has no git.
bool make_committed_copy(const fs::path& copy, long commit_date)
{
    if (std::system("git -C '" SOURCE_DIR "' rev-parse --is-inside-work-tree > /dev/null 2>&1") !=
        0) {
        return false;
    }
    fs::create_directories(copy);
    const std::string date = "@" + std::to_string(commit_date) + " +0000";
    const std::string command =
        "cd '" SOURCE_DIR "' && git ls-files -z | xargs -0 cp --parents -t '" + copy.string() +
        "' && cd '" + copy.string() + "' && git init -q && git add -A && GIT_AUTHOR_DATE='" + date +
        "' GIT_COMMITTER_DATE='" + date +
        "' git -c user.name=VRES -c user.email=vres@localhost commit -q -m release";
    return std::system(command.c_str()) == 0;
}

// Every date in a zip, as zipinfo shows it in UTC: yyyymmdd.hhmmss.
std::set<std::string> zip_dates(const fs::path& zip)
{
    const fs::path listing = zip.parent_path() / (zip.filename().string() + ".dates");
    const std::string command =
        "TZ=UTC zipinfo -T -s '" + zip.string() + "' > '" + listing.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::istringstream lines(read_file(listing));
    std::set<std::string> dates;
    for (std::string line; std::getline(lines, line);) {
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
    std::istringstream lines(
        read_file_from_zip(package, "APPINFO/VRES.LSM", package.parent_path() / "VRES.LSM"));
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
    write_file(sources, read_file_from_zip(dist / "vres.zip", "SOURCE/VRES/SOURCES.ZIP", sources));
    const fs::path bundle = dist / "vres.jsdos";
    write_file(bundle, read_file_from_zip(dist / names[3], "vres-" + version() + "-site/vres.jsdos",
                                          bundle));
    for (const fs::path& zip : {dist / names[0], dist / names[2], dist / names[3], sources, bundle}) {
        EXPECT_EQ(zip_dates(zip), std::set<std::string>{zip_date(time)}) << zip.filename();
    }
    const auto dates = floppy_dates(read_file(dist / names[1]));
    EXPECT_EQ(dates.size(), 4u) << "the volume label and three files";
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
    if (!make_committed_copy(dir / "vres", 1000000000)) GTEST_SKIP() << "no git in " SOURCE_DIR;
    const fs::path tools_dir = dir / "vres" / "tools";

    const ReleaseRun committed =
        release_to_the_end(tools_dir, release_options(dir / "committed"), dir);
    ASSERT_EQ(committed.status, 0) << committed.err;
    EXPECT_EQ(committed.err, "");
    expect_dated(dir / "committed", 1000000000, "2001-09-09");

    const ReleaseRun dated = release_to_the_end(tools_dir, release_options(dir / "dated"), dir,
                                                {"SOURCE_DATE_EPOCH=1234567891"});
    ASSERT_EQ(dated.status, 0) << dated.err;
    expect_dated(dir / "dated", 1234567891, "2009-02-13");

    const ReleaseRun refused = release_to_the_end(tools_dir, release_options(dir / "refused"), dir,
                                                  {"SOURCE_DATE_EPOCH=yesterday"});
    EXPECT_EQ(refused.status, 64);
    EXPECT_NE(refused.err.find("SOURCE_DATE_EPOCH"), std::string::npos) << refused.err;
}

// A work tree whose tracked files differ from the commit is refused, with the
// files named and nothing made; --allow-dirty releases it and says so.
TEST(ReleaseOfACommit, RefusesAModifiedWorkTreeUnlessAllowed)
{
    const fs::path dir = fresh_dir("release-dirty");
    if (!make_committed_copy(dir / "vres", 1000000000)) GTEST_SKIP() << "no git in " SOURCE_DIR;
    const fs::path tools_dir = dir / "vres" / "tools";
    write_file(dir / "vres" / "README.md", read_file(dir / "vres" / "README.md") + "A change.\n");
    fs::remove(dir / "vres" / "LICENSE");

    const ReleaseRun refused = release_to_the_end(tools_dir, release_options(dir / "dist"), dir);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "release: the work tree differs from its commit in: LICENSE README.md; commit the "
              "changes, or release them with --allow-dirty\n");
    EXPECT_TRUE(!fs::exists(dir / "dist") || fs::is_empty(dir / "dist"));

    // With the licence back: a release with the changed README in its sources.
    std::system(("cd '" + (dir / "vres").string() + "' && git checkout -q LICENSE").c_str());
    std::vector<std::string> allowed_options = release_options(dir / "dist");
    allowed_options.push_back("--allow-dirty");
    const ReleaseRun allowed = release_to_the_end(tools_dir, allowed_options, dir);
    ASSERT_EQ(allowed.status, 0) << allowed.err;
    EXPECT_EQ(allowed.err,
              "release: releasing a work tree that differs from its commit, as --allow-dirty "
              "allows: README.md\n");
    const fs::path sources = dir / "SOURCES.ZIP";
    write_file(sources,
               read_file_from_zip(dir / "dist" / "vres.zip", "SOURCE/VRES/SOURCES.ZIP", sources));
    EXPECT_TRUE(
        read_file_from_zip(sources, "vres/README.md", dir / "README.md").ends_with("A change.\n"));
    EXPECT_NE(read_file_from_zip(sources, "vres/SOURCE-INFO", dir / "SOURCE-INFO")
                  .find(", with local changes to README.md\n"),
              std::string::npos);
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"README.md", "SOURCE-INFO", "SOURCES.ZIP",
                                                    "dist", "stderr.txt", "stdout.txt", "vres"}));
}

// The source package, unpacked where there is no git, builds the same VRES.COM
// byte for byte and makes the same release: dated by what it records, and
// saying that local changes cannot be checked.
TEST(ReleaseOfACommit, FromTheSourcePackageWithoutGitIsTheSame)
{
    const fs::path dir = fresh_dir("release-source-package");
    if (!make_committed_copy(dir / "vres", 1000000000)) GTEST_SKIP() << "no git in " SOURCE_DIR;
    const ReleaseRun original =
        release_to_the_end(dir / "vres" / "tools", release_options(dir / "original"), dir);
    ASSERT_EQ(original.status, 0) << original.err;

    const fs::path sources = dir / "SOURCES.ZIP";
    write_file(sources, read_file_from_zip(dir / "original" / "vres.zip", "SOURCE/VRES/SOURCES.ZIP",
                                           sources));
    const fs::path unpacked = dir / "unpacked";
    const std::string unpack = "unzip -q '" + sources.string() + "' -d '" + unpacked.string() + "'";
    ASSERT_EQ(std::system(unpack.c_str()), 0);
    const fs::path tree = unpacked / "vres";
    ASSERT_FALSE(fs::exists(tree / ".git"));
    EXPECT_NE(read_file(tree / "SOURCE-INFO").find("source-date-epoch: 1000000000\n"),
              std::string::npos);

    const std::string build = "cd '" + tree.string() +
                              "' && '" CMAKE_COMMAND
                              "' --preset dos > ../../build.log 2>&1 && '" CMAKE_COMMAND
                              "' --build build/dos --target VRES >> ../../build.log 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0) << read_file(dir / "build.log");
    EXPECT_TRUE(read_file(tree / "build" / "dos" / "VRES.COM") ==
                read_file(fs::path(DOS_PROGRAM_DIR) / "VRES.COM"))
        << "VRES.COM from the source package differs from the build's";

    const ReleaseRun again =
        release_to_the_end(tree / "tools", release_options(dir / "again"), dir);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err,
              "release: no git here: the release is dated by the source package (SOURCE-INFO), and "
              "local changes cannot be checked\n");
    for (const std::string& name : release_names()) {
        EXPECT_TRUE(read_file(dir / "original" / name) == read_file(dir / "again" / name))
            << name << " differs";
    }
}

// cmake --install of the DOS build: the program, its manual and the licence
// in the layout of a FreeDOS package, the texts as DOS text.
TEST(Install, PutsTheProgramManualAndLicenceInTheFreeDosLayout)
{
    const fs::path dir = fresh_dir("install");
    const std::string command = "'" CMAKE_COMMAND "' --install '" DOS_PROGRAM_DIR "' --prefix '" +
                                (dir / "FDOS").string() + "' > '" + (dir / "install.log").string() +
                                "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << read_file(dir / "install.log");
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "FDOS")) {
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), dir / "FDOS").string());
    }
    EXPECT_EQ(files,
              (std::set<std::string>{"BIN/VRES.COM", "DOC/VRES/LICENSE.TXT", "DOC/VRES/VRES.TXT"}));
    EXPECT_TRUE(read_file(dir / "FDOS" / "BIN" / "VRES.COM") ==
                read_file(fs::path(DOS_PROGRAM_DIR) / "VRES.COM"));
    for (const auto& [installed, source] : {std::pair{"DOC/VRES/VRES.TXT", "docs/VRES.TXT"},
                                            std::pair{"DOC/VRES/LICENSE.TXT", "LICENSE"}}) {
        SCOPED_TRACE(installed);
        const std::string text = read_file(dir / "FDOS" / installed);
        EXPECT_TRUE(is_dos_text(text));
        std::string unix_text = text;
        std::erase(unix_text, '\r');
        EXPECT_EQ(unix_text, read_file(fs::path(SOURCE_DIR) / source));
    }
}

}  // namespace
