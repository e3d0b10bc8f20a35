// The page where its emulated PC cannot start shows a clear message, never a
// blank page: its bundle missing, the page opened as a file, a browser
// without WebAssembly. A fault of the running PC (an error that the
// emulator throws, as a test throws one here) starts it again once, and the
// status line says so; a second fault is shown. And it
// offers the PCs of the emulated-PC tests: the DOSBox-X rows of
// tests/emulated-pc/pc-table, no more and no fewer. No request leaves
// 127.0.0.1.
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

// Loads the page and waits for it to settle; its state and message.
async function load(chromium, address, prepare, options) {
    const opened = await browser.openPage(chromium, options);
    if (prepare) await opened.page.addInitScript(prepare);
    await opened.page.goto(address);
    await browser.waitForBoot(opened.page);
    const message = opened.page.locator("#message");
    return {
        ...opened,
        state: await opened.page.getAttribute("body", "data-state"),
        message: (await message.isVisible()) ? (await message.textContent()).trim() : "",
    };
}

test("the page's messages where the emulated PC cannot start, and the PCs it offers", async (t) => {
    const site = browser.makeSite(browser.workFolder("page-failures"), program);
    const chromium = await browser.launchBrowser();
    t.after(() => chromium.close());

    await t.test("it offers the DOSBox-X PCs of pc-table", async () => {
        const { server, address } = await browser.serveFolder(site);
        t.after(() => server.close());
        const { page } = await browser.openPage(chromium);
        await page.goto(address);
        const offered = await page.$$eval("#pc option", (options) => options.map((option) => option.value));
        assert.deepEqual([...offered].sort(), browser.pagePcs().map((pc) => pc.machine).sort());
        assert.equal(offered[0], "svga_s3", "the VGA is not the PC the page boots first");
        await page.close();
    });

    await t.test("a fault of the running PC: started again once, then shown", async () => {
        const { server, address } = await browser.serveFolder(site);
        t.after(() => server.close());
        const { page, offsite } = await browser.openPage(chromium);
        // Each page throws once its PC is ready, as the emulator would.
        await page.addInitScript(() => {
            const ready = setInterval(() => {
                if (document.body?.dataset.state !== "ready") return;
                clearInterval(ready);
                window.dispatchEvent(new ErrorEvent("error", { message: "RuntimeError: a test's fault" }));
            }, 20);
        });
        await page.goto(`${address}?pc=ega`);
        await page.waitForFunction(() => document.body.dataset.restarts === "1"
            && document.body.dataset.state === "failed", null, { timeout: browser.bootLimitMs * 2 });
        assert.equal(await page.textContent("#message"), "The emulated PC failed (RuntimeError: a test's fault).");
        const query = new URL(page.url()).searchParams;
        assert.deepEqual([query.get("pc"), query.get("restarts")], ["ega", "1"]);
        assert.deepEqual(offsite, []);
        await page.context().close();

        // Without the second fault: the restarted PC runs, and its status says why.
        const again = await browser.openPage(chromium);
        await again.page.goto(`${address}?pc=ega`);
        const readyOnce = "Ready: the DOS prompt waits.";
        assert.equal(await browser.waitForBoot(again.page), "ready");
        assert.equal(await again.page.textContent("#status"), readyOnce);
        await again.page.evaluate(() => window.dispatchEvent(new ErrorEvent("error", { message: "RuntimeError: once" })));
        await again.page.waitForFunction(() => document.body.dataset.restarts === "1"
            && document.body.dataset.state === "ready", null, { timeout: browser.bootLimitMs });
        assert.equal(await again.page.textContent("#status"),
            "Ready: the DOS prompt waits. (Started again after the emulated PC failed: RuntimeError: once.)");
        await again.page.context().close();
    });

    await t.test("a missing bundle", async () => {
        fs.rmSync(path.join(site, "vres.jsdos"));
        const { server, address } = await browser.serveFolder(site);
        t.after(() => server.close());
        const loaded = await load(chromium, address);
        assert.equal(loaded.state, "failed");
        assert.equal(loaded.message,
            "The emulated PC's disk, vres.jsdos, could not be loaded (HTTP 404).");
        assert.equal(await loaded.page.isDisabled("button[data-command='VRES 350']"), true);
        // The one error: the browser's own line for the file it did not get.
        assert.equal(loaded.errors.length, 1, loaded.errors.join("\n"));
        assert.match(loaded.errors[0], /404/);
        assert.deepEqual(loaded.offsite, []);
    });

    await t.test("the page opened as a file, not served", async () => {
        const loaded = await load(chromium, pathToFileURL(path.join(site, "index.html")).href, null,
            { files: true });
        assert.equal(loaded.state, "failed");
        assert.match(loaded.message, /^This page runs its emulated PC only when a web server serves it/);
        assert.deepEqual(loaded.errors, []);
        assert.deepEqual(loaded.offsite, []);
    });

    await t.test("a browser without WebAssembly", async () => {
        const { server, address } = await browser.serveFolder(site);
        t.after(() => server.close());
        const loaded = await load(chromium, address, () => { delete globalThis.WebAssembly; });
        assert.equal(loaded.state, "failed");
        assert.equal(loaded.message, "This browser cannot run the emulated PC: it has no WebAssembly.");
        assert.deepEqual(loaded.errors, []);
        assert.deepEqual(loaded.offsite, []);
    });
});
