// The page of tools/try in a real browser, on each PC of the page (the
// DOSBox-X rows of tests/emulated-pc/pc-table), each booted once in a fresh
// context of one browser, two at a time: the buttons VRES, VRES 200,
// VRES 350 and VRES 400 each give, in the page's text, the report line and
// the ERRORLEVEL that VRES gives on the same emulated PC in the emulated-PC
// tests, and the frame the page shows grows to the size of the count the
// adapter displays; then VRES 350 typed on the keyboard does what its
// button does. No request leaves 127.0.0.1, and the console shows no error.
// One browser for all the PCs: starting one costs half the processor time of
// a PC's boot.
//
//   node page_test.js VRES.COM [MACHINE...]   (every PC of the page by default)
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const browser = require("./browser.js");

const [program, ...machinesAsked] = process.argv.slice(2);

// Waits for the page to show a report after the count of reports given;
// the report line and ERRORLEVEL it shows then.
async function nextReport(page, before) {
    await page.waitForFunction((count) => Number(document.getElementById("report").dataset.count) > count,
        before, { timeout: browser.stepLimitMs });
    return {
        report: (await page.textContent("#report")).trim(),
        errorlevel: (await page.textContent("#errorlevel")).trim(),
    };
}

const reportsSoFar = async (page) => Number(await page.getAttribute("#report", "data-count"));

// Waits for the frame size that the page shows to have the height of a
// count (the emulator draws the new size some time after the text appears);
// the size then.
async function frameFor(page, count) {
    const height = browser.frameHeight(count);
    try {
        await page.waitForFunction((height) => {
            const size = /^(\d+)×(\d+)$/.exec(document.getElementById("frame").textContent.trim());
            return size !== null && Number(size[2]) === height;
        }, height, { timeout: browser.stepLimitMs });
    } catch {
        // The assertion below names the size shown.
    }
    return (await page.textContent("#frame")).trim();
}

function expectFrame(frame, count, what) {
    const size = /^(640|720)×(\d+)$/.exec(frame);
    assert.ok(size, `${what}: the page shows the frame '${frame}', not 640 or 720 pixels wide`);
    assert.equal(Number(size[2]), browser.frameHeight(count),
        `${what}: the frame is ${frame}, for ${count} lines`);
}

// The PC of a row, booted in a page of its own: each button, then VRES 350 typed.
async function buttonsAndTyping(chromium, address, row) {
    const machine = row.machine;
    const expected = browser.expectedRuns(row.displays);
    const { page, offsite, errors } = await browser.openPage(chromium);
    try {
        await page.goto(`${address}?pc=${machine}`);
        assert.equal(await page.inputValue("#pc"), machine, "the page did not take the PC from its address");
        await browser.waitForBoot(page);
        assert.equal(await page.getAttribute("body", "data-state"), "ready",
            `the PC did not start: ${await page.textContent("#message")}`);

        for (const run of expected) {
            const before = await reportsSoFar(page);
            await page.click(`button[data-command="${run.command}"]`);
            const shown = await nextReport(page, before);
            assert.deepEqual(shown, { report: browser.reportLine(run.count), errorlevel: String(run.errorlevel) },
                `${run.command} on ${machine}`);
            expectFrame(await frameFor(page, run.count), run.count, `${run.command} on ${machine}`);
        }

        // The keyboard, as a person types: a click on the screen, then keys.
        const typed = expected.find((run) => run.command === "VRES 350");
        await page.click("#screen");
        const before = await reportsSoFar(page);
        await page.keyboard.type("VRES 350", { delay: 25 });
        await page.keyboard.press("Enter");
        const shown = await nextReport(page, before);
        assert.deepEqual(shown, { report: browser.reportLine(typed.count), errorlevel: String(typed.errorlevel) },
            `VRES 350 typed on ${machine}`);
        expectFrame(await frameFor(page, typed.count), typed.count, `VRES 350 typed on ${machine}`);

        assert.deepEqual(offsite, [], "the page asked another host than 127.0.0.1");
        assert.deepEqual(errors, [], "the browser's console showed errors");
    } finally {
        await page.context().close();
    }
}

// Two PCs at a time, each in a subtest of its own.
test("the page on each DOSBox-X PC: each button, then VRES 350 typed", { concurrency: 2 }, async (t) => {
    const pcs = browser.pagePcs();
    for (const machine of machinesAsked) {
        assert.ok(pcs.some((pc) => pc.machine === machine), `no dosbox-x row for ${machine} in tests/emulated-pc/pc-table`);
    }
    const rows = machinesAsked.length === 0 ? pcs : pcs.filter((pc) => machinesAsked.includes(pc.machine));

    const site = browser.makeSite(browser.workFolder("page"), program);
    const { server, address } = await browser.serveFolder(site);
    t.after(() => server.close());
    const chromium = await browser.launchBrowser();
    t.after(() => chromium.close());

    await Promise.all(rows.map((row) =>
        t.test(`machine=${row.machine}`, () => buttonsAndTyping(chromium, address, row))));
});
