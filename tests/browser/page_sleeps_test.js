// The asyncify build's sleeps (site/asyncify-sleeps.js), at the stage where
// they fail: the page with ?build=asyncify&sleep=every takes every sleep it
// may, so that a sleep falls inside the console device as the shell clears
// the screen, inside DOS as it closes a program's output file and inside MODE
// as it sets the lines. With the guard and the set of functions that
// tools/make-site read from the build (asyncify-rewindable.json), the PC
// boots, and VRES 350, VRES 350 > OUT.TXT with TYPE OUT.TXT after it, and a
// VRES after MODE CON LINES=50 answer; with a set that holds every function,
// so that the guard takes every sleep, the same boot fails as WebKit's failed
// boots did, and so does the boot that the page starts again.
//
//   node page_sleeps_test.js VRES.COM
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { test } = require("node:test");
const browser = require("./browser.js");

const [program] = process.argv.slice(2);

// The page of the folder SITE with every sleep taken: the state its PC
// comes to, and the reports of VRES 350, of TYPE OUT.TXT after VRES 350 >
// OUT.TXT and of a VRES after MODE CON LINES=50 where it boots.
async function everySleep(chromium, site) {
    const { server, address, errors } = await browser.serveFolder(site);
    const page = await chromium.open();
    try {
        await page.goto(`${address}?build=asyncify&sleep=every`);
        // A failed boot starts the PC again once, in the page loaded anew.
        await page.waitFor(() => document.body.dataset.state === "ready"
            || document.body.dataset.state === "failed" && document.body.dataset.restarts === "1",
        null, "the PC ready, or failed again once started again", browser.bootLimitMs * 2);
        const state = await page.attribute("body", "data-state");
        if (state !== "ready") {
            return { state, restarts: await page.attribute("body", "data-restarts"),
                message: await page.text("#message"), errors };
        }
        const reports = [];
        for (const typed of ["VRES 350", "VRES 350 > OUT.TXT", "TYPE OUT.TXT", "MODE CON LINES=50", "VRES"]) {
            const before = await browser.reportsSoFar(page);
            await page.click("#screen");
            await page.type(typed);
            await page.press("Enter");
            if (typed.includes(">") || typed.startsWith("MODE")) continue;
            await page.waitFor((count) => Number(document.getElementById("report").dataset.count) > count
                || document.body.dataset.state !== "ready", before, `the report of ${typed}`);
            reports.push(await page.text("#report"));
        }
        return { state: await page.attribute("body", "data-state"), reports, errors };
    } finally {
        await page.close();
        server.close();
    }
}

test("every sleep taken: the guarded asyncify build boots and answers, unguarded it fails", async (t) => {
    const work = browser.workFolder("sleeps");
    const site = browser.makeSite(path.join(work, "guarded"), program);
    const unguarded = path.join(work, "unguarded");
    fs.cpSync(site, unguarded, { recursive: true });
    const set = path.join(unguarded, "asyncify-rewindable.json");
    const { functions } = JSON.parse(fs.readFileSync(set, "utf8"));
    assert.ok(functions.length > 0, "the page's set of functions that can sleep is empty");
    fs.writeFileSync(set, JSON.stringify({ functions: Array.from({ length: 20_000 }, (_, index) => index) }));

    const chromium = await browser.engines.launch("chromium");
    t.after(() => chromium.close());

    const guarded = await everySleep(chromium, site);
    assert.deepEqual(guarded, {
        state: "ready", reports: [browser.reportLine(350), browser.reportLine(350), browser.reportLine(400)], errors: [],
    }, "the guarded page");

    // With a guard that takes every sleep, the boot fails (the page starts its PC again only
    // after a fault of the running emulator), and the PC started again fails
    // too: of the same fault, or, on a loaded machine, stuck short of the
    // prompt until the page's limit.
    const failed = await everySleep(chromium, unguarded);
    assert.equal(failed.state, "failed", "the page whose guard takes every sleep booted: the stage was not reached");
    assert.equal(failed.restarts, "1", "the page whose guard takes every sleep");
    assert.match(failed.message, /unreachable|null function|did not reach the DOS prompt/,
        "the page whose guard takes every sleep");
});
