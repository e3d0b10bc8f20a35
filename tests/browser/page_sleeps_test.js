// The asyncify build's sleeps (site/asyncify-sleeps.js), at the stage where
// they fail: the page with ?build=asyncify&sleep=every takes every sleep it
// may, so that a sleep falls inside the console device as the shell clears
// the screen and inside MODE as it sets the lines. With the guard, the PC
// boots, VRES 350 answers, MODE CON LINES=43 and a VRES after it answer; with
// the guard's table of functions emptied, the same boot fails as WebKit's
// failed boots did, and so does the boot that the page starts again. The
// functions of that table are the ones the emulators package's symbols name
// at those indices.
//
//   node page_sleeps_test.js VRES.COM
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { test } = require("node:test");
const browser = require("./browser.js");

const [program] = process.argv.slice(2);
const { unrewindable } = require(path.join(browser.sourceDir, "site", "asyncify-sleeps.js"));

test("the guard's functions are the ones wdosbox-x.wasm has at those indices", () => {
    const symbols = fs.readFileSync(
        path.join(browser.buildDir, "node_modules", "emulators", "dist", "wdosbox-x.js.symbols"), "utf8");
    const names = new Map(symbols.split("\n").map((line) => {
        const colon = line.indexOf(":");
        return [line.slice(0, colon), line.slice(colon + 1)];
    }));
    assert.ok(Object.keys(unrewindable).length > 0);
    for (const [index, name] of Object.entries(unrewindable)) {
        assert.equal(names.get(index), name, `wdosbox-x.wasm's function ${index}`);
    }
});

// The page of the folder SITE with every sleep taken: the state its PC
// comes to, and the reports of VRES 350 and of a VRES after MODE CON
// LINES=43 where it boots.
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
        for (const typed of ["VRES 350", "MODE CON LINES=43", "VRES"]) {
            const before = await browser.reportsSoFar(page);
            await page.click("#screen");
            await page.type(typed);
            await page.press("Enter");
            if (typed.startsWith("MODE")) continue;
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
    const guard = path.join(unguarded, "asyncify-sleeps.js");
    const text = fs.readFileSync(guard, "utf8");
    const emptied = text.replace(/(const unrewindable = \{)[^}]*\}/, "$1}");
    assert.notEqual(emptied, text, "asyncify-sleeps.js has no table unrewindable to empty");
    fs.writeFileSync(guard, emptied);

    const chromium = await browser.engines.launch("chromium");
    t.after(() => chromium.close());

    const guarded = await everySleep(chromium, site);
    assert.deepEqual(guarded, {
        state: "ready", reports: [browser.reportLine(350), browser.reportLine(350)], errors: [],
    }, "the guarded page");

    // Without the guard, the boot fails (the page starts its PC again only
    // after a fault of the running emulator), and the PC started again fails
    // too: of the same fault, or, on a loaded machine, stuck short of the
    // prompt until the page's limit.
    const failed = await everySleep(chromium, unguarded);
    assert.equal(failed.state, "failed", "the page without the guard's table booted: the stage was not reached");
    assert.equal(failed.restarts, "1", "the page without the guard's table");
    assert.match(failed.message, /unreachable|null function|did not reach the DOS prompt/,
        "the page without the guard's table");
});
