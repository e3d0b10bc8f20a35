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
    const served = await browser.servedInChromium(t, "hidden", program);

    await browser.inEachBuild(t, served, ["jspi", "asyncify"], async (page) => {
        await showPage(page, "hidden");
        assert.equal(await page.attribute("body", "data-paused"), "true");
        await page.click("#screen");
        await page.type("VRES 350");
        await page.press("Enter");
        // A running PC answers within a second; a paused one does not.
        await new Promise((resolve) => setTimeout(resolve, 2000));
        assert.equal(await page.attribute("#report", "data-count"), "0", "the hidden page's PC ran");

        await showPage(page, "visible");
        assert.equal(await page.attribute("body", "data-paused"), "false");
        await page.waitFor(() => document.getElementById("report").dataset.count === "1", null,
            "the report of VRES 350 once shown");
        assert.equal(await page.text("#report"), browser.reportLine(350));
    });
});
