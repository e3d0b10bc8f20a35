// The page where its emulated PC cannot start shows a clear message, never a
// blank page, and records no error of its own: its bundle missing, the page
// opened as a file (then served as the message says, by python3's web
// server), a browser without WebAssembly. A fault of the running PC (an
// error that the emulator throws, as a test throws one here) starts it again
// once, and the status line says so; a second fault is shown. And it offers
// the PCs of the emulated-PC tests: the DOSBox-X rows of
// tests/emulated-pc/pc-table, no more and no fewer. No request leaves
// 127.0.0.1. In Chromium.
//
//   node page_failure_test.js VRES.COM
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { test } = require("node:test");
const { pathToFileURL } = require("node:url");
const browser = require("./browser.js");

const [program] = process.argv.slice(2);

// Opens an address and waits for the page to settle; its state and message.
async function load(chromium, address) {
    const page = await chromium.open(address);
    try {
        const state = await browser.waitForBoot(page);
        const message = await page.evaluate(() => {
            const element = document.getElementById("message");
            return element.hidden ? "" : element.textContent.trim();
        });
        return { state, message, buttonDisabled: await page.evaluate(
            () => document.querySelector("button[data-command='VRES 350']").disabled) };
    } finally {
        await page.close();
    }
}

test("the page's messages where the emulated PC cannot start, and the PCs it offers", async (t) => {
    const site = browser.makeSite(browser.workFolder("page-failures"), program);
    const chromium = await browser.engines.launch("chromium");
    t.after(() => chromium.close());

    await t.test("it offers the DOSBox-X PCs of pc-table", async () => {
        const { server, address } = await browser.serveFolder(site);
        t.after(() => server.close());
        // A build that the page does not have: its list, and no PC booted.
        const page = await chromium.open(`${address}?build=none`);
        const offered = await page.evaluate(() => [...document.querySelectorAll("#pc option")].map((o) => o.value));
        await page.close();
        assert.deepEqual([...offered].sort(), browser.pagePcs().map((pc) => pc.machine).sort());
        assert.equal(offered[0], "svga_s3", "the VGA is not the PC the page boots first");
    });

    await t.test("a fault of the running PC: started again once, then shown", async () => {
        // The page throws once its PC is ready, as the emulator would: the
        // first PC alone, not the one the page starts again (restarts=1).
        const faulty = await browser.serveFolder(site, { init: () => {
            if (new URLSearchParams(location.search).has("restarts")) return;
            const ready = setInterval(() => {
                if (document.body?.dataset.state !== "ready") return;
                clearInterval(ready);
                window.dispatchEvent(new ErrorEvent("error", { message: "RuntimeError: a test's fault" }));
            }, 20);
        } });
        try {
            // The PC started again runs, and its status says why.
            const page = await chromium.open(`${faulty.address}?pc=ega`);
            await page.waitFor(() => document.body.dataset.restarts === "1" && document.body.dataset.state === "ready",
                null, "the PC started again", browser.bootLimitMs * 2);
            assert.equal(await page.text("#status"),
                "Ready: the DOS prompt waits. (Started again after the emulated PC failed: RuntimeError: a test's fault.)");
            // A second fault is shown, and the PC is not started again.
            await page.evaluate(() => window.dispatchEvent(new ErrorEvent("error", { message: "RuntimeError: again" })));
            await page.waitFor(() => document.body.dataset.state === "failed", null, "the second fault shown");
            assert.equal(await page.text("#message"), "The emulated PC failed (RuntimeError: again).");
            assert.equal(await page.attribute("body", "data-restarts"), "1");
            const query = new URL(await page.evaluate(() => location.href)).searchParams;
            assert.deepEqual([query.get("pc"), query.get("restarts")], ["ega", "1"]);
            await page.close();
        } finally {
            faulty.server.close();
        }
        assert.deepEqual(chromium.offsite, []);
    });

    // A release's user has the page's folder and no tools/try: the message
    // names a server that they have, and that server runs the page.
    await t.test("the page opened as a file, then served as its message says", async () => {
        const loaded = await load(chromium, pathToFileURL(path.join(site, "index.html")).href);
        assert.equal(loaded.state, "failed");
        assert.equal(loaded.message, "This page runs its emulated PC only when a web server serves it: " +
            "opened as a file, it cannot load the PC's disk, vres.jsdos. Any static web server will do: " +
            "for example, run python3 -m http.server in the page's folder and open http://localhost:8000/ " +
            "(in a clone of VRES, tools/try serves it and opens it).");
        assert.deepEqual(chromium.offsite, []);

        const { address, stop } = await browser.pythonServer(site);
        t.after(stop);
        const served = await load(chromium, address);
        assert.equal(served.state, "ready", served.message);
        assert.deepEqual(chromium.offsite, []);
    });

    // Each case: a file of the page removed, or code run before the page's
    // own; the message expected.
    const cases = [
        { name: "a browser without WebAssembly", init: () => { delete globalThis.WebAssembly; },
          message: /^This browser cannot run the emulated PC: it has no WebAssembly\.$/ },
        { name: "a missing bundle", remove: "vres.jsdos",
          message: /^The emulated PC's disk, vres\.jsdos, could not be loaded \(HTTP 404\)\.$/ },
    ];
    for (const c of cases) {
        await t.test(c.name, async () => {
            if (c.remove) fs.rmSync(path.join(site, c.remove));
            const { server, address, errors } = await browser.serveFolder(site, { init: c.init });
            try {
                const loaded = await load(chromium, address);
                assert.equal(loaded.state, "failed");
                assert.match(loaded.message, c.message);
                assert.equal(loaded.buttonDisabled, true, "a button is enabled on a page whose PC did not start");
            } finally {
                server.close();
            }
            // The browser's own line for the file it did not get is the
            // browser's: the page itself throws and logs nothing.
            assert.deepEqual(errors, []);
            assert.deepEqual(chromium.offsite, []);
        });
    }
});
