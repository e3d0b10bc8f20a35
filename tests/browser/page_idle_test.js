// The page's idle saving does not slow a command: after the PC has idled at
// the prompt for a few seconds (the page then answers its sleeps later), and
// again after the page has been hidden and shown, VRES 350 typed at the
// prompt reports within 2 s, in both emulator builds. Answered late, the
// command's own brief runs between sleeps took 5 s: the page keeps its PC
// awake for a moment after each key (awakeAfterInputMs in try.js).
//
//   node page_idle_test.js VRES.COM
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const browser = require("./browser.js");

const [program] = process.argv.slice(2);

// Long enough at the prompt for the page to answer its PC's sleeps later.
const idleMs = 4000;
// A command that runs in a tenth of a second, bounded generously.
const reportLimitMs = 2000;

// VRES 350 typed once the page has idled: how long from its Enter to its report.
async function secondsToReport(page, what) {
    await new Promise((resolve) => setTimeout(resolve, idleMs));
    const before = await browser.reportsSoFar(page);
    await page.click("#screen");
    await page.type("VRES 350");
    const start = Date.now();
    await page.press("Enter");
    const shown = await browser.nextReport(page, before, what);
    const ms = Date.now() - start;
    assert.equal(shown.report, browser.reportLine(350), what);
    return ms;
}

test("a command typed after the page idled, and after a hide and a show, reports at once", async (t) => {
    const served = await browser.servedInChromium(t, "idle", program);
    await browser.inEachBuild(t, served, ["jspi", "asyncify"], async (page) => {
        const idle = await secondsToReport(page, "VRES 350 after the PC idled");
        assert.ok(idle <= reportLimitMs, `VRES 350 after the PC idled reported after ${idle} ms`);
        await page.hide();
        await page.waitFor(() => document.body.dataset.paused === "true", null, "the page paused once hidden");
        await page.show();
        await page.waitFor(() => document.body.dataset.paused === "false", null, "the page running once shown");
        const shown = await secondsToReport(page, "VRES 350 after a hide and a show");
        assert.ok(shown <= reportLimitMs, `VRES 350 after a hide and a show reported after ${shown} ms`);
    });
});
