// Choosing another PC on the page boots it afresh, in a page of its own:
// from the VGA, where VRES 350 was selected, to the EGA (its address names
// it), whose VRES reports what the emulated-PC tests expect there, then back
// to the VGA, whose VRES reports the count of a freshly powered-on one
// again, not the 350 selected before. No request leaves 127.0.0.1, and the console shows
// no error.
//
//   node page_choice_test.js VRES.COM
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const browser = require("./browser.js");

const [program] = process.argv.slice(2);

// Presses a button once the PC is ready; the report and ERRORLEVEL shown.
async function press(page, command) {
    await browser.waitForBoot(page);
    assert.equal(await page.getAttribute("body", "data-state"), "ready", await page.textContent("#message"));
    const before = Number(await page.getAttribute("#report", "data-count"));
    await page.click(`button[data-command="${command}"]`);
    await page.waitForFunction((count) => Number(document.getElementById("report").dataset.count) > count,
        before, { timeout: browser.stepLimitMs });
    return [(await page.textContent("#report")).trim(), (await page.textContent("#errorlevel")).trim()];
}

// What the plain VRES reports first on a freshly booted PC of the table.
function firstReport(machine) {
    const row = browser.pagePcs().find((pc) => pc.machine === machine);
    assert.ok(row, `no dosbox-x row for ${machine} in tests/emulated-pc/pc-table`);
    const run = browser.expectedRuns(row.displays)[0];
    return [browser.reportLine(run.count), String(run.errorlevel)];
}

test("choosing another PC boots it afresh", async (t) => {
    const site = browser.makeSite(browser.workFolder("page-choice"), program);
    const { server, address } = await browser.serveFolder(site);
    t.after(() => server.close());
    const chromium = await browser.launchBrowser();
    t.after(() => chromium.close());
    const { page, offsite, errors } = await browser.openPage(chromium);

    await page.goto(address);
    assert.deepEqual(await press(page, "VRES 350"), [browser.reportLine(350), "0"]);

    await page.selectOption("#pc", "ega");
    await page.waitForURL((url) => url.search === "?pc=ega", { timeout: browser.stepLimitMs });
    assert.equal((await page.textContent("#report")).trim(), "none yet");
    assert.deepEqual(await press(page, "VRES"), firstReport("ega"));

    await page.selectOption("#pc", "svga_s3");
    await page.waitForURL((url) => url.search === "?pc=svga_s3", { timeout: browser.stepLimitMs });
    assert.deepEqual(await press(page, "VRES"), firstReport("svga_s3"));

    assert.deepEqual(offsite, [], "the page asked another host than 127.0.0.1");
    assert.deepEqual(errors, [], "the browser's console showed errors");
});
