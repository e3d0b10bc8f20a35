// Choosing another PC on the page boots it afresh, in a page of its own:
// from the VGA, where VRES 350 was selected, to the EGA (its address names
// it), whose VRES reports what the emulated-PC tests expect there, then back
// to the VGA, whose VRES reports the count of a freshly powered-on one
// again, not the 350 selected before. No request leaves 127.0.0.1, and the
// page records no error. In Chromium.
//
//   node page_choice_test.js VRES.COM
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const browser = require("./browser.js");

const [program] = process.argv.slice(2);

// Presses a button once the PC is ready; the report and ERRORLEVEL shown.
async function press(page, command) {
    assert.equal(await browser.waitForBoot(page), "ready", await page.text("#message"));
    const before = await browser.reportsSoFar(page);
    await page.click(`button[data-command="${command}"]`);
    const shown = await browser.nextReport(page, before, command);
    return [shown.report, shown.errorlevel];
}

// What the plain VRES reports first on a freshly booted PC of the table.
function firstReport(machine) {
    const row = browser.pagePcs().find((pc) => pc.machine === machine);
    assert.ok(row, `no dosbox-x row for ${machine} in tests/emulated-pc/pc-table`);
    const run = browser.expectedRuns(row.displays)[0];
    return [browser.reportLine(run.count), String(run.errorlevel)];
}

// Chooses a PC on the page and waits for the page of its address.
async function choose(page, machine, search) {
    await page.select("#pc", machine);
    await page.waitFor((search) => location.search === search && document.getElementById("pc").value !== "",
        search, `the page of ${search}`);
}

test("choosing another PC boots it afresh", async (t) => {
    const { address, errors, chromium } = await browser.servedInChromium(t, "page-choice", program);
    const page = await chromium.open(address);

    assert.deepEqual(await press(page, "VRES 350"), [browser.reportLine(350), "0"]);

    await choose(page, "ega", "?pc=ega");
    assert.equal(await page.text("#report"), "none yet");
    assert.deepEqual(await press(page, "VRES"), firstReport("ega"));

    await choose(page, "svga_s3", "?pc=svga_s3");
    assert.deepEqual(await press(page, "VRES"), firstReport("svga_s3"));

    assert.deepEqual(chromium.offsite, [], "the page asked another host than 127.0.0.1");
    assert.deepEqual(errors, [], "the page recorded errors");
});
