// The page on a phone held upright (390×844), in one browser engine: a
// command button is there to press without scrolling, and after it the
// screen, and VRES's last report with its ERRORLEVEL, are in view together,
// without scrolling. At a desktop's size that line under the screen is not
// shown: the report stands in the panel beside the screen. No request
// leaves 127.0.0.1, and the page records no error.
//
//   node page_phone_test.js ENGINE VRES.COM
//     (ENGINE: chromium, firefox or webkit)
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const browser = require("./browser.js");

const [engine, program] = process.argv.slice(2);
const phone = { width: 390, height: 844, deviceScaleFactor: 3 };

// Where an element is in the window, and the window's scroll.
const placeOf = (page, selector) => page.evaluate((s) => {
    const box = document.querySelector(s).getBoundingClientRect();
    return { top: box.top, bottom: box.bottom, left: box.left, right: box.right, scrollY: window.scrollY,
        shown: box.width > 0 && box.height > 0 };
}, selector);

function expectInView(place, what) {
    assert.ok(place.shown, `${what} is not shown`);
    assert.ok(place.top >= 0 && place.bottom <= phone.height && place.left >= 0 && place.right <= phone.width,
        `${what} is at ${JSON.stringify(place)}, not within the phone's ${phone.width}×${phone.height}`);
    assert.equal(place.scrollY, 0, `${what}: the page was scrolled`);
}

test(`the page in ${engine} on a phone upright: the result in view with the screen`, async (t) => {
    const site = browser.makeSite(browser.workFolder(`page-phone-${engine}`), program);
    const { server, address, errors } = await browser.serveFolder(site);
    t.after(() => server.close());
    const opened = await browser.engines.launch(engine);
    t.after(() => opened.close());

    await t.test("after a command button, the screen, the report and its ERRORLEVEL in view", async () => {
        const page = await opened.open(`${address}?pc=svga_s3`, { viewport: phone });
        try {
            assert.deepEqual(await page.evaluate(() => [window.innerWidth, window.innerHeight]),
                [phone.width, phone.height], "the phone's window");
            assert.equal(await browser.waitForBoot(page), "ready", "the VGA did not start");
            const button = 'button[data-command="VRES 350"]';
            expectInView(await placeOf(page, button), "the button VRES 350");
            const before = await browser.reportsSoFar(page);
            await page.click(button);
            const { report, errorlevel } = await browser.nextReport(page, before, "VRES 350 on the phone");
            const run = browser.expectedRuns("selected").find((r) => r.command === "VRES 350");
            assert.deepEqual({ report, errorlevel }, { report: browser.reportLine(run.count),
                errorlevel: String(run.errorlevel) }, "the report of VRES 350");
            expectInView(await placeOf(page, "#screen"), "the screen");
            expectInView(await placeOf(page, "#result"), "the line under the screen");
            assert.equal(await page.text("#result"), `${report} · ERRORLEVEL ${errorlevel}`,
                "the line under the screen");
        } finally {
            await page.close();
        }
    });

    await t.test("at a desktop's size, no line under the screen", async () => {
        const page = await opened.open(address);
        try {
            assert.equal(await page.evaluate(() => window.innerWidth >= 1024), true, "a desktop's window");
            assert.equal((await placeOf(page, "#result")).shown, false, "the line under the screen is shown");
        } finally {
            await page.close();
        }
    });

    assert.deepEqual(opened.offsite, [], "the page asked another host than 127.0.0.1");
    assert.deepEqual(errors, [], "the page recorded errors");
});
