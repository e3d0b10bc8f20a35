// The page where its emulated PC cannot start shows a clear message, never a
// blank page: its bundle missing, the page opened as a file (then served as
// the message says, by python3's web server), a browser without WebAssembly. And it
// offers the PCs of the emulated-PC tests: the DOSBox-X rows of
// tests/emulated-pc/pc-table, no more and no fewer. No request leaves
// 127.0.0.1.
//
//   node page_failure_test.js VRES.COM
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");
const { spawn } = require("node:child_process");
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

// python3 -m http.server in FOLDER, on a free port of 127.0.0.1, ended
// when the test is; its address.
async function pythonServer(folder) {
    const server = spawn("python3", ["-u", "-m", "http.server", "--bind", "127.0.0.1", "0"],
        { cwd: folder, stdio: ["ignore", "pipe", "ignore"] });
    const stop = () => server.kill();
    process.on("exit", stop);
    const port = await new Promise((resolve, reject) => {
        let text = "";
        server.stdout.on("data", (data) => {
            text += data;
            const found = / port (\d+) /.exec(text);
            if (found) resolve(found[1]);
        });
        server.on("error", (error) => reject(new Error(`python3 -m http.server did not start: ${error.message}`)));
        server.on("exit", (status) => reject(new Error(`python3 -m http.server ended (${status}): ${text}`)));
        setTimeout(() => reject(new Error("python3 -m http.server named no port within 30 s")), 30_000).unref();
    });
    return { address: `http://127.0.0.1:${port}/`, stop };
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

    // A release's user has the page's folder and no tools/try: the message
    // names a server that they have, and that server runs the page.
    await t.test("the page opened as a file, then served as its message says", async () => {
        const loaded = await load(chromium, pathToFileURL(path.join(site, "index.html")).href, null,
            { files: true });
        assert.equal(loaded.state, "failed");
        assert.equal(loaded.message, "This page runs its emulated PC only when a web server serves it: " +
            "opened as a file, it cannot load the PC's disk, vres.jsdos. Any static web server will do: " +
            "for example, run python3 -m http.server in the page's folder and open http://localhost:8000/ " +
            "(in a clone of VRES, tools/try serves it and opens it).");
        assert.deepEqual(loaded.errors, []);
        assert.deepEqual(loaded.offsite, []);

        const { address, stop } = await pythonServer(site);
        t.after(stop);
        const served = await load(chromium, address);
        assert.equal(served.state, "ready", served.message);
        assert.deepEqual(served.errors, []);
        assert.deepEqual(served.offsite, []);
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
