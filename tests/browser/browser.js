// What the browser tests and the benches share: the page made from the
// build's VRES.COM and served on 127.0.0.1 with a recorder of the page's own
// errors, the engines that open it (engines.js), the emulator builds that
// each engine runs, and the expected reports, from the emulated-PC tests'
// data (tests/emulated-pc/pc-table) and from vres_output.h through the
// expected-runs program.
"use strict";
const assert = require("node:assert/strict");
const { execFileSync, spawn } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const engines = require("./engines.js");

const sourceDir = path.resolve(__dirname, "..", "..");
const { buildDir } = engines;
const modules = path.join(buildDir, "node_modules");
const { serve } = require(path.join(sourceDir, "site", "serve.js"));

// Every wait of a test is bounded: an emulated PC that hangs fails the test.
const bootLimitMs = 90_000;
const stepLimitMs = engines.stepLimitMs;

// DOSBox-X's two builds in the emulators package, as the page's build=
// names them, that each engine runs, the page's own choice first (the one
// it boots where the address names none): jspi needs WebAssembly's promise
// integration (WebAssembly.Suspending), which WebKit does not have.
const builds = {
    chromium: ["jspi", "asyncify"],
    firefox: ["jspi", "asyncify"],
    webkit: ["asyncify"],
};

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

// The recorder that the tests' server puts first in the page: every error of
// the page's own (an uncaught exception, a rejection nobody handled,
// console.error, a resource the page could not load, what its
// Content-Security-Policy blocked) is sent to the server as it happens
// (synchronously: nothing is lost to a navigation), in every engine alike.
// Code given as init runs after it, before the page's own.
const recorderPath = "/.browser-test/recorder.js";
const recordPath = "/.browser-test/error";
function recorder(init) {
    return `"use strict";
(() => {
    const send = (text) => {
        try {
            const request = new XMLHttpRequest();
            request.open("POST", ${JSON.stringify(recordPath)}, false);
            request.send(location.pathname + location.search + ": " + text);
        } catch {
            // the server is gone: the test has ended
        }
    };
    const described = (value) => value && value.stack ? value.message + " " + value.stack : String(value);
    addEventListener("error", (event) => {
        if (event.target !== window && event.target && event.target.tagName) {
            send("could not load " + (event.target.src || event.target.href || event.target.tagName));
        } else {
            send("uncaught: " + (event.error ? described(event.error) : event.message));
        }
    }, true);
    addEventListener("unhandledrejection", (event) => send("unhandled rejection: " + described(event.reason)));
    addEventListener("securitypolicyviolation", (event) =>
        send("refused by the page's policy: " + event.blockedURI + " (" + event.violatedDirective + ")"));
    const error = console.error;
    console.error = (...values) => {
        send("console: " + values.map(described).join(" "));
        error.apply(console, values);
    };
})();
${init ? `(${init})();` : ""}
`;
}

// Serves a folder on a free port of 127.0.0.1 as site/serve.js serves it,
// with the recorder (and the init code given, a function) first in its
// page, index.html; its address, and the errors that the pages recorded.
async function serveFolder(dir, { init = null } = {}) {
    const server = await serve(dir, 0);
    const [files] = server.listeners("request");
    const errors = [];
    const script = recorder(init && init.toString());
    server.removeAllListeners("request");
    server.on("request", (request, response) => {
        const url = new URL(request.url, "http://127.0.0.1");
        if (request.method === "POST" && url.pathname === recordPath) {
            let text = "";
            request.on("data", (data) => { text += data; });
            request.on("end", () => {
                errors.push(text);
                response.writeHead(204).end();
            });
            return;
        }
        if (url.pathname === recorderPath) {
            response.writeHead(200, { "Content-Type": "text/javascript; charset=utf-8", "Cache-Control": "no-cache" })
                .end(script);
            return;
        }
        const html = path.join(dir, "index.html");
        if (request.method === "GET" && ["/", "/index.html"].includes(url.pathname) && fs.existsSync(html)) {
            const text = fs.readFileSync(html, "utf8").replace(/<head>/i, `$&<script src="${recorderPath}"></script>`);
            response.writeHead(200, { "Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-cache" }).end(text);
            return;
        }
        files(request, response);
    });
    return { server, address: `http://127.0.0.1:${server.address().port}/`, errors };
}

// Starts tools/try --no-open in a process group of its own, its standard
// error as given, ended (SIGINT to its group, as Ctrl-C sends it) when this
// process exits; the address it prints first.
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
// limit; the state it came to.
async function waitForBoot(page) {
    return page.waitFor(() => document.body.dataset.state !== "starting" && document.body.dataset.state,
        null, "the page's PC neither started nor failed", bootLimitMs);
}

// The page's report count (data-count of #report): how many reports it has shown.
const reportsSoFar = async (page) => Number(await page.attribute("#report", "data-count"));

// Waits for the page to show a report after the count of reports given; the
// report line and ERRORLEVEL it shows then.
async function nextReport(page, before, what) {
    await page.waitFor((count) => Number(document.getElementById("report").dataset.count) > count,
        before, `${what}: no report`);
    return { report: await page.text("#report"), errorlevel: await page.text("#errorlevel") };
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
    sourceDir, buildDir, bootLimitMs, stepLimitMs, engines, builds, workFolder, makeSite, serveFolder,
    servedInChromium, startTry, waitForBoot, reportsSoFar, nextReport, pagePcs, reportLine, expectedRuns, frameHeight,
};
