#!/usr/bin/env node
// Usage: bench/page-start.js [RUNS]
//
// How fast the page of tools/try starts, and what it costs: a benchmark that
// reports figures, not a test. tools/try serves the page (it builds what it
// needs first); each run starts Debian's chromium afresh, headless, opens
// the page on the VGA and measures the time from opening the page to the DOS
// prompt (the page's state "ready") and to the first report (the button
// VRES pressed at the prompt, its report shown beside the screen), then the
// memory of all of the browser's processes (the sum of their resident sizes,
// and of their proportional set sizes, which share out what they share).
// All of it runs pinned to two cores (taskset -c 0,1), as a small CI machine
// has them. RUNS is 5 by default. Needs what tools/setup browser installs.
"use strict";
const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const root = path.resolve(__dirname, "..");
const browser = require(path.join(root, "tests", "browser", "browser.js"));
const cores = "0,1";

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

// True for a process of the browser: its program is in chromium's folder.
function isChromium(pid) {
    try {
        return fs.readlinkSync(`/proc/${pid}/exe`).includes("/chromium/");
    } catch {
        return false;
    }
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

async function oneRun(address) {
    const launched = Date.now();
    const chromium = await browser.launchBrowser();
    const launch = Date.now() - launched;
    try {
        const { page, offsite, errors } = await browser.openPage(chromium);
        const opened = Date.now();
        await page.goto(`${address}?pc=svga_s3`);
        await browser.waitForBoot(page, 10);
        const prompt = Date.now() - opened;
        if (await page.getAttribute("body", "data-state") !== "ready") {
            throw new Error(`the PC did not start: ${await page.textContent("#message")}`);
        }
        await page.click("button[data-command='VRES']");
        await page.waitForFunction(() => document.getElementById("report").dataset.count !== "0", null,
            { timeout: browser.stepLimitMs, polling: 10 });
        const report = Date.now() - opened;
        const used = memory(tree(process.pid).filter(isChromium));
        if (offsite.length > 0 || errors.length > 0) throw new Error([...offsite, ...errors].join("; "));
        return { launch, prompt, report, ...used };
    } finally {
        await chromium.close();
    }
}

function summary(values, unit, digits = 0) {
    const sorted = [...values].sort((a, b) => a - b);
    const median = sorted[Math.floor(sorted.length / 2)];
    return `median ${median.toFixed(digits)} ${unit} (min ${sorted[0].toFixed(digits)}, max ${sorted.at(-1).toFixed(digits)})`;
}

async function main() {
    const runs = Number(process.argv[2] || 5);
    if (!Number.isInteger(runs) || runs < 1) throw new Error(`RUNS must be a whole number from 1, not '${process.argv[2]}'`);
    const { address } = await browser.startTry();
    const results = [];
    for (let i = 0; i < runs; i++) results.push(await oneRun(address));
    const column = (name) => results.map((result) => result[name]);
    process.stdout.write([
        `the page of tools/try on the emulated VGA, ${runs} runs, pinned to cores ${cores}:`,
        `  browser start:                 ${summary(column("launch"), "ms")}`,
        `  page opened to the DOS prompt: ${summary(column("prompt"), "ms")}`,
        `  page opened to the first report (VRES pressed at the prompt): ${summary(column("report"), "ms")}`,
        `  browser's processes, resident: ${summary(column("rss"), "MiB")}`,
        `  browser's processes, proportional: ${summary(column("pss"), "MiB")}`,
    ].join("\n") + "\n");
}

if (pinned()) {
    main().then(() => process.exit(0), (error) => {
        process.stderr.write(`page-start.js: ${error.message}\n`);
        process.exit(1);
    });
}
