// The page for a visitor at the keyboard, in one browser engine: after a
// command button, the keys typed (with no click on the screen) reach the
// emulated PC; Tab leaves the screen for the PC list, which the arrow keys
// step through without booting each PC passed, and Enter boots the one
// shown, whose prompt then takes the keys typed at once. Throughout, the frame readout shows only the
// size of a frame the page has drawn (nothing before the first), and each
// report shows beside the frame of the mode it reports. No request leaves
// 127.0.0.1, and the page records no error.
//
//   node page_keyboard_test.js ENGINE VRES.COM
//     (ENGINE: chromium, firefox or webkit)
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const browser = require("./browser.js");

const [engine, program] = process.argv.slice(2);

// Run first in the page: the sizes of the frames drawn (every image put on
// a canvas), each text of the frame readout that no frame drawn before it
// had, and, as each report shows, the report and the frame readout beside it.
function readoutRecorder() {
    const drawn = new Set();
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
        drawn.add(`${image.width}×${image.height}`);
        return put.call(this, image, ...rest);
    };
    window.vresReadouts = { undrawn: [], reports: [] };
    document.addEventListener("DOMContentLoaded", () => {
        const frame = document.getElementById("frame");
        const report = document.getElementById("report");
        new MutationObserver(() => {
            const text = frame.textContent.trim();
            if (text !== "none yet" && !drawn.has(text)) window.vresReadouts.undrawn.push(text);
        }).observe(frame, { childList: true, characterData: true, subtree: true });
        new MutationObserver(() => {
            window.vresReadouts.reports.push({ report: report.textContent.trim(), frame: frame.textContent.trim() });
        }).observe(report, { attributes: true, attributeFilter: ["data-count"] });
    });
}

// The run of COMMAND on a PC of the page, as the emulated-PC tests expect it.
function expectedRun(machine, command) {
    const displays = browser.pagePcs().find((pc) => pc.machine === machine).displays;
    return browser.expectedRuns(displays).find((run) => run.command === command);
}

// The next report, checked against the run of COMMAND on MACHINE.
async function expectReport(page, before, machine, command, what) {
    const run = expectedRun(machine, command);
    assert.deepEqual(await browser.nextReport(page, before, what),
        { report: browser.reportLine(run.count), errorlevel: String(run.errorlevel) }, what);
}

// What the recorder saw in the page: no frame readout but of frames drawn,
// and as many reports as given, each beside the frame of its count.
async function expectReadouts(page, count, what) {
    const { undrawn, reports } = await page.evaluate(() => window.vresReadouts);
    assert.deepEqual(undrawn, [], `${what}: the frame readout showed sizes of no frame drawn`);
    assert.equal(reports.length, count, `${what}: ${JSON.stringify(reports)}`);
    for (const { report, frame } of reports) {
        const lines = Number(/(\d+)\D*$/.exec(report)[1]);
        assert.match(frame, new RegExp(`^(640|720)×${browser.frameHeight(lines)}$`),
            `${what}: the report '${report}' showed beside the frame ${frame}`);
    }
}

test(`the page in ${engine} at the keyboard: after a button and the PC list, the keys reach the PC`, async (t) => {
    const site = browser.makeSite(browser.workFolder(`page-keyboard-${engine}`), program);
    const { server, address, errors } = await browser.serveFolder(site, { init: readoutRecorder });
    t.after(() => server.close());
    const opened = await browser.engines.launch(engine);
    t.after(() => opened.close());
    const page = await opened.open(`${address}?pc=svga_s3`);
    assert.equal(await browser.waitForBoot(page), "ready", "the VGA did not start");

    await t.test("after a command button, the keys typed reach the PC", async () => {
        let before = await browser.reportsSoFar(page);
        await page.click('button[data-command="VRES 400"]');
        await expectReport(page, before, "svga_s3", "VRES 400", "the button VRES 400");
        before = await browser.reportsSoFar(page);
        await page.type("VRES 200");
        await page.press("Enter");
        await expectReport(page, before, "svga_s3", "VRES 200", "VRES 200 typed after the button");
        await expectReadouts(page, 2, "the VGA's page");
    });

    await t.test("the arrow keys step through the PC list, and Enter boots the PC shown", async () => {
        const choices = await page.evaluate(() => [...document.getElementById("pc").options].map((o) => o.value));
        assert.equal(choices[0], "svga_s3", "the VGA is not the list's first PC");
        const chosen = choices[2];
        await page.evaluate(() => { window.vresSamePage = true; });
        // From the screen to the list as with a keyboard alone: Tab, past Full screen.
        await page.press("Tab");
        await page.press("Tab");
        assert.equal(await page.evaluate(() => document.activeElement.id), "pc", "Tab twice from the screen");
        await page.press("ArrowDown");
        await page.press("ArrowDown");
        assert.deepEqual(await page.evaluate(() => [document.getElementById("pc").value, location.search]),
            [chosen, "?pc=svga_s3"], "two steps down the list");
        await page.press("Enter");
        await page.waitFor((machine) => !window.vresSamePage && location.search === `?pc=${machine}`,
            chosen, `the page of the PC ${chosen}`);
        assert.equal(await browser.waitForBoot(page), "ready", `the ${chosen} did not start`);
        const before = await browser.reportsSoFar(page);
        await page.type("VRES");
        await page.press("Enter");
        await expectReport(page, before, chosen, "VRES", `VRES typed at once on the ${chosen}`);
        await expectReadouts(page, 1, `the ${chosen}'s page`);
    });

    await page.close();
    assert.deepEqual(opened.offsite, [], "the page asked another host than 127.0.0.1");
    assert.deepEqual(errors, [], "the page recorded errors");
});
