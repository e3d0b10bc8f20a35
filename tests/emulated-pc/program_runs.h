#pragma once

// DOS programs run in order on one freshly started emulated PC, each
// program's output and exit status caught: DOSBox, DOSBox-X and, with the
// tests' boot floppy in place of DOS, QEMU and Bochs. Every start is bounded
// by the emulator tool's time limit (VRES_EMULATOR_TIMEOUT).

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/emulated-pc/emulated_runs.h"

// One program of DOS_PROGRAM_DIR, by its DOS name (VRES, PROBE, HOSTILE),
// and its command tail (" 200"; "" for none).
struct ProgramStep {
    std::string program;
    std::string tail;
};

namespace program_runs_detail {

// Drive C: with VRES.COM, PROBE.COM and every other program the steps run.
inline std::filesystem::path drive_c(const TestFolder& folder,
                                     const std::vector<ProgramStep>& steps)
{
    const std::filesystem::path dir = folder.path / "c";
    std::filesystem::create_directories(dir);
    std::vector<ProgramStep> programs = {{"VRES", ""}, {"PROBE", ""}};
    programs.insert(programs.end(), steps.begin(), steps.end());
    for (const ProgramStep& step : programs) {
        const std::filesystem::path file = dir / (step.program + ".COM");
        if (std::filesystem::exists(file)) continue;
        std::filesystem::copy_file(std::filesystem::path(DOS_PROGRAM_DIR) / file.filename(), file);
    }
    return dir;
}

// The batch lines that run a program and mark its run as marked_runs reads
// it, from tools/lib/marked-run.bat (the lines that tools/dosrun writes
// too). Where file is given, all of it goes to that file instead of the
// console.
inline std::string marked_run(const ProgramStep& step, const std::string& label,
                              const std::string& file = "")
{
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"@RUN@", "ECHO"},
        {"@STATUS@", "=== status"},
        {"@PROGRAM@", step.program},
        {"@TAIL@", step.tail},
        {"@TO@", file.empty() ? "" : ">>" + file},
        {"@LABEL@", label}};
    std::istringstream lines(read_file(SOURCE_DIR "/tools/lib/marked-run.bat"));
    std::string batch;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("#")) continue;
        for (const auto& [field, value] : fields) {
            for (std::size_t at = line.find(field); at != std::string::npos;
                 at = line.find(field, at + value.size())) {
                line.replace(at, field.size(), value);
            }
        }
        batch += line + "\r\n";
    }
    return batch;
}

// Runs an emulator tool of tools/ with its arguments, its temporary files in
// the test's own folder, its output in a file; returns its exit status.
inline int run_emulator_tool(const TestFolder& folder, const std::string& tool,
                             const std::vector<std::string>& arguments,
                             const std::filesystem::path& output)
{
    std::vector<std::string> command = {SOURCE_DIR "/tools/" + tool};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_command(command, output, {"TMPDIR=" + folder.path.string()});
}

}  // namespace program_runs_detail

// DOSBox with the machine type. It shows no console text: each program's
// marked run goes to a file of its own. Drive C: must hold the programs and
// what the batch wrote, nothing of the emulator's own. Returns the marked
// runs' text.
inline std::string run_on_dosbox(const std::string& machine, const std::vector<ProgramStep>& steps)
{
    const TestFolder folder("dosbox-" + machine);
    const std::filesystem::path dir = program_runs_detail::drive_c(folder, steps);
    std::string batch = "@ECHO OFF\r\n";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string n = std::to_string(i);
        batch += program_runs_detail::marked_run(steps[i], n, "O" + n + ".TXT");
    }
    write_file(folder.path / "run.bat", batch + "ECHO finished > DONE.TXT\r\n");

    const std::filesystem::path log = folder.path / "dosbox.log";
    const int status = program_runs_detail::run_emulator_tool(
        folder, "dosbox-batch",
        {"--machine", machine, dir.string(), (folder.path / "run.bat").string()}, log);
    EXPECT_EQ(status, 0) << read_file(log);
    EXPECT_TRUE(std::filesystem::exists(dir / "DONE.TXT"))
        << "the emulator did not run the batch to its end:\n"
        << read_file(log);
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const bool program = name.ends_with(".COM");
        EXPECT_TRUE(program || name.ends_with(".TXT")) << name << " on drive C:";
    }
    std::string text;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        text += read_file(dir / ("O" + std::to_string(i) + ".TXT"));
    }
    return text;
}

// DOSBox-X (tools/dosbox-x-batch) with the machine type and processor.
// Returns what its console showed.
inline std::string run_on_dosbox_x(const std::string& machine, const std::string& cpu,
                                   const std::vector<ProgramStep>& steps)
{
    const TestFolder folder("dosbox-x-" + machine + "-" + cpu);
    const std::filesystem::path dir = program_runs_detail::drive_c(folder, steps);
    std::string batch = "@ECHO OFF\r\n";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        batch += program_runs_detail::marked_run(steps[i], std::to_string(i));
    }
    write_file(dir / "RUN.BAT", batch);

    const std::filesystem::path console = folder.path / "console.txt";
    const int status = program_runs_detail::run_emulator_tool(
        folder, "dosbox-x-batch", {"--machine", machine, "--cpu", cpu, dir.string(), "RUN.BAT"},
        console);
    const std::string text = read_file(console);
    EXPECT_EQ(status, 0) << text;
    return text;
}

// QEMU or Bochs (tools/boot-floppy-run), booted from the tests' floppy; in
// its hostile mode, behind a video BIOS that changes what a video BIOS may.
// Returns what the runner sent to COM1.
inline std::string run_on_boot_floppy(const std::string& pc, const std::vector<ProgramStep>& steps,
                                      bool hostile)
{
    const TestFolder folder("boot-floppy-" + pc);
    const std::filesystem::path image = folder.path / "floppy.img";
    std::vector<std::string> make = {SOURCE_DIR "/tools/make-boot-floppy"};
    if (hostile) make.push_back("--hostile");
    make.push_back(DOS_PROGRAM_DIR "/BOOTRUN.BIN");
    make.push_back(image.string());
    for (const ProgramStep& step : steps) {
        make.push_back(DOS_PROGRAM_DIR "/" + step.program + ".COM");
        make.push_back(step.tail);
    }
    const std::filesystem::path made = folder.path / "make-boot-floppy.log";
    EXPECT_EQ(run_command(make, made), 0) << read_file(made);

    const std::filesystem::path serial = folder.path / "com1.txt";
    const int status = program_runs_detail::run_emulator_tool(folder, "boot-floppy-run",
                                                              {"--pc", pc, image.string()}, serial);
    const std::string text = read_file(serial);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("=== end\r\n"), std::string::npos) << text;
    return text;
}
