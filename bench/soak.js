#!/usr/bin/env node
// Usage: bench/soak.js [--engine ENGINE] [--boots N] [--build BUILD] [--site DIR]
//
// How sure the page's boot is in one browser engine: a benchmark that
// reports figures, not a test. tools/try serves the page (it builds what it
// needs first); one browser of the engine (web/engines.js) opens
// the page on the VGA N times, each a boot of its own, presses VRES 350
// at each prompt, then types what a DOS user types: VRES 350 > OUT.TXT,
// VRES >> OUT.TXT, TYPE OUT.TXT, MODE CON LINES=50, VRES 400 > NUL, DIR, CLS
// and VRES. A boot ends with the report where the page shows a report line
// of 350 and ERRORLEVEL 0, as VRES 350 gives on the VGA, after the button
// and after TYPE OUT.TXT, and of 400 after the last VRES. It prints a line
// for each boot that did not, or that failed first, then how many first
// boots failed (the page's state "failed" before its prompt, or its PC
// started again by the page after a fault), how many boots ended with the
// report, the reasons the page gave, and the seconds to the prompt. A boot
// that the browser's own session lost (MiniBrowser now and then crashes on
// a loaded machine) is run again in the engine's browser started anew, and
// counted apart.
//   --engine ENGINE  chromium, firefox or webkit (the default: WebKitGTK,
//                    Safari's engine)
//   --boots N        how many boots (60 by default)
//   --build BUILD    the emulator build asked for (?build=): jspi or
//                    asyncify; the page's own choice by default
//   --site DIR       serve the page made in DIR (by another commit's
//                    tools/make-site, for the figures before a change)
//                    rather than this clone's
// Needs what tools/setup browser installs. Exit status: 0 when
// every boot ended with the report; 1 when one did not, or the browser could
// not start; 64 for a command line it refuses.
"use strict";
const fs = require("node:fs");
const path = require("node:path");

const root = path.resolve(__dirname, "..");
const browser = require(path.join(root, "web", "page.js"));
const { startTry } = require(path.join(root, "tools", "lib", "try-process.js"));
const { serve } = require(path.join(root, "web", "serve.js"));
const usage = require("./usage.js");

const refuse = (message) => usage.refuse(__filename, message);

function commandLine(args) {
    const options = { engine: "webkit", boots: 60, build: null, site: null };
    for (let i = 0; i < args.length; i++) {
        const arg = args[i];
        if (arg === "--help" || arg === "-h") {
            usage.showHelp(__filename);
        }
        const name = /^--(engine|boots|build|site)(=|$)/.exec(arg);
        if (!name) refuse(`no argument is taken, and no option '${arg}'`);
        const value = name[2] === "=" ? arg.slice(name[0].length) : args[++i];
        if (value === undefined) refuse(`--${name[1]} needs a value`);
        if (name[1] === "boots") {
            if (!/^[1-9][0-9]*$/.test(value)) refuse(`--boots takes a whole number from 1, not '${value}'`);
            options.boots = Number(value);
        } else {
            options[name[1]] = value;
        }
    }
    if (options.site !== null && !fs.existsSync(path.join(options.site, "index.html"))) {
        refuse(`--site: no page in ${options.site}`);
    }
    usage.oneOf(__filename, "--engine", options.engine, browser.engines.names);
    if (options.build !== null) {
        usage.oneOf(__filename, "--build", options.build, browser.builds);
    }
    return options;
}

// One boot on the page given, then VRES 350: how it ended.
async function oneBoot(page, address) {
    const start = Date.now();
    await page.goto(address);
    const state = await browser.waitForBoot(page);
    const prompt = (Date.now() - start) / 1000;
    if (state !== "ready") return { firstFailed: true, reason: await page.text("#message") || `the page's state ${state}` };
    // A first boot that failed, and the page started its PC again.
    const firstFailed = await page.attribute("body", "data-restarts") !== "0";
    const restarted = firstFailed ? { firstFailed, restart: await page.text("#status") } : {};
    await page.click("button[data-command='VRES 350']");
    await page.waitFor(() => document.getElementById("report").dataset.count !== "0" ||
        document.body.dataset.state !== "ready", null, "the report of VRES 350");
    if (await page.attribute("body", "data-state") !== "ready") {
        return { prompt, ...restarted, reason: await page.text("#message") };
    }
    const shown = { report: await page.text("#report"), errorlevel: await page.text("#errorlevel") };
    if (!/ 350$/.test(shown.report) || shown.errorlevel !== "0") {
        return { prompt, ...restarted, reason: `the page showed '${shown.report}', ERRORLEVEL ${shown.errorlevel}` };
    }
    for (const [command, count] of typedCommands) {
        const before = await browser.reportsSoFar(page);
        await page.click("#screen");
        await page.type(command);
        await page.press("Enter");
        if (count === null) continue;
        try {
            await page.waitFor((before) => Number(document.getElementById("report").dataset.count) > before ||
                document.body.dataset.state !== "ready", before, `the report after ${command}`);
        } catch (error) {
            return { prompt, ...restarted, reason: error.message };
        }
        if (await page.attribute("body", "data-state") !== "ready") {
            return { prompt, ...restarted, fault: true, reason: await page.text("#message") };
        }
        const report = await page.text("#report");
        if (!report.endsWith(` ${count}`)) return { prompt, ...restarted, reason: `${command}: the page showed '${report}'` };
    }
    // A fault while the last commands ran starts the PC again.
    await new Promise((resolve) => setTimeout(resolve, 500));
    if (await page.attribute("body", "data-restarts") !== "0" || await page.attribute("body", "data-state") !== "ready") {
        return { prompt, ...restarted, fault: true, reason: `after the commands: ${await page.text("#status")}` };
    }
    return { prompt, ...restarted, report: true };
}

// What is typed after VRES 350's button, and the count reported after each
// (null: none is, its output going to a file, or it is no VRES).
const typedCommands = [
    ["VRES 350 > OUT.TXT", null], ["VRES >> OUT.TXT", null], ["TYPE OUT.TXT", 350], ["MODE CON LINES=50", null],
    ["VRES 400 > NUL", null], ["DIR", null], ["CLS", null], ["VRES", 400],
];

async function main() {
    const options = commandLine(process.argv.slice(2));
    let address;
    if (options.site === null) {
        ({ address } = await startTry());
    } else {
        const server = await serve(options.site, 0);
        address = `http://127.0.0.1:${server.address().port}/`;
    }
    const pageAddress = `${address}?pc=svga_s3${options.build ? `&build=${options.build}` : ""}`;
    // The browser of the engine, started again where its own session fails
    // (MiniBrowser now and then crashes on a loaded machine): the boot it
    // lost is counted apart and run again, three times in a row at most.
    let opened = null;
    let page = null;
    const offsite = [];
    const startBrowser = async () => {
        opened = await browser.engines.launch(options.engine, { forTests: false });
        page = await opened.open();
    };
    const endBrowser = async () => {
        if (!opened) return;
        offsite.push(...opened.offsite);
        await opened.close().catch(() => {});
        opened = null;
    };
    const results = [];
    const browserFailures = [];
    let build = null;
    try {
        await startBrowser();
        if (options.build !== null && !(await browser.buildsIn(page)).includes(options.build)) {
            await endBrowser();
            refuse(`${options.engine} does not run the build ${options.build}`);
        }
        for (let i = 1, lost = 0; i <= options.boots; i++) {
            let result;
            try {
                result = await oneBoot(page, pageAddress);
            } catch (error) {
                result = { reason: `${error.name}: ${error.message}` };
            }
            // A page that no longer answers at all: the browser's session failed.
            const answers = await page.attribute("body", "data-state").then(() => true, () => false);
            if (!answers) {
                browserFailures.push(result.reason);
                process.stdout.write(`boot ${i}: the browser's session failed (${result.reason}): started again\n`);
                if (++lost > 3) throw new Error("the browser's session failed four times in a row");
                await endBrowser();
                await startBrowser();
                i--;
                continue;
            }
            lost = 0;
            build ??= await page.attribute("body", "data-build").catch(() => null);
            results.push(result);
            if (result.restart) process.stdout.write(`boot ${i}: failed first, started again: ${result.restart}\n`);
            if (!result.report) process.stdout.write(`boot ${i}: ${result.firstFailed ? "failed first: " : ""}${result.reason}\n`);
        }
        await page.close();
    } finally {
        await endBrowser();
    }
    if (offsite.length > 0) process.stdout.write(`the page asked other hosts: ${offsite.join(", ")}\n`);

    const ended = results.filter((result) => result.report).length;
    const reasons = new Map();
    for (const result of results.filter((r) => !r.report)) reasons.set(result.reason, (reasons.get(result.reason) || 0) + 1);
    const prompts = results.map((r) => r.prompt);
    process.stdout.write([
        `${options.boots} boots of the VGA in ${options.engine} (the emulator build ${build ?? "that the page does not name"}), each followed by VRES 350 and the commands typed:`,
        `  first boots that failed:     ${results.filter((r) => r.firstFailed).length}`,
        `  faults after the prompt:     ${results.filter((r) => r.fault).length}`,
        `  boots that ended with the report: ${ended} of ${options.boots}`,
        `  boots lost to the browser's own session, and run again: ${browserFailures.length}`,
        ...[...reasons].map(([reason, count]) => `  ${count} × ${reason}`),
        `  to the prompt: ${usage.summary(prompts, "s", 2)}`,
    ].join("\n") + "\n");
    return ended === options.boots && offsite.length === 0;
}

main().then((passed) => process.exit(passed ? 0 : 1), (error) => {
    process.stderr.write(`soak.js: ${error.message || error}\n`);
    process.exit(1);
});
