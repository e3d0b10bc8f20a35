// The release's floppy booted on QEMU: the build's boot sector says the disk
// is a data disk and, after a key, lets the PC go on to its next boot device.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/release/release_files.h"

namespace {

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

std::string screen_text(const std::vector<std::string>& rows)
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

// QEMU booted from a floppy image, its monitor on its standard input,
// bounded by the emulator timeout. It runs in a folder of its own, where the
// image is linked and its screen saved, so that it sees only short names.
class QemuPc {
public:
    QemuPc(const fs::path& floppy, const fs::path& dir)
        : dump_(dir / "screen.bin"),
          deadline_(std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long long>(
                        std::strtod(emulator_timeout().c_str(), nullptr) * 1000))),
          qemu_(launch(floppy, dir))
    {
    }
    ~QemuPc()
    {
        if (!stopped_) stop();
    }

    bool started() const { return qemu_.started(); }
    // What QEMU wrote: the monitor's echo and answers, and its messages.
    std::string log() const { return qemu_.out(); }

    // False once QEMU has gone.
    bool command(const std::string& line)
    {
        if (qemu_.write_input(line + "\n")) return true;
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
            if (!command("pmemsave 0xb8000 4000 " + dump_.filename().string())) break;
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
        stopped_ = true;
        command("quit");
        return qemu_.wait().status;
    }

private:
    static Launch launch(const fs::path& floppy, const fs::path& dir)
    {
        fs::create_symlink(fs::absolute(floppy), dir / "floppy.img");
        // clang-format off
        std::vector<std::string> command = {
            "timeout", "-k", "1", emulator_timeout(),
            "qemu-system-i386", "-m", "16", "-display", "none", "-vga", "std", "-monitor", "stdio",
            "-drive", "file=floppy.img,format=raw,if=floppy,readonly=on",
            "-boot", "a", "-no-reboot", "-net", "none"};
        // clang-format on
        return {.command = command, .folder = dir, .error_with_output = true, .input = true};
    }

    fs::path dump_;
    std::chrono::steady_clock::time_point deadline_;
    Spawned qemu_;
    bool stopped_ = false;
    std::string trouble_;
};

TEST(Release, FloppyBootsToSayItIsADataDiskThenLetsThePcGoOnAfterAKey)
{
    ASSERT_TRUE(made(shared_release));
    ASSERT_EQ(run_process({.command = {"qemu-system-i386", "--version"}}).status, 0)
        << "qemu-system-i386 is missing: run tools/setup";
    QemuPc pc(image(), fresh_dir("release-boot"));
    ASSERT_TRUE(pc.started()) << pc.log();
    const std::string last_line = "Press a key to try the next boot device.";
    const std::vector<std::string> message = pc.screen_once_it_shows(last_line);
    ASSERT_TRUE(has_row(message, last_line)) << pc.trouble() << screen_text(message) << pc.log();
    for (const char* line : {"This is a VRES data disk, not a boot disk.",
                             "Boot DOS from another disk, then run A:VRES."}) {
        EXPECT_TRUE(has_row(message, line)) << line << "\n" << screen_text(message);
    }

    // It waits for the key: nothing follows its text, nor a second later.
    EXPECT_EQ(last_row(message), last_line) << screen_text(message);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::vector<std::string> waiting = pc.screen_once_it_shows(last_line);
    EXPECT_EQ(last_row(waiting), last_line) << pc.trouble() << screen_text(waiting);

    // After the key, SeaBIOS tries the PC's other boot devices: there are none.
    ASSERT_TRUE(pc.command("sendkey ret")) << pc.trouble();
    const std::vector<std::string> after = pc.screen_once_it_shows("No bootable device.");
    EXPECT_TRUE(has_row(after, "No bootable device.")) << pc.trouble() << screen_text(after) << pc.log();
    EXPECT_EQ(pc.stop(), 0) << pc.log();
}

}  // namespace
