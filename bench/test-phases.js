#!/usr/bin/env node
// Usage: bench/test-phases.js [RUNS [COMMIT]]
//        bench/test-phases.js --labels LABEL[,LABEL...] [RUNS [COMMIT...]]
//
// How long the test command takes, and in which phase: a benchmark that
// reports figures, not a test. Each run clones this repository afresh
// (COMMIT, HEAD by default) into a temporary folder and runs its CI's
// command there (bash .ci/run: tools/test), pinned to two cores
// (taskset -c 0,1, or the two that VRES_BENCH_CORES names, as 2,3: another
// pair where another benchmark runs), as a small CI machine has them. It prints, for each run
// and then as the median of the runs, the seconds from the start to the
// default preset's tests (setup, configure and build), of those tests, of
// the sanitize preset's build, of its tests, and in all, read from when the
// lines of tools/test come. RUNS is 3 by default. The packages that
// tools/setup installs should be there first (run tools/test once): a run
// that installs them measures the install.
//
// With --labels, it measures the processor time (user and system) of every
// process that the tests of each label start (ctest -L, three at once for
// each of the two cores, as tools/test runs them), for each COMMIT (HEAD by
// default; several are compared side by side): each commit is cloned and
// built once (tools/test -N), then the runs take the commits in turn, so
// that a change in the machine's load falls on all alike. The label `whole`
// stands for the whole test command, tools/test, run in the built clone
// (both presets' tests, and what tools/test checks before them). It prints
// each run's seconds for each commit and label, then the medians, with the
// labels' sum (without `whole`), and the ratios of each commit's medians to
// the first commit's.
//
// Every process counts, those that the tests leave to others or that are
// reparented (a browser's own processes) too: each label's run is put in a
// cgroup of its own, cgroup v2 (cpu.stat's usage_usec) or, where the
// machine has only the first version, cpuacct's (cpuacct.usage). Where the
// benchmark cannot make one (no cgroup file system, or no right to make a
// group and move a process into it: run it as root), it counts what the
// test command waited for (bash's times), which misses a browser's
// processes and whatever is reparented. The first line says which. A
// process still in the group a minute after its run has ended is killed and
// named.
//
// Exit status: 0 when every run passed; 1 when one failed (its output is
// kept and named); 64 for a command line it refuses; 130 (143) when
// interrupted by SIGINT (SIGTERM), which ends the run under way and removes
// its clone.
"use strict";
const { spawn, spawnSync, execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const root = path.resolve(__dirname, "..");
const cores = process.env.VRES_BENCH_CORES || "0,1";
// Each clone builds in its own build/, which its runs read: a VRES_BUILD_DIR
// of the shell would name one folder for them all.
delete process.env.VRES_BUILD_DIR;

const usage = require("./usage.js");
const refuse = (message) => usage.refuse(__filename, message);
if (!/^[0-9]+,[0-9]+$/.test(cores)) refuse(`VRES_BENCH_CORES names two cores, as 2,3, not '${cores}'`);

const args = process.argv.slice(2);
let labels = null;
if (args[0] === "--labels" || (args[0] ?? "").startsWith("--labels=")) {
    const given = args[0] === "--labels" ? args.splice(0, 2)[1] : args.shift().slice("--labels=".length);
    labels = (given ?? "").split(",");
    if (labels.some((label) => !/^[a-z-]+$/.test(label))) refuse(`--labels takes LABEL[,LABEL...], not '${given ?? ""}'`);
}
if (args.includes("--help") || args.includes("-h")) usage.showHelp(__filename);
if (labels === null && args.length > 2) refuse("RUNS and COMMIT at most");
const runs = args.length > 0 ? Number(args[0]) : 3;
if (!Number.isInteger(runs) || runs < 1 || runs > 20) refuse(`RUNS must be 1 to 20, not '${args[0]}'`);
const commits = (args.length > 1 ? args.slice(1) : ["HEAD"]).map((name) => {
    try {
        return execFileSync("git", ["-C", root, "rev-parse", "--verify", `${name}^{commit}`],
            { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }).trim();
    } catch {
        return refuse(`'${name}' is no commit of ${root}`);
    }
});
const commit = commits[0];

// The phases, each ending at the first line that matches its pattern, after
// the end of the one before.
const phases = [
    ["default build", /^Test project .*\/default$/],
    ["default tests", /^Total Test time/],
    ["sanitize build", /^Test project .*\/sanitize$/],
    ["sanitize tests", /^Total Test time/],
];

// The clone of the run under way, removed whatever ends it; the test command
// running in it; the signal that came, if one did. A signal goes on to the
// test command (tools/test ends all it started), and the clone is removed
// once it has ended.
let folder = null;
let current = null;
let interrupted = null;
const kept = [];  // the clones of --labels, each kept for all its runs
const removeFolder = () => {
    if (folder !== null) fs.rmSync(folder, { recursive: true, force: true });
    folder = null;
};
process.on("exit", () => {
    removeFolder();
    for (const clone of kept) fs.rmSync(clone, { recursive: true, force: true });
});
for (const signal of ["SIGINT", "SIGTERM"]) {
    process.on(signal, () => {
        interrupted = signal;
        if (current === null) process.exit(signal === "SIGINT" ? 130 : 143);
        current.kill(signal);
    });
}

// One run in a fresh clone: the seconds of each phase and in all, and the
// status of the test command; its output in the file given.
function run(output) {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), "vres-phases-"));
    const clone = path.join(folder, "vres");
    execFileSync("git", ["clone", "-q", "--no-checkout", root, clone], { stdio: "inherit" });
    execFileSync("git", ["-C", clone, "checkout", "-q", commit], { stdio: "inherit" });
    const log = fs.openSync(output, "w");
    const start = process.hrtime.bigint();
    const seconds = () => Number(process.hrtime.bigint() - start) / 1e9;
    const ends = [];
    let pending = "";
    return new Promise((resolve) => {
        const child = spawn("taskset", ["-c", cores, "bash", ".ci/run"],
            { cwd: clone, stdio: ["ignore", "pipe", "pipe"] });
        current = child;
        const take = (data) => {
            fs.writeSync(log, data);
            pending += data;
            const lines = pending.split("\n");
            pending = lines.pop();
            for (const line of lines) {
                const next = phases[ends.length];
                if (next && next[1].test(line.trim())) ends.push(seconds());
            }
        };
        child.stdout.on("data", take);
        child.stderr.on("data", take);
        child.on("close", (status) => {
            const total = seconds();
            current = null;
            fs.closeSync(log);
            removeFolder();
            if (interrupted !== null) {
                fs.rmSync(output, { force: true });
                process.exit(interrupted === "SIGINT" ? 130 : 143);
            }
            const lengths = phases.map((_, i) => (i < ends.length ? ends[i] - (i ? ends[i - 1] : 0) : NaN));
            resolve({ status, lengths, total });
        });
    });
}

// How the processor time of a command and of all that it starts is counted:
// { name, group(id) → the folder of a new group, or null where none can be
// made }. A group is a child of this process's own (/proc/self/cgroup).
function cgroupAccounting() {
    const mounts = fs.readFileSync("/proc/self/mounts", "utf8").split("\n").map((line) => line.split(" "));
    const own = fs.readFileSync("/proc/self/cgroup", "utf8").split("\n").map((line) => line.split(":"));
    const kinds = [
        { name: "cgroup v2", mount: mounts.find((m) => m[2] === "cgroup2"), path: own.find((c) => c[0] === "0"),
          usage: (dir) => Number(/^usage_usec (\d+)$/m.exec(fs.readFileSync(path.join(dir, "cpu.stat"), "utf8"))[1]) / 1e6 },
        { name: "cgroup v1 cpuacct",
          mount: mounts.find((m) => m[2] === "cgroup" && (m[3] ?? "").split(",").includes("cpuacct")),
          path: own.find((c) => (c[1] ?? "").split(",").includes("cpuacct")),
          usage: (dir) => Number(fs.readFileSync(path.join(dir, "cpuacct.usage"), "utf8")) / 1e9 },
    ];
    for (const kind of kinds) {
        if (!kind.mount || !kind.path) continue;
        const parent = path.join(kind.mount[1], kind.path.slice(2).join(":"));
        const probe = path.join(parent, `vres-bench-${process.pid}-probe`);
        try {
            fs.mkdirSync(probe);
        } catch {
            continue;
        }
        // A process moved in, as each run's command will be.
        const moved = spawnSync("sh", ["-c", 'echo $$ > "$0/cgroup.procs"', probe]).status === 0;
        try {
            fs.rmdirSync(probe);
        } catch {
            // the probe's shell has not left it yet: it goes with the others' cleanup
        }
        if (!moved) continue;
        const groups = [];
        process.on("exit", () => {
            for (const dir of groups) try { fs.rmdirSync(dir); } catch { /* left: named by its run */ }
        });
        return {
            name: `${kind.name}, a group for each run in ${parent}`,
            group(id) {
                const dir = path.join(parent, `vres-bench-${process.pid}-${id}`);
                fs.mkdirSync(dir);
                groups.push(dir);
                return { dir, usage: () => kind.usage(dir) };
            },
        };
    }
    return { name: "no cgroup could be made here: what the test command waited for (bash's times)", group: () => null };
}
let accounting = null;

// The processes still in a group, by pid and name.
function inGroup(dir) {
    return fs.readFileSync(path.join(dir, "cgroup.procs"), "utf8").split("\n").filter(Boolean).map((pid) => {
        try {
            return `${pid} ${fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim()}`;
        } catch {
            return pid;
        }
    });
}

// Once a run's command has ended, waits up to a minute for the rest of its
// group to end, then kills and names what is left.
async function emptied(dir) {
    for (let waited = 0; waited < 60_000 && inGroup(dir).length > 0; waited += 200) {
        await new Promise((resolve) => setTimeout(resolve, 200));
    }
    const left = inGroup(dir);
    for (const process_ of left) {
        try {
            process.kill(Number(process_.split(" ")[0]), "SIGKILL");
        } catch {
            // ended meanwhile
        }
    }
    return left;
}

// Runs a command in a folder, pinned to the two cores, its output into the
// file given; its status and the processor seconds of it and of every
// process it started (in a group of its own where accounting has one: id
// names it), or of all it waited for (bash's times, after the command).
function timed(command, cwd, output, id = null) {
    const log = fs.openSync(output, "w");
    const group = id === null ? null : accounting.group(id);
    const enter = group ? ["sh", "-c", 'echo $$ > "$0/cgroup.procs" && exec "$@"', group.dir] : [];
    return new Promise((resolve) => {
        const child = spawn(enter[0] ?? "taskset", [...enter.slice(1), ...(group ? ["taskset"] : []), "-c", cores, "bash", "-c",
            '"$@" > "$LOG" 2>&1; status=$?; times; exit $status', "timed", ...command],
        { cwd, env: { ...process.env, LOG: output }, stdio: ["ignore", "pipe", "inherit"] });
        current = child;
        let text = "";
        child.stdout.on("data", (data) => { text += data; });
        child.on("close", async (status) => {
            current = null;
            fs.closeSync(log);
            if (interrupted !== null) process.exit(interrupted === "SIGINT" ? 130 : 143);
            if (group) {
                const left = await emptied(group.dir);
                if (left.length > 0) process.stdout.write(`${id}: still running a minute after its command ended, killed: ${left.join(", ")}\n`);
                resolve({ status, cpu: group.usage() });
                return;
            }
            // "0m0.01s 0m0.00s" for the shell, then for its children.
            const seconds = [...text.matchAll(/(\d+)m([\d.]+)s/g)].map((m) => Number(m[1]) * 60 + Number(m[2]));
            resolve({ status, cpu: seconds.reduce((a, b) => a + b, 0) });
        });
    });
}

// --labels: each commit's clone built once, then the labels' tests of the
// commits in turn.
async function labelRuns() {
    const clones = [];
    for (const each of commits) {
        const top = fs.mkdtempSync(path.join(os.tmpdir(), "vres-labels-"));
        kept.push(top);
        const clone = path.join(top, "vres");
        execFileSync("git", ["clone", "-q", "--no-checkout", root, clone], { stdio: "inherit" });
        execFileSync("git", ["-C", clone, "checkout", "-q", each], { stdio: "inherit" });
        const output = path.join(os.tmpdir(), `vres-labels-build-${process.pid}-${each.slice(0, 12)}.log`);
        process.stdout.write(`building ${each.slice(0, 12)} in ${clone} (tools/test -N)\n`);
        const built = await timed(["tools/test", "-N"], clone, output);
        if (built.status !== 0) {
            process.stdout.write(`the build of ${each.slice(0, 12)} failed (status ${built.status}): its output is in ${output}\n`);
            process.exit(1);
        }
        fs.rmSync(output, { force: true });
        clones.push(clone);
    }
    accounting = cgroupAccounting();
    process.stdout.write(`${runs} run(s) on cores ${cores}; processor seconds (user and system) counted by ${accounting.name}:\n`);
    process.stdout.write(`${"".padEnd(8)}${"commit".padEnd(14)}${labels.map((l) => l.padStart(12)).join("")}${"sum".padStart(12)}\n`);
    const cpu = commits.map(() => labels.map(() => []));
    let failed = false;
    for (let run = 1; run <= runs; run++) {
        for (let c = 0; c < commits.length; c++) {
            const figures = [];
            for (let l = 0; l < labels.length; l++) {
                const output = path.join(os.tmpdir(), `vres-labels-run-${process.pid}-${run}-${c}-${labels[l]}.log`);
                const command = labels[l] === "whole" ? ["tools/test"] : ["ctest", "--test-dir",
                    path.join(clones[c], "build", "default"), "-L", `^${labels[l]}$`, "-j", "6", "--output-on-failure"];
                const result = await timed(command, clones[c], output, `${run}-${c}-${labels[l]}`);
                if (result.status !== 0) {
                    failed = true;
                    process.stdout.write(`run ${run} of ${labels[l]} at ${commits[c].slice(0, 12)} failed: its output is in ${output}\n`);
                } else {
                    fs.rmSync(output, { force: true });
                }
                cpu[c][l].push(result.cpu);
                figures.push(result.cpu);
            }
            process.stdout.write(`run ${run}`.padEnd(8) + commits[c].slice(0, 12).padEnd(14) +
                figures.map((value) => shown(value).padStart(12)).join("") +
                shown(sumOfLabels(figures)).padStart(12) + "\n");
        }
    }
    const medians = commits.map((_, c) => [...labels.map((__, l) => median(cpu[c][l])),
        median(cpu[c][0].map((__, run) => sumOfLabels(labels.map((___, l) => cpu[c][l][run]))))]);
    for (let c = 0; c < commits.length; c++) {
        process.stdout.write("median".padEnd(8) + commits[c].slice(0, 12).padEnd(14) +
            medians[c].map((value) => shown(value).padStart(12)).join("") + "\n");
    }
    for (let c = 1; c < commits.length; c++) {
        process.stdout.write("ratio".padEnd(8) + `${commits[c].slice(0, 5)}/${commits[0].slice(0, 5)}`.padEnd(14) +
            medians[c].map((value, i) => (value / medians[0][i]).toFixed(2).padStart(12)).join("") + "\n");
    }
    process.exit(failed ? 1 : 0);
}

// The sum of a run's figures for the labels, the whole test command left out.
const sumOfLabels = (figures) => figures.reduce((sum, value, l) => sum + (labels[l] === "whole" ? 0 : value), 0);
const shown = (value) => (Number.isNaN(value) ? "-" : value.toFixed(1)).padStart(8);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

(async () => {
    if (labels !== null) return labelRuns();
    process.stdout.write(`commit ${commit.slice(0, 12)}, ${runs} run(s) on cores ${cores}; seconds:\n`);
    process.stdout.write(`${"".padEnd(8)}${phases.map(([name]) => name.padStart(16)).join("")}${"all".padStart(8)}\n`);
    const results = [];
    let failed = false;
    for (let i = 1; i <= runs; i++) {
        const output = path.join(os.tmpdir(), `vres-phases-run-${process.pid}-${i}.log`);
        const result = await run(output);
        results.push(result);
        process.stdout.write(`run ${i}`.padEnd(8) + result.lengths.map((value) => shown(value).padStart(16)).join("") +
            shown(result.total) + "\n");
        if (result.status !== 0) {
            failed = true;
            process.stdout.write(`run ${i} failed (status ${result.status}): its output is in ${output}\n`);
        } else {
            fs.rmSync(output, { force: true });
        }
    }
    process.stdout.write("median".padEnd(8) +
        phases.map((_, p) => shown(median(results.map((result) => result.lengths[p]))).padStart(16)).join("") +
        shown(median(results.map((result) => result.total))) + "\n");
    process.exit(failed ? 1 : 0);
})();
