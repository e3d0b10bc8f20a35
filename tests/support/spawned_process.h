#pragma once

// How the tests start a process, and what is left of what it started.
//
// A process is started from an argument vector (a program without a slash is
// found on PATH), never through a shell: no word is quoted or split. It gets
// the environment of the tests with the variables a test names set or unset
// over it, optionally a working folder and a process group of its own, and,
// as a shell starts a command, every signal at its default action and none
// blocked, whatever this process ignores or blocks. Its standard input is
// /dev/null (or a pipe the test writes to), and what it writes on standard
// output and standard error is captured, apart or together, in memory files
// that it cannot fill as it would a pipe.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_files.h"

extern char** environ;

struct Launch {
    std::vector<std::string> command = {};      // the program first, then its arguments
    std::vector<std::string> environment = {};  // NAME=VALUE sets, NAME unsets; the last one counts
    std::filesystem::path folder = {};          // its working folder; empty: this process's
    bool own_process_group = false;    // the leader of a new group, as a shell starts a job
    bool error_with_output = false;    // standard error into standard output, in order
    bool input = false;                // a pipe to its standard input (write_input)
    std::optional<mode_t> umask = {};  // its umask; none: this process's
};

struct Finished {
    int status;  // as a shell reports it: 128 + N where signal N ended it; -1: not started
    std::string out;
    std::string err;  // why it did not start, where it did not
};

// The environment of this process with the settings over it.
inline std::vector<std::string> environment_with(const std::vector<std::string>& settings)
{
    std::map<std::string, std::optional<std::string>> last;
    for (const std::string& setting : settings) {
        const auto equals = setting.find('=');
        last[setting.substr(0, equals)] =
            equals == std::string::npos ? std::nullopt : std::optional(setting);
    }
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        if (!last.contains(text.substr(0, text.find('=')))) environment.push_back(text);
    }
    for (const auto& [name, setting] : last) {
        if (setting) environment.push_back(*setting);
    }
    return environment;
}

// A started process. What still runs when it goes out of scope (a test that
// stopped at a failed assertion) is killed, its group with it where it has
// one, and reaped.
class Spawned {
public:
    explicit Spawned(const Launch& launch) : own_group_(launch.own_process_group)
    {
        if (launch.command.empty()) {
            failure_ = "no command";
            return;
        }
        out_ = memfd_create("stdout", MFD_CLOEXEC);
        err_ = launch.error_with_output ? -1 : memfd_create("stderr", MFD_CLOEXEC);
        int input[2] = {-1, -1};
        if (out_ < 0 || (!launch.error_with_output && err_ < 0) ||
            (launch.input && pipe2(input, O_CLOEXEC) != 0)) {
            failure_ = std::string("no capture: ") + std::strerror(errno);
            return;
        }
        input_ = input[1];

        std::vector<std::string> environment_text = environment_with(launch.environment);
        std::vector<char*> environment;
        for (std::string& variable : environment_text) environment.push_back(variable.data());
        environment.push_back(nullptr);
        std::vector<char*> argv;
        for (const std::string& word : launch.command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (launch.input) {
            posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        } else {
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        }
        posix_spawn_file_actions_adddup2(&actions, out_, 1);
        posix_spawn_file_actions_adddup2(&actions, launch.error_with_output ? out_ : err_, 2);
        if (!launch.folder.empty()) {
            posix_spawn_file_actions_addchdir_np(&actions, launch.folder.c_str());
        }
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t every_signal;
        sigfillset(&every_signal);
        posix_spawnattr_setsigdefault(&attributes, &every_signal);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
        if (launch.own_process_group) {
            flags |= POSIX_SPAWN_SETPGROUP;
            posix_spawnattr_setpgroup(&attributes, 0);
        }
        posix_spawnattr_setflags(&attributes, flags);

        const mode_t umask_before = launch.umask ? ::umask(*launch.umask) : 0;
        const int spawned =
            posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), environment.data());
        if (launch.umask) ::umask(umask_before);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (input[0] >= 0) close(input[0]);
        if (spawned != 0) {
            pid_ = -1;
            failure_ = "cannot start " + launch.command[0] + ": " + std::strerror(spawned);
        }
    }

    ~Spawned()
    {
        if (pid_ > 0 && !status_) {
            kill(own_group_ ? -pid_ : pid_, SIGKILL);
            wait();
        }
        for (const int fd : {out_, err_, input_}) {
            if (fd >= 0) close(fd);
        }
    }
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Signal to it alone, or to its whole group.
    bool signal(int number) const { return pid_ > 0 && kill(pid_, number) == 0; }
    bool signal_group(int number) const { return pid_ > 0 && kill(-pid_, number) == 0; }

    // What it wrote so far (all of it once it has ended).
    std::string out() const { return captured(out_); }
    std::string err() const { return pid_ <= 0 ? failure_ : captured(err_); }

    // Writes to its standard input; false once it reads no more.
    bool write_input(const std::string& text)
    {
        // A write to a pipe that nobody reads fails here, instead of killing
        // this process.
        std::signal(SIGPIPE, SIG_IGN);
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t wrote =
                input_ < 0 ? -1 : write(input_, text.data() + done, text.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return false;
            done += static_cast<std::size_t>(wrote);
        }
        return true;
    }
    void close_input()
    {
        if (input_ >= 0) close(input_);
        input_ = -1;
    }

    // Waits for it to end: its status and all it wrote.
    Finished wait()
    {
        close_input();
        if (pid_ <= 0) return {-1, "", failure_};
        while (!status_) {
            int wait_status = 0;
            const pid_t waited = waitpid(pid_, &wait_status, 0);
            if (waited == -1 && errno == EINTR) continue;
            status_ = waited != pid_             ? -1
                      : WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status)
                      : WIFEXITED(wait_status)   ? WEXITSTATUS(wait_status)
                                                 : -1;
        }
        return {*status_, out(), err()};
    }

private:
    static std::string captured(int fd)
    {
        std::string text;
        if (fd < 0) return text;
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t got = pread(fd, buffer, sizeof buffer, at);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
            at += got;
        }
        return text;
    }

    bool own_group_;
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    int input_ = -1;
    std::optional<int> status_;
    std::string failure_;
};

// Starts a process and waits for it to end.
inline Finished run_process(const Launch& launch) { return Spawned(launch).wait(); }

// A process as the kernel lists it in /proc.
struct ListedProcess {
    pid_t pid;
    pid_t parent;
    pid_t group;
    char state;        // Z: ended, waiting for its parent to reap it
    std::string name;  // as the kernel shows it, at most 15 characters
};

// Every process of the machine (a process may end while it is listed).
inline std::vector<ListedProcess> listed_processes()
{
    std::vector<ListedProcess> processes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // pid (name) state parent group ...: the name may hold spaces and ")".
        const std::string stat = read_file(entry.path() / "stat");
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        int group = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &group) != 3)
            continue;
        processes.push_back(
            {std::stoi(pid), parent, group, state, stat.substr(open + 1, close - open - 1)});
    }
    return processes;
}

// Every process below top: its children, theirs, and so on.
inline std::vector<ListedProcess> processes_below(pid_t top)
{
    const std::vector<ListedProcess> all = listed_processes();
    std::vector<ListedProcess> below;
    std::vector<pid_t> parents{top};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        for (const ListedProcess& process : all) {
            if (process.parent != parent) continue;
            below.push_back(process);
            parents.push_back(process.pid);
        }
    }
    return below;
}

// The processes of a group that still run (an ended one whose parent has gone
// is not running: some containers never reap one).
inline std::vector<ListedProcess> running_in_group(pid_t group)
{
    std::vector<ListedProcess> running;
    for (const ListedProcess& process : listed_processes()) {
        if (process.group == group && process.state != 'Z') running.push_back(process);
    }
    return running;
}

// True where a process has ended, or only waits for its parent to reap it.
inline bool has_ended(pid_t pid)
{
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close == std::string::npos || stat.substr(close + 2, 1) == "Z";
}

// Watches a process for the time given: true where it ended first.
inline bool ends_within(pid_t pid, std::chrono::steady_clock::duration time)
{
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
        if (has_ended(pid)) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// What still runs in a process group once it has emptied, or the moment
// given has come.
inline std::vector<ListedProcess> running_in_group_at(pid_t group,
                                                      std::chrono::steady_clock::time_point until)
{
    std::vector<ListedProcess> running = running_in_group(group);
    while (!running.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        running = running_in_group(group);
    }
    return running;
}
