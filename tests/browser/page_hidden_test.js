// A hidden page pauses its PC and resumes it when shown: VRES 350 typed
// while the page is hidden (as the browser reports it: visibilityState and
// the event visibilitychange, set here by the test) does not run until the
// page is shown again, and then runs, its keys kept.
//
//   node page_hidden_test.js VRES.COM
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const browser = require("./browser.js");

const [program] = process.argv.slice(2);

// What the browser does as the page is hidden or shown.
function showPage(page, state) {
    return page.evaluate((state) => {
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => state });
        document.dispatchEvent(new Event("visibilitychange"));
    }, state);
}

test("a hidden page pauses its PC, and the keys typed meanwhile run when it is shown", async (t) => {
    const site = browser.makeSite(browser.workFolder("hidden"), program);
    const { server, address } = await browser.serveFolder(site);
    t.after(() => server.close());
    const chromium = await browser.launchBrowser();
    t.after(() => chromium.close());

    for (const build of ["jspi", "asyncify"]) {
        await t.test(`build=${build}`, async () => {
            const { page, errors } = await browser.openPage(chromium);
            try {
                await page.goto(`${address}?build=${build}`);
                assert.equal(await browser.waitForBoot(page), "ready", await page.textContent("#message"));
                await showPage(page, "hidden");
                assert.equal(await page.getAttribute("body", "data-paused"), "true");
                await page.click("#screen");
                await page.keyboard.type("VRES 350", { delay: 25 });
                await page.keyboard.press("Enter");
                // A running PC answers within a second; a paused one does not.
                await new Promise((resolve) => setTimeout(resolve, 2000));
                assert.equal(await page.getAttribute("#report", "data-count"), "0", "the hidden page's PC ran");

                await showPage(page, "visible");
                assert.equal(await page.getAttribute("body", "data-paused"), "false");
                await page.waitForFunction(() => document.getElementById("report").dataset.count === "1", null,
                    { timeout: browser.stepLimitMs });
                assert.equal((await page.textContent("#report")).trim(), browser.reportLine(350));
                assert.deepEqual(errors, []);
            } finally {
                await page.context().close();
            }
        });
    }
});
