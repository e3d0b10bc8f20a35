// The page of tools/try as the browser tests, the benchmarks and the tools
// that picture it drive it: a folder served on 127.0.0.1 as web/serve.js
// serves it, with a recorder of the page's own errors first in the page, and
// of what it asked for; the emulator builds of the page, and those that an
// engine runs; and the waits for the page's PC and
// its reports. The engines themselves are engines.js's.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const engines = require("./engines.js");
const { serve } = require("./serve.js");

// Every wait on the page is bounded: an emulated PC that hangs fails.
const bootLimitMs = 90_000;

// DOSBox-X's builds in the emulators package, as the page's build= names
// them, in the page's order of choice (site/builds.js, which the page loads
// too).
const builds = require(path.join(__dirname, "..", "site", "builds.js")).builds.map((build) => build.name);

// The builds that the engine of a page runs, in the page's order of choice
// (its first is the one the page boots where the address names none), as
// each build's own test says in that page.
async function buildsIn(page) {
    const { builds: table } = require(path.join(__dirname, "..", "site", "builds.js"));
    const runs = [];
    for (const build of table) if (await page.evaluate(build.runsHere)) runs.push(build.name);
    return runs;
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

// Serves a folder on a free port of 127.0.0.1 as serve.js serves it,
// with the recorder (and the init code given, a function) first in its
// page, index.html; its address, the errors that the pages recorded, and
// what they asked for: { path, status } for each request but the
// recorder's.
async function serveFolder(dir, { init = null } = {}) {
    const server = await serve(dir, 0);
    const [files] = server.listeners("request");
    const errors = [];
    const requests = [];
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
        response.on("finish", () => requests.push({ path: url.pathname, status: response.statusCode }));
        const html = path.join(dir, "index.html");
        if (request.method === "GET" && ["/", "/index.html"].includes(url.pathname) && fs.existsSync(html)) {
            const text = fs.readFileSync(html, "utf8").replace(/<head>/i, `$&<script src="${recorderPath}"></script>`);
            response.writeHead(200, { "Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-cache" }).end(text);
            return;
        }
        files(request, response);
    });
    return { server, address: `http://127.0.0.1:${server.address().port}/`, errors, requests };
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

module.exports = { engines, bootLimitMs, builds, buildsIn, serveFolder, waitForBoot, reportsSoFar, nextReport };
