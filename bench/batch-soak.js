#!/usr/bin/env node
// Usage: bench/batch-soak.js [--starts N] [--repetitions N] [--jobs N] [--clone DIR]
//
// How sure DOSBox-X's asyncify build is under what DOS users do with VRES in
// a batch file: a benchmark that reports figures, not a test. It runs
// tools/dosbox-x-batch N times, each a start of its own, in turn on the VGA
// (svga_s3), the EGA and the CGA, each with one of these batches, every line
// of it repeated R times:
//   redirect  VRES 350 > OUT.TXT, VRES >> OUT.TXT, TYPE OUT.TXT
//   mode      VRES 350 > OUT.TXT, VRES >> OUT.TXT, MODE CON LINES=50,
//             VRES 400 > NUL, TYPE OUT.TXT
//   listing   VRES | MORE, DIR > LIST.TXT, TYPE LIST.TXT, CLS, DIR,
//             VRES 200 > NUL
// A start died where the tool's status was not 0 (the emulator failed, or
// did not finish within VRES_EMULATOR_TIMEOUT); it went wrong where the
// console did not show every repetition's end. It prints a line for each
// start that died or went wrong, then the starts and deaths of each batch
// on each PC, the reasons, and the seconds a start took.
//   --starts N       how many starts (1008 by default: 112 of each batch on
//                    each PC)
//   --repetitions N  how many times each batch's lines run in a start (20)
//   --jobs N         how many starts at once (6)
//   --clone DIR      run the tools/dosbox-x-batch of the clone DIR (another
//                    commit's, for the figures before a change) rather than
//                    this one's; the npm packages are those of VRES_BUILD_DIR,
//                    or of this clone's build folder where it is not set
// Needs what tools/setup dosbox-x installs, and VRES.COM built (the dos
// preset: tools/dosrun --pc dosbox-x builds it). Run it niced on a shared
// machine. Exit status: 0 when no start died or went wrong; 1 when one did;
// 64 for a command line it refuses.
"use strict";
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const usage = require("./usage.js");

const root = path.resolve(__dirname, "..");
const refuse = (message) => usage.refuse(__filename, message);

const machines = ["svga_s3", "ega", "cga"];
const batches = {
    redirect: ["VRES 350 > OUT.TXT", "VRES >> OUT.TXT", "TYPE OUT.TXT"],
    mode: ["VRES 350 > OUT.TXT", "VRES >> OUT.TXT", "MODE CON LINES=50", "VRES 400 > NUL", "TYPE OUT.TXT"],
    listing: ["VRES | MORE", "DIR > LIST.TXT", "TYPE LIST.TXT", "CLS", "DIR", "VRES 200 > NUL"],
};

function commandLine(args) {
    const options = { starts: 1008, repetitions: 20, jobs: 6, clone: root };
    for (let i = 0; i < args.length; i++) {
        const arg = args[i];
        if (arg === "--help" || arg === "-h") usage.showHelp(__filename);
        const name = /^--(starts|repetitions|jobs|clone)(=|$)/.exec(arg);
        if (!name) refuse(`no argument is taken, and no option '${arg}'`);
        const value = name[2] === "=" ? arg.slice(name[0].length) : args[++i];
        if (value === undefined) refuse(`--${name[1]} needs a value`);
        if (name[1] === "clone") {
            if (!fs.existsSync(path.join(value, "tools", "dosbox-x-batch"))) {
                refuse(`--clone: no tools/dosbox-x-batch in ${value}`);
            }
            options.clone = path.resolve(value);
        } else {
            if (!/^[1-9][0-9]*$/.test(value)) refuse(`--${name[1]} takes a whole number from 1, not '${value}'`);
            options[name[1]] = Number(value);
        }
    }
    return options;
}

// The batch file of a kind: its lines R times, each repetition's end echoed.
function batchText(kind, repetitions) {
    const lines = ["@ECHO OFF"];
    for (let i = 1; i <= repetitions; i++) lines.push(...batches[kind], `ECHO repetition ${i} ended`);
    return lines.join("\r\n") + "\r\n";
}

// One start of the tool, in a folder of its own holding VRES.COM and the
// batch: how it ended.
function oneStart(options, folder, kind, machine) {
    fs.rmSync(folder, { recursive: true, force: true });
    fs.mkdirSync(folder);
    fs.copyFileSync(options.program, path.join(folder, "VRES.COM"));
    fs.writeFileSync(path.join(folder, "SOAK.BAT"), batchText(kind, options.repetitions));
    const env = { ...process.env, VRES_BUILD_DIR: options.buildDir };
    const start = Date.now();
    // Standard error to a file: node, ending on an uncaught error, leaves
    // the end of what it wrote to a pipe unwritten.
    const errFile = `${folder}.err`;
    const errFd = fs.openSync(errFile, "w");
    return new Promise((resolve) => {
        const child = spawn(path.join(options.clone, "tools", "dosbox-x-batch"), ["--machine", machine, folder, "SOAK.BAT"],
            { env, stdio: ["ignore", "pipe", errFd] });
        fs.closeSync(errFd);
        let out = "";
        child.stdout.on("data", (data) => { out += data; });
        child.on("close", (status, signal) => {
            const seconds = (Date.now() - start) / 1000;
            const err = fs.readFileSync(errFile, "utf8");
            fs.rmSync(folder, { recursive: true, force: true });
            fs.rmSync(errFile, { force: true });
            if (status !== 0) {
                const error = /^(?:Uncaught )?([A-Za-z]*Error: .*)$/m.exec(err);
                const reason = error ? error[1].trim() : (err.trim().split("\n")[0] || `status ${status ?? signal}`);
                resolve({ kind, machine, seconds, died: `status ${status ?? signal}: ${reason.slice(0, 160)}` });
                return;
            }
            const ended = [...out.matchAll(/^repetition (\d+) ended\r?$/gm)].map((found) => Number(found[1]));
            const all = ended.length === options.repetitions && ended.every((n, i) => n === i + 1);
            resolve(all ? { kind, machine, seconds }
                : { kind, machine, seconds, wrong: `the console showed ${ended.length} of ${options.repetitions} repetitions' ends` });
        });
    });
}

async function main() {
    const options = commandLine(process.argv.slice(2));
    options.buildDir = path.resolve(process.env.VRES_BUILD_DIR || path.join(root, "build"));
    options.program = path.join(options.buildDir, "dos", "VRES.COM");
    if (!fs.existsSync(options.program)) {
        process.stderr.write(`batch-soak.js: no ${options.program}: build the dos preset first\n`);
        return false;
    }
    const work = fs.mkdtempSync(path.join(os.tmpdir(), "batch-soak-"));
    const plan = [];
    for (let i = 0; i < options.starts; i++) {
        const kinds = Object.keys(batches);
        plan.push({ kind: kinds[i % kinds.length], machine: machines[Math.floor(i / kinds.length) % machines.length] });
    }
    const results = [];
    let next = 0;
    const interrupted = () => {
        fs.rmSync(work, { recursive: true, force: true });
        process.exit(130);
    };
    process.on("SIGINT", interrupted).on("SIGTERM", interrupted);
    async function worker(slot) {
        while (next < plan.length) {
            const number = ++next;
            const { kind, machine } = plan[number - 1];
            const result = await oneStart(options, path.join(work, `start-${slot}`), kind, machine);
            results.push(result);
            if (result.died || result.wrong) {
                process.stdout.write(`start ${number} (${kind} on ${machine}): ${result.died ? `died, ${result.died}` : result.wrong}\n`);
            }
        }
    }
    try {
        await Promise.all(Array.from({ length: options.jobs }, (_, slot) => worker(slot)));
    } finally {
        fs.rmSync(work, { recursive: true, force: true });
    }

    const clone = options.clone === root ? "this clone" : options.clone;
    const lines = [`${options.starts} starts of tools/dosbox-x-batch (${clone}), ${options.jobs} at a time, ` +
        `each batch's lines ${options.repetitions} times:`];
    const count = (list, what) => list.filter((r) => r[what]).length;
    for (const kind of Object.keys(batches)) {
        const cells = machines.map((machine) => {
            const these = results.filter((r) => r.kind === kind && r.machine === machine);
            return `${machine} ${count(these, "died")} died, ${count(these, "wrong")} wrong of ${these.length}`;
        });
        lines.push(`  ${kind.padEnd(9)} ${cells.join("; ")}`);
    }
    lines.push(`  all: ${results.length} starts, ${count(results, "died")} died, ${count(results, "wrong")} went wrong`);
    const reasons = new Map();
    for (const r of results.filter((r) => r.died || r.wrong)) {
        const reason = r.died || r.wrong;
        reasons.set(reason, (reasons.get(reason) || 0) + 1);
    }
    lines.push(...[...reasons].map(([reason, n]) => `  ${n} × ${reason}`));
    lines.push(`  a start: ${usage.summary(results.map((r) => r.seconds), "s", 1)}`);
    process.stdout.write(lines.join("\n") + "\n");
    return count(results, "died") + count(results, "wrong") === 0;
}

main().then((passed) => process.exit(passed ? 0 : 1), (error) => {
    process.stderr.write(`batch-soak.js: ${error.message}\n`);
    process.exit(1);
});
