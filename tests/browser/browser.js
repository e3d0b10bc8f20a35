// What the browser tests share beside the page's own helpers (web/page.js,
// which they re-export): a folder of a test's own, the page made from the
// build's VRES.COM, tools/try started, and the expected reports, from the
// emulated-PC tests' data (tests/emulated-pc/pc-table) and from
// vres_output.h through the expected-runs program.
"use strict";
const assert = require("node:assert/strict");
const { execFileSync, spawn } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const sourceDir = path.resolve(__dirname, "..", "..");
const pageHelpers = require(path.join(sourceDir, "web", "page.js"));
const { startTry } = require(path.join(sourceDir, "tools", "lib", "try-process.js"));
const { engines, serveFolder } = pageHelpers;
const { buildDir } = engines;
const modules = path.join(buildDir, "node_modules");
const stepLimitMs = engines.stepLimitMs;

// A folder of the test's own in the test's build folder (the working
// directory ctest gives it), made anew.
function workFolder(name) {
    const dir = path.join(process.cwd(), name);
    fs.rmSync(dir, { recursive: true, force: true });
    fs.mkdirSync(dir, { recursive: true });
    return dir;
}

// The page in DIR/site, made by tools/make-site from the DOS program given:
// a copy of the page that the tests share (VRES_BROWSER_SHARED's site/,
// which shared_fixture.js makes once), where that is of the same program.
function makeSite(dir, program) {
    const site = path.join(dir, "site");
    const shared = process.env.VRES_BROWSER_SHARED && path.join(process.env.VRES_BROWSER_SHARED, "site");
    if (shared && fs.existsSync(path.join(shared, "VRES.COM")) &&
        fs.readFileSync(path.join(shared, "VRES.COM")).equals(fs.readFileSync(program))) {
        fs.cpSync(shared, site, { recursive: true });
        return site;
    }
    execFileSync(path.join(sourceDir, "tools", "make-site"),
        ["--out", site, "--program", program, "--emulators", path.join(modules, "emulators", "dist")],
        { stdio: ["ignore", "inherit", "inherit"] });
    return site;
}

// The page made from PROGRAM in a work folder NAME, served, and chromium
// started for it, both ended when the test T is: { address, errors, chromium }.
async function servedInChromium(t, name, program) {
    const site = makeSite(workFolder(name), program);
    const { server, address, errors } = await serveFolder(site);
    t.after(() => server.close());
    const chromium = await engines.launch("chromium");
    t.after(() => chromium.close());
    return { address, errors, chromium };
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

// A subtest of T for each build given, each on a page of CHROMIUM that
// boots the PC at ADDRESS afresh with that build: FN(page) once it is at the
// prompt; the page's errors and requests to other hosts (ERRORS, chromium's
// offsite) fail it after.
async function inEachBuild(t, { address, errors, chromium }, builds, fn) {
    for (const build of builds) {
        await t.test(`build=${build}`, async () => {
            const page = await chromium.open();
            try {
                await page.goto(`${address}?build=${build}`);
                assert.equal(await pageHelpers.waitForBoot(page), "ready", await page.text("#message"));
                await fn(page);
                assert.deepEqual(errors, []);
                assert.deepEqual(chromium.offsite, []);
            } finally {
                await page.close();
            }
        });
    }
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

// What vres_output.h says, as the expected-runs program prints it (built in
// the default preset; ctest names it in VRES_EXPECTED_RUNS).
let expected = null;
function expectations() {
    if (expected === null) {
        const program = process.env.VRES_EXPECTED_RUNS ||
            path.join(buildDir, "default", "tests", "browser", "expected-runs");
        try {
            expected = JSON.parse(execFileSync(program, { encoding: "utf8" }));
        } catch (error) {
            assert.fail(`the expected runs could not be read from ${program} ` +
                `(built in the default preset: tools/test builds it): ${error.message}`);
        }
    }
    return expected;
}

// VRES's report line for a count.
function reportLine(count) {
    return expectations().report + count;
}

// VRES, VRES 200, VRES 350 and VRES 400 in that order on one freshly booted
// PC of the table whose adapter displays DISPLAYS (pc-table's column): the
// command typed, the count reported and the ERRORLEVEL.
function expectedRuns(displays) {
    const { selected, fixed } = expectations();
    const runs = displays === "selected" ? selected : fixed[displays];
    assert.ok(runs, `pc-table: '${displays}' is neither 'selected' nor a count of ${Object.keys(fixed).join(", ")}`);
    return runs.map((run) => ({
        command: run.argument === "" ? "VRES" : `VRES ${run.argument}`,
        count: run.lines,
        errorlevel: run.status,
    }));
}

// The height of the frame that DOSBox-X draws for a text mode of a count:
// the count, and twice 200, where every line of a 200-line mode is drawn
// twice (the VGA's double scan, and DOSBox-X's own doubling on the CGA, the
// Tandy and the PCjr). The width is the adapter's: 640 or 720.
function frameHeight(count) {
    return count === 200 ? 400 : count;
}

module.exports = {
    ...pageHelpers, sourceDir, buildDir, stepLimitMs, workFolder, makeSite, servedInChromium, inEachBuild, pythonServer,
    startTry, pagePcs,
    reportLine, expectedRuns, frameHeight,
};
