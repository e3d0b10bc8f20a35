// Every command that the page suggests does what the page says, on the PC it
// boots first (the VGA): each command the page marks as one to type (a
// <kbd> in its text) and each its buttons type, read from the page itself,
// typed at the prompt, and its result checked in what the DOS console shows
// and in the page's readout. A command suggested that this test has no check
// for fails it: a new suggestion comes with what it does.
//
//   node page_suggestions_test.js VRES.COM
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const browser = require("./browser.js");

const [program] = process.argv.slice(2);

// Run first in the page: what the emulator's DOS console prints, gathered in
// window.vresConsole, from a listener added after the page's own (the first
// listener is handed what was printed before it), once for each PC.
function recordConsole() {
    let api;
    const heard = new WeakSet();
    window.vresConsole = "";
    Object.defineProperty(window, "emulators", {
        configurable: true,
        get: () => api,
        set(value) {
            api = value;
            for (const name of ["dosboxXWorker", "dosboxXJspiWorker"]) {
                const start = value[name].bind(value);
                value[name] = async (...args) => {
                    const ci = await start(...args);
                    if (!heard.has(ci)) {
                        heard.add(ci);
                        setTimeout(() => ci.events().onStdout((text) => { window.vresConsole += text; }), 0);
                    }
                    return ci;
                };
            }
        },
    });
}

// What the console printed from the length given on, without colour codes
// and CRs.
const printedSince = (page, from) => page.evaluate((from) =>
    window.vresConsole.slice(from).replace(/\x1b\[[0-9;]*[A-Za-z]/g, "").replace(/\r/g, ""), from);
const printedSoFar = (page) => page.evaluate(() => window.vresConsole.length);

// Types a command at the prompt, and waits for the console to print, after
// it, a line that matches the pattern given; what it printed then. The
// console prints a line once it ends: the prompt comes with the next
// command.
async function typed(page, command, pattern, what = command) {
    const from = await printedSoFar(page);
    await page.click("#screen");
    await page.type(command);
    await page.press("Enter");
    await page.waitFor(([from, source]) => new RegExp(source, "m").test(
        window.vresConsole.slice(from).replace(/\x1b\[[0-9;]*[A-Za-z]/g, "").replace(/\r/g, "")),
    [from, pattern.source], `${what}: no line matching ${pattern} after ${command}`);
    return printedSince(page, from);
}

// VRES typed, and the report and ERRORLEVEL the page shows then.
async function vres(page, command, what = command) {
    const before = await browser.reportsSoFar(page);
    await typed(page, command, /^VRES returned ERRORLEVEL/, what);
    return browser.nextReport(page, before, what);
}

// The checks, by command: what the command must do where the page suggests it.
const runs = Object.fromEntries(browser.expectedRuns("selected").map((run) => [run.command, run]));
const checks = [
    {
        // VRES's report and ERRORLEVEL, in the page's readout.
        command: /^VRES( \d+)?$/,
        async check(page, command) {
            const run = runs[command];
            assert.ok(run, `no expected run of ${command}`);
            assert.deepEqual(await vres(page, command),
                { report: browser.reportLine(run.count), errorlevel: String(run.errorlevel) }, command);
        },
    },
    {
        // The files of drive C:.
        command: /^DIR$/,
        async check(page, command) {
            const printed = await typed(page, command, /Bytes free$/);
            assert.match(printed, /Directory of C:\\/, command);
            assert.match(printed, /^VRES {5}BAT/m, command);
        },
    },
    {
        // The manual.
        command: /^TYPE VRES\.TXT$/,
        async check(page, command) {
            const printed = await typed(page, command, /see LICENSE\.TXT\.$/);
            assert.match(printed, /^VRES - text-mode scan lines of a VGA adapter$/m, command);
        },
    },
    {
        // As many lines of text as it names: the console device says so. 50
        // are the 8×8 font at 400 lines, as VRES says after it.
        command: /^MODE CON LINES=\d+$/,
        async check(page, command) {
            const lines = command.slice("MODE CON LINES=".length);
            const printed = await typed(page, `${command}\nMODE CON`, /^Lines=\d+$/);
            assert.match(printed, new RegExp(`^Lines=${lines}$`, "m"), `MODE CON after ${command}`);
            assert.doesNotMatch(printed, /invalid|error/i, command);
            if (lines === "50") {
                assert.equal((await vres(page, "VRES", `VRES after ${command}`)).report, browser.reportLine(400));
            }
            // Back to 25 lines for what follows.
            await typed(page, "MODE CON LINES=25\nMODE CON", /^Lines=25$/);
        },
    },
];

test("every command the page suggests, typed at its prompt, does what the page says", async (t) => {
    const site = browser.makeSite(browser.workFolder("suggestions"), program);
    const { server, address, errors } = await browser.serveFolder(site, { init: recordConsole });
    t.after(() => server.close());
    const chromium = await browser.engines.launch("chromium");
    t.after(() => chromium.close());
    const page = await chromium.open(address);
    assert.equal(await browser.waitForBoot(page), "ready", await page.text("#message"));

    // The page's text, its buttons, and what its PC says at the prompt
    // ("or anything else: DIR, ..., ...").
    const shown = await page.evaluate(() => [
        ...[...document.querySelectorAll("kbd")].map((kbd) => kbd.textContent.trim().replace(/\s+/g, " ")),
        ...[...document.querySelectorAll("button[data-command]")].map((button) => button.dataset.command),
    ]);
    const greeting = /anything else: (.*), \.\.\.$/m.exec(await printedSince(page, 0));
    assert.ok(greeting, "the PC does not say what else to type");
    const suggested = [...new Set([...shown, ...greeting[1].split(", ")])];
    assert.ok(suggested.length > 0, "the page suggests no command");
    assert.ok(suggested.some((command) => !command.startsWith("VRES")), `the page suggests only VRES: ${suggested}`);
    for (const command of suggested) {
        await t.test(command, async () => {
            const check = checks.find(({ command: pattern }) => pattern.test(command));
            assert.ok(check, `the page suggests '${command}', which this test has no check for`);
            await check.check(page, command);
            assert.equal(await page.attribute("body", "data-state"), "ready", await page.text("#message"));
        });
    }
    assert.deepEqual(errors, []);
    assert.deepEqual(chromium.offsite, []);
});

