// What the browser tests share: the page made from the build's VRES.COM and
// served on 127.0.0.1, Debian's chromium driven by playwright-core (both
// installed by tools/setup browser), every request to another host refused
// and recorded, the console's errors recorded, and the expected reports read
// from the emulated-PC tests' data (tests/emulated-pc/pc-table) and texts
// (tests/support/vres_output.h).
"use strict";
const assert = require("node:assert/strict");
const { execFileSync, spawn } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const sourceDir = path.resolve(__dirname, "..", "..");
const buildDir = path.resolve(process.env.VRES_BUILD_DIR || path.join(sourceDir, "build"));
const modules = path.join(buildDir, "node_modules");
const { serve } = require(path.join(sourceDir, "site", "serve.js"));

// Every wait of a test is bounded: an emulated PC that hangs fails the test.
const bootLimitMs = 90_000;
const stepLimitMs = 30_000;

function playwright() {
    try {
        return require(path.join(modules, "playwright-core"));
    } catch {
        assert.fail(`playwright-core is not installed in ${modules}: run tools/setup browser first`);
    }
}

// chromium's own binary: the wrapper on PATH (/usr/bin/chromium) is a shell
// script that some machines make print an error; the browser it starts is
// /usr/lib/chromium/chromium on Debian.
function chromiumPath() {
    const candidates = ["/usr/lib/chromium/chromium"];
    for (const dir of (process.env.PATH || "").split(":")) {
        if (dir) candidates.push(path.join(dir, "chromium"));
    }
    const found = candidates.find((file) => {
        try {
            fs.accessSync(file, fs.constants.X_OK);
            return true;
        } catch {
            return false;
        }
    });
    if (!found) assert.fail("no chromium here: run tools/setup browser first");
    return found;
}

// A folder of the test's own in the test's build folder (the working
// directory ctest gives it), made anew.
function workFolder(name) {
    const dir = path.join(process.cwd(), name);
    fs.rmSync(dir, { recursive: true, force: true });
    fs.mkdirSync(dir, { recursive: true });
    return dir;
}

// The page, made by tools/make-site from the DOS program given.
function makeSite(dir, program) {
    const site = path.join(dir, "site");
    execFileSync(path.join(sourceDir, "tools", "make-site"),
        ["--out", site, "--program", program, "--emulators", path.join(modules, "emulators", "dist")],
        { stdio: ["ignore", "inherit", "inherit"] });
    return site;
}

// Chromium makes a socket in its TMPDIR, and a socket's path holds 107
// bytes at the most: the browser gets a short folder of its own under /tmp,
// whatever TMPDIR is, removed when this process ends.
let browserTemporary = null;
function browserTemporaryFolder() {
    if (browserTemporary === null) {
        browserTemporary = fs.mkdtempSync("/tmp/vres-browser-");
        process.on("exit", () => fs.rmSync(browserTemporary, { recursive: true, force: true }));
    }
    return browserTemporary;
}

// Starts chromium headless, without any of its own network traffic. Its
// WebAssembly runs as its first compiler makes it (--liftoff-only), as
// tools/dosbox-x-batch.js runs DOSBox-X under node: the optimising compiler
// would make DOSBox-X's 8 MB again on other threads as each test boots it,
// which the short runs of a test never win back.
async function launchBrowser() {
    const { chromium } = playwright();
    return chromium.launch({
        executablePath: chromiumPath(),
        env: { ...process.env, TMPDIR: browserTemporaryFolder() },
        headless: true,
        timeout: stepLimitMs,
        args: [
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-default-apps",
            "--disable-domain-reliability",
            "--disable-sync",
            "--no-first-run",
            "--js-flags=--liftoff-only",
            "--no-pings",
            // Where a request slipped past the refusal below, it would go to
            // a proxy that is not there, never off the machine.
            "--proxy-server=http://127.0.0.1:9",
            "--proxy-bypass-list=127.0.0.1",
        ],
    });
}

// A page of a fresh browser context, where every request to a host other
// than 127.0.0.1 (from the page, its scripts or its workers) is refused and
// recorded in offsite, and the console's errors and the page's uncaught
// exceptions in errors. With files, the page may also read local files
// (file: addresses), which reach no host either.
async function openPage(browser, { files = false } = {}) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, serviceWorkers: "block" });
    const offsite = [];
    const errors = [];
    const refuse = (url) => {
        let host = "";
        try {
            host = new URL(url).hostname;
        } catch {
            // not a URL of a host at all
        }
        if (files && url.startsWith("file:///")) return false;
        return host !== "127.0.0.1" && !url.startsWith("data:") && !url.startsWith("blob:");
    };
    context.on("request", (request) => {
        if (refuse(request.url())) offsite.push(request.url());
    });
    await context.route("**/*", (route) => {
        if (refuse(route.request().url())) {
            offsite.push(route.request().url());
            return route.abort("blockedbyclient");
        }
        return route.continue();
    });
    await context.routeWebSocket(/.*/, (socket) => {
        offsite.push(socket.url());
        socket.close();
    });
    const page = await context.newPage();
    page.setDefaultTimeout(stepLimitMs);
    page.on("console", (message) => {
        if (message.type() === "error") errors.push(`console: ${message.text()}`);
    });
    page.on("pageerror", (error) => errors.push(`uncaught: ${error.message} ${error.stack}`));
    return { page, offsite, errors };
}

// Starts tools/try --no-open in a process group of its own, its standard
// error as given, ended (SIGINT to its group, as Ctrl-C sends it) when this
// process exits; the address it prints first.
async function startTry(stderr = "ignore") {
    const server = spawn(path.join(sourceDir, "tools", "try"), ["--no-open"],
        { detached: true, stdio: ["ignore", "pipe", stderr] });
    const stop = () => {
        try {
            process.kill(-server.pid, "SIGINT");
        } catch {
            // ended already
        }
    };
    process.on("exit", stop);
    const address = await new Promise((resolve, reject) => {
        let text = "";
        server.stdout.on("data", (data) => {
            text += data;
            if (text.includes("\n")) resolve(text.split("\n")[0]);
        });
        server.on("exit", () => reject(new Error("tools/try ended before it served the page")));
        setTimeout(() => reject(new Error("tools/try printed no address within 5 minutes")), 300_000).unref();
    });
    return { address };
}

// Waits for the page's PC to be up or to have failed, within the boot's
// limit (polled every POLLING ms where given); the state it came to.
async function waitForBoot(page, polling = undefined) {
    await page.waitForFunction(() => document.body.dataset.state !== "starting", null,
        polling === undefined ? { timeout: bootLimitMs } : { timeout: bootLimitMs, polling });
    return page.getAttribute("body", "data-state");
}

// Serves a folder on a free port of 127.0.0.1; its address.
async function serveFolder(dir) {
    const server = await serve(dir, 0);
    return { server, address: `http://127.0.0.1:${server.address().port}/` };
}

// The rows of tests/emulated-pc/pc-table: EMULATOR MACHINE DISPLAYS (later
// columns, if any, are not ours).
function pcTable() {
    const text = fs.readFileSync(path.join(sourceDir, "tests", "emulated-pc", "pc-table"), "utf8");
    return text.split("\n")
        .map((line) => line.replace(/#.*/, "").trim())
        .filter((line) => line !== "")
        .map((line) => {
            const [emulator, machine, displays] = line.split(/\s+/);
            return { emulator, machine, displays };
        });
}

// The DOSBox-X rows: the PCs of the page.
function pagePcs() {
    return pcTable().filter((row) => row.emulator === "dosbox-x");
}

// VRES's report line for a count, as tests/support/vres_output.h has it.
function reportLine(count) {
    const header = fs.readFileSync(path.join(sourceDir, "tests", "support", "vres_output.h"), "utf8");
    const text = /"(Current vertical resolution \(scan lines\) is )"/.exec(header);
    assert.ok(text, "tests/support/vres_output.h holds no report text");
    return text[1] + count;
}

// The count that a VGA displays at power-on, before any selection.
const powerOnCount = 400;

// VRES, VRES 200, VRES 350 and VRES 400 in that order on one freshly booted
// PC of the table: what each reports and returns. A PC whose adapter
// displays one count reports it for every run, and a request for another
// returns 3; one that displays the count selected reports each count asked
// for, and the plain VRES the count of the moment.
function expectedRuns(displays) {
    const runs = [];
    let current = powerOnCount;
    for (const asked of [null, 200, 350, 400]) {
        const command = asked === null ? "VRES" : `VRES ${asked}`;
        if (displays === "selected") {
            if (asked !== null) current = asked;
            runs.push({ command, count: current, errorlevel: 0 });
        } else {
            const count = Number(displays);
            assert.ok(Number.isInteger(count), `pc-table: '${displays}' is neither 'selected' nor a count`);
            runs.push({ command, count, errorlevel: asked === null || asked === count ? 0 : 3 });
        }
    }
    return runs;
}

// The height of the frame that DOSBox-X draws for a text mode of a count:
// the count, and twice 200, where every line of a 200-line mode is drawn
// twice (the VGA's double scan, and DOSBox-X's own doubling on the CGA, the
// Tandy and the PCjr). The width is the adapter's: 640 or 720.
function frameHeight(count) {
    return count === 200 ? 400 : count;
}

module.exports = {
    sourceDir, buildDir, bootLimitMs, stepLimitMs, workFolder, makeSite, launchBrowser, openPage,
    serveFolder, startTry, waitForBoot, pagePcs, reportLine, expectedRuns, frameHeight,
};
