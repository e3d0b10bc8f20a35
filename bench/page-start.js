#!/usr/bin/env node
// Usage: bench/page-start.js [--engine ENGINE]... [RUNS]
//
// How fast the page of tools/try starts in each browser engine, and what it
// costs: a benchmark that reports figures, not a test. tools/try serves the
// page (it builds what it needs first); each run starts the engine's browser
// afresh as a person has it (web/engines.js: Chromium, Firefox,
// WebKitGTK), opens the page on the VGA, on the emulator build that the page
// picks in that engine, and measures:
//   - the time from opening the page to the DOS prompt (the page's state
//     "ready"), and to the first report (VRES pressed at the prompt);
//   - the boots that failed (the page's state "failed" before the report,
//     or its PC started again by the page after a fault);
//   - the cores that the browser's processes use while the page idles at
//     the prompt, shown and then hidden (each over 5 s, after 2 s to
//     settle): hidden as a person hides it, its window minimised (Chromium,
//     WebKitGTK) or another tab in front of it (Firefox), which makes the
//     page's document.visibilityState "hidden"; for WebKitGTK, also what its
//     Xvfb display uses meanwhile (a desktop draws a shown page too);
//   - the memory of the browser's processes once the report is shown (the
//     sum of their resident sizes, and of their proportional set sizes,
//     which share out what they share).
// All of it runs pinned to two cores (taskset -c 0,1), as a small CI machine
// has them. ENGINE: chromium, firefox or webkit (all three by default); RUNS
// is 5 by default. Needs what tools/setup browser installs. Exit status: 0
// when it measured; 1 when a browser could not start or a step failed; 64
// for a command line it refuses.
"use strict";
const { execFileSync, spawnSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const root = path.resolve(__dirname, "..");
const browser = require(path.join(root, "web", "page.js"));
const { startTry } = require(path.join(root, "tools", "lib", "try-process.js"));
const usage = require("./usage.js");
const cores = "0,1";
const settleMs = 2_000;
const sampleMs = 5_000;

const refuse = (message) => usage.refuse(__filename, message);
const { summary } = usage;

function commandLine(args) {
    const engines = [];
    let runs = 5;
    let positional = 0;
    for (let i = 0; i < args.length; i++) {
        const arg = args[i];
        if (arg === "--help" || arg === "-h") {
            usage.showHelp(__filename);
        } else if (arg === "--engine" || arg.startsWith("--engine=")) {
            const value = arg === "--engine" ? args[++i] : arg.slice("--engine=".length);
            engines.push(usage.oneOf(__filename, "--engine", value, browser.engines.names));
        } else if (/^[1-9][0-9]*$/.test(arg) && positional === 0) {
            runs = Number(arg);
            positional++;
        } else {
            refuse(`RUNS is a whole number from 1, and '${arg}' is not an option`);
        }
    }
    return { engines: engines.length > 0 ? engines : browser.engines.names, runs };
}

// Runs itself again under taskset, unless pinned to the two cores already.
function pinned() {
    const allowed = /Cpus_allowed_list:\s*(\S+)/.exec(fs.readFileSync("/proc/self/status", "utf8"))[1];
    if (allowed === "0-1" || allowed === "0,1") return true;
    const again = spawnSync("taskset", ["-c", cores, process.execPath, __filename, ...process.argv.slice(2)],
        { stdio: "inherit" });
    if (again.error) throw again.error;
    process.exit(again.status ?? 1);
}

// The processes below a process, and it.
function tree(top) {
    const parents = new Map();
    for (const name of fs.readdirSync("/proc")) {
        if (!/^\d+$/.test(name)) continue;
        try {
            const stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
            parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
        } catch {
            // ended meanwhile
        }
    }
    const found = [top];
    for (let i = 0; i < found.length; i++) {
        for (const [pid, parent] of parents) if (parent === found[i]) found.push(pid);
    }
    return found;
}

const ticksPerSecond = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));

// The processor time, in seconds, that the processes of a tree have used.
function processorSeconds(top) {
    let ticks = 0;
    for (const pid of tree(top)) {
        try {
            const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
            ticks += Number(fields[11]) + Number(fields[12]);
        } catch {
            // ended meanwhile
        }
    }
    return ticks / ticksPerSecond;
}

// The cores that the trees of the pids given use over the sample.
async function coresUsed(pids) {
    const before = pids.map(processorSeconds);
    const started = Date.now();
    await new Promise((resolve) => setTimeout(resolve, sampleMs));
    const seconds = (Date.now() - started) / 1000;
    return pids.map((pid, i) => (processorSeconds(pid) - before[i]) / seconds);
}

// Resident and proportional set sizes of processes, summed, in MiB.
function memory(pids) {
    let rss = 0;
    let pss = 0;
    for (const pid of pids) {
        try {
            const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
            rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)[1]);
            pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]);
        } catch {
            // ended meanwhile
        }
    }
    return { rss: rss / 1024, pss: pss / 1024 };
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function oneRun(engine, address) {
    const launched = Date.now();
    const opened = await browser.engines.launch(engine, { forTests: false });
    const launch = Date.now() - launched;
    try {
        const page = await opened.open();
        const start = Date.now();
        await page.goto(`${address}?pc=svga_s3`);
        const state = await browser.waitForBoot(page);
        const prompt = Date.now() - start;
        const build = await page.attribute("body", "data-build");
        if (state !== "ready") return { failed: await page.text("#message"), build };
        if (await page.attribute("body", "data-restarts") !== "0") return { failed: await page.text("#status"), build };
        await page.click("button[data-command='VRES']");
        await page.waitFor(() => document.getElementById("report").dataset.count !== "0" ||
            document.body.dataset.state === "failed", null, "the first report");
        if (await page.attribute("body", "data-state") !== "ready") return { failed: await page.text("#message"), build };
        const report = Date.now() - start;
        const used = memory(tree(opened.pid));
        const watched = [opened.pid, ...(opened.displayPid ? [opened.displayPid] : [])];
        await pause(settleMs);
        const [shown, shownDisplay] = await coresUsed(watched);
        await page.hide();
        await page.waitFor(() => document.visibilityState === "hidden", null, "the page hidden");
        await pause(settleMs);
        const [hidden, hiddenDisplay] = await coresUsed(watched);
        await page.show();
        if (opened.offsite.length > 0) throw new Error(`the page asked other hosts: ${opened.offsite.join(", ")}`);
        return { build, launch, prompt, report, shown, hidden, shownDisplay, hiddenDisplay, ...used };
    } finally {
        await opened.close();
    }
}

async function main() {
    const { engines, runs } = commandLine(process.argv.slice(2));
    const { address } = await startTry();
    const lines = [`the page of tools/try on the emulated VGA, ${runs} runs in each engine, pinned to cores ${cores}:`];
    for (const engine of engines) {
        const results = [];
        for (let i = 0; i < runs; i++) results.push(await oneRun(engine, address));
        const good = results.filter((result) => !result.failed);
        const column = (name) => good.map((result) => result[name]);
        const builds = [...new Set(results.map((result) => result.build ?? "that the page does not name"))].join(", ");
        lines.push(`${engine} (the emulator build ${builds}):`,
            `  boots that failed:             ${results.length - good.length} of ${results.length}` +
                results.filter((result) => result.failed).map((result) => `\n    ${result.failed}`).join(""),
            `  browser start:                 ${summary(column("launch"), "ms")}`,
            `  page opened to the DOS prompt: ${summary(column("prompt").map((ms) => ms / 1000), "s", 2)}`,
            `  page opened to the first report (VRES pressed at the prompt): ${summary(column("report").map((ms) => ms / 1000), "s", 2)}`,
            `  cores used, idle at the prompt, shown:  ${summary(column("shown"), "", 3)}`,
            `  cores used, idle at the prompt, hidden: ${summary(column("hidden"), "", 3)}`);
        if (engine === "webkit") {
            lines.push(`  its Xvfb display meanwhile, shown: ${summary(column("shownDisplay"), "", 3)}; ` +
                `hidden: ${summary(column("hiddenDisplay"), "", 3)}`);
        }
        lines.push(`  browser's processes, resident: ${summary(column("rss"), "MiB")}`,
            `  browser's processes, proportional: ${summary(column("pss"), "MiB")}`);
        process.stderr.write(`${engine}: done\n`);
    }
    process.stdout.write(lines.join("\n") + "\n");
}

if (pinned()) {
    main().then(() => process.exit(0), (error) => {
        process.stderr.write(`page-start.js: ${error.message}\n`);
        process.exit(1);
    });
}
