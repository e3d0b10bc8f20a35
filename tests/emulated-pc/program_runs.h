#pragma once

// DOS programs run in order on one freshly powered-on emulated PC, each
// program's output and exit status caught: DOSBox, DOSBox-X and, with the
// tests' boot floppy in place of DOS, QEMU and Bochs. Every start is bounded
// by the emulator tool's time limit (VRES_EMULATOR_TIMEOUT).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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
// it: "=== run NAME.COM TAIL", the program's output, "=== status N", the
// status caught with IF ERRORLEVEL from the highest level down. Where file
// is given, all of it goes to that file instead of the console.
inline std::string marked_run(const ProgramStep& step, const std::string& label,
                              const std::string& file = "")
{
    const std::string to = file.empty() ? "" : ">>" + file;
    const std::string end = to + "\r\n";
    std::string batch =
        "ECHO === run " + step.program + ".COM" + step.tail + end + step.program + step.tail + end;
    for (const char level : {'3', '2', '1'}) {
        batch += std::string("IF ERRORLEVEL ") + level + " GOTO S" + level + label + "\r\n";
    }
    batch += "ECHO === status 0" + end + "GOTO E" + label + "\r\n";
    for (const char level : {'3', '2', '1'}) {
        batch += std::string(":S") + level + label + "\r\nECHO === status " + level + end +
                 "GOTO E" + label + "\r\n";
    }
    return batch + ":E" + label + "\r\n";
}

}  // namespace program_runs_detail

// The programs of a table of cases: each case's VRES run, by the command
// (VRES itself, or a test aid that runs it, with its switches: "HOSTILE /M"),
// then PROBE where the case probes the adapter (case_results reads their
// runs back).
inline std::vector<ProgramStep> program_steps(const std::vector<DosCase>& cases,
                                              const std::string& command = plain_vres)
{
    const std::size_t space = command.find(' ');
    const std::string program = command.substr(0, space);
    const std::string switches = space == std::string::npos ? "" : command.substr(space);
    std::vector<ProgramStep> steps;
    for (const DosCase& c : cases) {
        steps.push_back({program, switches + c.tail});
        if (c.probed_lines != 0) steps.push_back({"PROBE", ""});
    }
    return steps;
}

// DOSBox with the machine type. It shows no console text: each program's
// marked run goes to a file of its own. Where drive_c is given, it gets the
// names of the files on drive C: at the end.
inline std::vector<ProgramRun> run_on_dosbox(const std::string& machine,
                                             const std::vector<ProgramStep>& steps,
                                             std::vector<std::string>* drive_c = nullptr)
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
    const int status = run_command({SOURCE_DIR "/tools/dosbox-batch", "--machine", machine,
                                    dir.string(), (folder.path / "run.bat").string()},
                                   log);
    EXPECT_EQ(status, 0) << read_file(log);
    EXPECT_TRUE(std::filesystem::exists(dir / "DONE.TXT"))
        << "the emulator did not run the batch to its end:\n"
        << read_file(log);
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (drive_c != nullptr) drive_c->push_back(entry.path().filename().string());
    }
    std::string text;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        text += read_file(dir / ("O" + std::to_string(i) + ".TXT"));
    }
    return marked_runs(text);
}

// DOSBox-X (tools/dosbox-x-batch) with the machine type and processor.
inline std::vector<ProgramRun> run_on_dosbox_x(const std::string& machine, const std::string& cpu,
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
    const int status = run_command({SOURCE_DIR "/tools/dosbox-x-batch", "--machine", machine,
                                    "--cpu", cpu, dir.string(), "RUN.BAT"},
                                   console);
    const std::string text = read_file(console);
    EXPECT_EQ(status, 0) << text;
    return marked_runs(text);
}

// QEMU or Bochs (tools/boot-floppy-run), booted from the tests' floppy; in
// its hostile mode, behind a video BIOS that changes what a video BIOS may.
inline std::vector<ProgramRun> run_on_boot_floppy(const std::string& pc,
                                                  const std::vector<ProgramStep>& steps,
                                                  bool hostile = false)
{
    const TestFolder folder("boot-floppy-" + pc);
    const std::filesystem::path image = folder.path / "floppy.img";
    std::vector<std::string> make{SOURCE_DIR "/tools/make-boot-floppy"};
    if (hostile) make.push_back("--hostile");
    make.insert(make.end(), {DOS_PROGRAM_DIR "/BOOTRUN.BIN", image.string()});
    for (const ProgramStep& step : steps) {
        make.insert(make.end(), {DOS_PROGRAM_DIR "/" + step.program + ".COM", step.tail});
    }
    const std::filesystem::path made = folder.path / "make-boot-floppy.log";
    const int make_status = run_command(make, made);
    EXPECT_EQ(make_status, 0) << read_file(made);

    const std::filesystem::path serial = folder.path / "com1.txt";
    const int status =
        run_command({SOURCE_DIR "/tools/boot-floppy-run", "--pc", pc, image.string()}, serial);
    const std::string text = read_file(serial);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("=== end\r\n"), std::string::npos) << text;
    return marked_runs(text);
}
