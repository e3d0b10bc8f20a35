// What the browser tests share, a ctest fixture: one chromium that every
// test of the label connects to (engines.launch("chromium") through
// VRES_BROWSER_SHARED, each test in a browser context of its own), and the
// page made once from the build's VRES.COM (browser.makeSite takes a copy
// of it). start makes the page and starts the chromium in a host process of
// its own, which outlives the fixture's test; end ends the host and its
// chromium, and fails where anything of them is left. The host ends by
// itself too once ctest (the process that started the fixture) has ended,
// however that ended, and it ends the browser context of a test that ended
// without closing it.
//
//   node shared_fixture.js start DIR VRES.COM
//   node shared_fixture.js end DIR
"use strict";
const assert = require("node:assert/strict");
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const [action, dir, program] = process.argv.slice(2);
const hostFile = () => path.join(dir, "host.pid");
const endpointFile = () => path.join(dir, "chromium.json");
const logFile = () => path.join(dir, "host.log");
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function running(pid) {
    try {
        process.kill(pid, 0);
        return true;
    } catch (error) {
        return error.code === "EPERM";
    }
}

// The page made, the host started and its chromium up, within a minute.
async function start() {
    assert.ok(dir && program, "usage: node shared_fixture.js start DIR VRES.COM");
    const existing = fs.existsSync(hostFile()) ? Number(fs.readFileSync(hostFile(), "utf8")) : 0;
    if (existing && running(existing)) process.kill(existing, "SIGTERM");
    fs.rmSync(dir, { recursive: true, force: true });
    fs.mkdirSync(path.join(dir, "contexts"), { recursive: true });
    // Made here before the host and the tests name it.
    const { makeSite } = require("./browser.js");
    makeSite(dir, program);

    const log = fs.openSync(logFile(), "w");
    const environment = { ...process.env };
    delete environment.VRES_BROWSER_SHARED;
    const host = spawn(process.execPath, [__filename, "host", dir, String(process.ppid)],
        { detached: true, stdio: ["ignore", log, log], env: environment });
    fs.writeFileSync(hostFile(), `${host.pid}\n`);
    let ended = null;
    host.on("exit", (code, signal) => { ended = signal || code; });
    for (const end = Date.now() + 60_000; !fs.existsSync(endpointFile()); await pause(100)) {
        if (ended !== null || Date.now() > end) {
            assert.fail(`the shared chromium did not start (${ended ?? "not within 60 s"}): ${fs.readFileSync(logFile(), "utf8")}`);
        }
    }
    host.unref();
    const shared = JSON.parse(fs.readFileSync(endpointFile(), "utf8"));
    process.stdout.write(`chromium ${shared.pid} (${shared.executablePath}) shared at ${shared.endpoint}, ` +
        `in the host ${host.pid}; the page made in ${path.join(dir, "site")}\n`);
}

// The host: chromium started, its address written, the contexts of ended
// tests ended, until SIGTERM or until the process WATCHED has ended.
async function host(watched) {
    const engines = require(path.join(__dirname, "..", "..", "web", "engines.js"));
    const puppeteer = require(path.join(engines.buildDir, "node_modules", "puppeteer-core"));
    const chromium = await engines.launch("chromium");
    const written = `${endpointFile()}.new`;
    fs.writeFileSync(written, JSON.stringify({ endpoint: chromium.endpoint, pid: chromium.pid,
        executablePath: engines.chromiumPath() }));
    fs.renameSync(written, endpointFile());
    const own = await puppeteer.connect({ browserWSEndpoint: chromium.endpoint });
    const session = await own.target().createCDPSession();
    for (;;) {
        if (!running(watched)) {
            process.stdout.write(`the process ${watched} that started the fixture has ended: chromium ended\n`);
            await chromium.close();
            process.exit(0);
        }
        for (const mark of fs.readdirSync(path.join(dir, "contexts"))) {
            const [pid, context] = mark.split("-");
            if (running(Number(pid))) continue;
            process.stdout.write(`the test ${pid} ended without closing its context ${context}: ended here\n`);
            await session.send("Target.disposeBrowserContext", { browserContextId: context }).catch(() => {});
            fs.rmSync(path.join(dir, "contexts", mark), { force: true });
        }
        await pause(1000);
    }
}

// The host ended, within 10 s; what is left of it fails the test.
async function end() {
    assert.ok(dir, "usage: node shared_fixture.js end DIR");
    const pid = fs.existsSync(hostFile()) ? Number(fs.readFileSync(hostFile(), "utf8")) : 0;
    const shared = fs.existsSync(endpointFile()) ? JSON.parse(fs.readFileSync(endpointFile(), "utf8")) : null;
    if (pid && running(pid)) process.kill(pid, "SIGTERM");
    const left = () => [pid, shared?.pid].filter((each) => each && running(each));
    for (const limit = Date.now() + 10_000; left().length > 0 && Date.now() < limit;) await pause(100);
    const still = left();
    for (const each of still) process.kill(each, "SIGKILL");
    const log = fs.existsSync(logFile()) ? fs.readFileSync(logFile(), "utf8") : "";
    fs.rmSync(dir, { recursive: true, force: true });
    assert.deepEqual(still, [], `the shared chromium's host or chromium still ran 10 s after SIGTERM: ${log}`);
    if (log.trim() !== "") process.stdout.write(log);
}

const actions = { start, end, host: () => host(Number(program)) };
assert.ok(actions[action], "usage: node shared_fixture.js start DIR VRES.COM | end DIR");
actions[action]().catch((error) => {
    process.stderr.write(`${error.stack || error}\n`);
    process.exit(1);
});
