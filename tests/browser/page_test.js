// The page of tools/try in one browser engine, as a person uses it, on the
// PCs of the page (the DOSBox-X rows of tests/emulated-pc/pc-table) that the
// engine's table below names, each booted once in a page of its own, on the
// emulator build named (the page's own choice otherwise, which the page must
// show it runs): the buttons VRES, VRES 200, VRES 350 and VRES 400 each give,
// in the page's text, the report line and the ERRORLEVEL that VRES gives on
// the same emulated PC in the emulated-PC tests, and the frame the page shows
// grows to the size of the count the adapter displays; then VRES 350 typed
// on the keyboard does what its button does. On the first PC the page is
// hidden (another tab in front, or its window minimised) and shown again,
// and a button answers after it; that PC boots first, alone. No request leaves 127.0.0.1, and the page
// records no error. Then the page's files (tools/lib/site-files,
// tools/lib/emulator-files) are held to what it asked for and links: none
// of those is missing, and where the engine runs every build of
// site/builds.js, none is there that the page neither loads nor links. First, that the guard holds in this engine: a page that
// asks other hosts (from itself and from a worker, over http and https) is
// refused, every request recorded, and its errors are recorded.
//
//   node page_test.js ENGINE VRES.COM [MACHINE[:BUILD]...]
//     (ENGINE: chromium, firefox or webkit; the engine's table by default)
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { test } = require("node:test");
const browser = require("./browser.js");

const [engine, program, ...asked] = process.argv.slice(2);
// The builds that the engine runs, in the page's order of choice.
let runs = null;

// The PCs booted in each engine, MACHINE or MACHINE:BUILD. Chromium boots
// every PC of the page, and the VGA on both builds; each engine boots every
// build it runs, and one PC other than the VGA. Two at a time where the
// engine's driver opens two pages at once.
const every = browser.pagePcs().map((row) => row.machine);
const table = {
    chromium: { pcs: [...every, "svga_s3:asyncify"], concurrency: 2 },
    firefox: { pcs: ["svga_s3", "cga:asyncify"], concurrency: 2 },
    webkit: { pcs: ["svga_s3", "ega"], concurrency: 1 },
};

// Waits for the frame size that the page shows to have the height of a
// count (the emulator draws the new size some time after the text appears);
// the size then.
async function frameFor(page, count) {
    const height = browser.frameHeight(count);
    try {
        await page.waitFor((height) => {
            const size = /^(\d+)×(\d+)$/.exec(document.getElementById("frame").textContent.trim());
            return size !== null && Number(size[2]) === height;
        }, height, "the frame's size");
    } catch {
        // The assertion below names the size shown.
    }
    return page.text("#frame");
}

function expectFrame(frame, count, what) {
    const size = /^(640|720)×(\d+)$/.exec(frame);
    assert.ok(size, `${what}: the page shows the frame '${frame}', not 640 or 720 pixels wide`);
    assert.equal(Number(size[2]), browser.frameHeight(count), `${what}: the frame is ${frame}, for ${count} lines`);
}

// Checks a report shown against the run expected.
async function expectRun(page, run, before, what) {
    const shown = await browser.nextReport(page, before, what);
    assert.deepEqual(shown, { report: browser.reportLine(run.count), errorlevel: String(run.errorlevel) }, what);
    expectFrame(await frameFor(page, run.count), run.count, what);
}

// The PC of a case, booted in a page of its own: each button, then VRES 350
// typed; hidden and shown again, then VRES, where asked.
async function buttonsAndTyping(opened, address, { machine, build, hide }) {
    const expected = browser.expectedRuns(browser.pagePcs().find((pc) => pc.machine === machine).displays);
    const page = await opened.open(`${address}?pc=${machine}${build ? `&build=${build}` : ""}`);
    try {
        assert.equal(await page.evaluate(() => document.getElementById("pc").value), machine,
            "the page did not take the PC from its address");
        const state = await browser.waitForBoot(page);
        assert.equal(state, "ready", `the PC did not start: ${await page.text("#message")}`);
        assert.equal(await page.attribute("body", "data-restarts"), "0",
            `the page started its PC again: ${await page.text("#status")}`);
        assert.equal(await page.attribute("body", "data-build"), build || runs[0],
            "the page does not run the build asked for, or its own choice for this engine");

        for (const run of expected) {
            const before = await browser.reportsSoFar(page);
            await page.click(`button[data-command="${run.command}"]`);
            await expectRun(page, run, before, `${run.command} on ${machine}`);
        }

        // The keyboard, as a person types: a click on the screen, then keys.
        const typed = expected.find((run) => run.command === "VRES 350");
        await page.click("#screen");
        const before = await browser.reportsSoFar(page);
        await page.type("VRES 350");
        await page.press("Enter");
        await expectRun(page, typed, before, `VRES 350 typed on ${machine}`);

        if (hide) {
            links = await page.evaluate(() => [...document.querySelectorAll("a[href]")]
                .map((link) => new URL(link.href)).filter((url) => url.origin === location.origin)
                .map((url) => url.pathname));
            await page.hide();
            await page.waitFor(() => document.visibilityState === "hidden", null, "the page hidden");
            await page.show();
            await page.waitFor(() => document.visibilityState === "visible", null, "the page shown again");
            const again = expected.find((run) => run.command === "VRES");
            const shownBefore = await browser.reportsSoFar(page);
            await page.click(`button[data-command="${again.command}"]`);
            await expectRun(page, { ...again, count: typed.count, errorlevel: 0 }, shownBefore,
                `VRES on ${machine} hidden and shown again`);
        }
    } finally {
        await page.close();
    }
}

// The links of the page shown (its pathnames), which a person may follow.
let links = [];

// The files of the page made in SITE against what the page asked for as it
// ran (REQUESTS, as serveFolder records them) and what it links: each file
// it asked for or links is there, and, where EVERY build of the page has
// run, each file there was asked for or is linked.
function expectFilesNeeded(site, requests, every) {
    const made = fs.readdirSync(site, { recursive: true })
        .filter((file) => fs.statSync(path.join(site, file)).isFile()).sort();
    const asFile = (pathname) => (pathname === "/" ? "index.html" : decodeURIComponent(pathname.slice(1)));
    const needed = new Set([...requests.map((request) => asFile(request.path)), ...links.map(asFile)]);
    assert.deepEqual([...needed].filter((file) => !made.includes(file)).sort(), [],
        "the page asked for or links files that tools/make-site did not make (tools/lib/site-files, tools/lib/emulator-files)");
    if (every) {
        assert.deepEqual(made.filter((file) => !needed.has(file)), [],
            "files of the page that it neither loads in any build nor links (tools/lib/site-files, tools/lib/emulator-files)");
    }
}

// A page that asks other hosts: an image, a fetch, and a worker's fetches
// over http and https; and that logs an error and throws one.
function writeOffsitePage(dir) {
    fs.writeFileSync(path.join(dir, "index.html"), "<!DOCTYPE html>\n<html><head><title>offsite</title></head><body>\n" +
        "<img src=\"http://offsite-image.test/a.png\" alt=\"\">\n<script src=\"page.js\"></script>\n</body></html>\n");
    fs.writeFileSync(path.join(dir, "page.js"), [
        "fetch('http://offsite-fetch.test/x').catch(() => {});",
        "new Worker('worker.js');",
        "console.error('an error of the page');",
        "setTimeout(() => { throw new Error('thrown by the page'); }, 0);",
    ].join("\n"));
    fs.writeFileSync(path.join(dir, "worker.js"), [
        "fetch('http://offsite-worker.test/y').catch(() => {});",
        "fetch('https://offsite-tls.test/z').catch(() => {});",
    ].join("\n"));
}

test(`the page in ${engine}: each button, then VRES 350 typed, on the PCs of its table`, async (t) => {
    assert.ok(table[engine], `no engine '${engine}': ${Object.keys(table).join(", ")}`);
    const opened = await browser.engines.launch(engine);
    t.after(() => opened.close());

    // The builds that the engine runs, as builds.js's own tests say in it.
    const probe = await opened.open();
    runs = await browser.buildsIn(probe);
    await probe.close();
    const cases = (asked.length > 0 ? asked : table[engine].pcs).map((name, index) => {
        const [machine, build = null] = name.split(":");
        assert.ok(every.includes(machine), `no dosbox-x row for ${machine} in tests/emulated-pc/pc-table`);
        assert.ok(build === null || runs.includes(build), `${engine} does not run the build ${build}`);
        return { machine, build, hide: index === 0 };
    });
    if (asked.length === 0) {
        const covered = new Set(cases.map((c) => c.build || runs[0]));
        assert.deepEqual([...covered].sort(), [...runs].sort(),
            `the table of ${engine} boots not every build that the engine runs`);
    }

    await t.test("every request to another host is refused and recorded, and the page's errors recorded", async () => {
        const dir = browser.workFolder(`offsite-${engine}`);
        writeOffsitePage(dir);
        // Each host once at least, and no other: an https request's host
        // where the engine's record shows it (WebKitGTK's proxy cannot).
        const hosts = () => new Set(opened.offsite.map((asked) => {
            const url = /^(https?):\/\/([a-z0-9.-]+)[:/]/.exec(asked);
            return url ? `${url[1]}://${url[2]}` : asked.replace(/\/.*/, "//");
        }));
        const plain = ["http://offsite-fetch.test", "http://offsite-image.test", "http://offsite-worker.test"];
        const { server, address, errors } = await browser.serveFolder(dir);
        try {
            const page = await opened.open(address);
            // Until every request and both errors are recorded (in chromium,
            // a worker's request that the proxy refused may never settle in
            // the worker: the driver holds its retry), within the limit.
            const end = Date.now() + browser.stepLimitMs;
            while (Date.now() < end && !(plain.every((host) => hosts().has(host)) && hosts().size >= 4 &&
                   errors.length >= 3)) {
                await new Promise((resolve) => setTimeout(resolve, 50));
            }
            await page.close();
        } finally {
            server.close();
        }
        const tls = hosts().has("https://offsite-tls.test") ? "https://offsite-tls.test" : "https://";
        assert.deepEqual([...hosts()].sort(), [...plain, tls].sort(), opened.offsite.join("\n"));
        assert.ok(errors.some((error) => error.includes("console: an error of the page")), errors.join("\n"));
        assert.ok(errors.some((error) => error.includes("uncaught:") && error.includes("thrown by the page")),
            errors.join("\n"));
        opened.offsite.length = 0;
    });

    const site = browser.makeSite(browser.workFolder(`page-${engine}`), program);
    const { server, address, errors, requests } = await browser.serveFolder(site);
    t.after(() => server.close());
    // The PC that is hidden and shown first, alone: the others after it,
    // as many at a time as the engine's table says.
    const named = (c) => `machine=${c.machine} build=${c.build || "the page's"}`;
    await t.test(named(cases[0]), () => buttonsAndTyping(opened, address, cases[0]));
    await t.test("the other PCs", { concurrency: table[engine].concurrency }, async (pcs) => {
        await Promise.all(cases.slice(1).map((c) => pcs.test(named(c), () => buttonsAndTyping(opened, address, c))));
    });
    await t.test("the page's files are those it loads and links, no more and no fewer", () =>
        expectFilesNeeded(site, requests, asked.length === 0 && runs.length === browser.builds.length));
    assert.deepEqual(opened.offsite, [], "the page asked another host than 127.0.0.1");
    assert.deepEqual(errors, [], "the page recorded errors");
});
