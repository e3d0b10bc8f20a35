// tools/try as a person runs it: started from a terminal (a process group
// of its own, no display), it prints the page's address first, serves the
// page on 127.0.0.1 (chromium boots it there) and nothing outside the page's
// folder; Ctrl-C (SIGINT to its group) ends it with 130 and ends all it
// started. --port serves on the port given; a port it cannot use and a bad
// value are refused with 64.
//
//   node try_test.js
"use strict";
const assert = require("node:assert/strict");
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const path = require("node:path");
const { test } = require("node:test");
const browser = require("./browser.js");

const tryTool = path.join(browser.sourceDir, "tools", "try");
// tools/try installs and builds what is missing first: on a fresh build
// folder that is a build of the dos preset.
const startLimitMs = 240_000;

// Starts tools/try as a terminal starts a command: in a process group of its
// own, which a signal can be sent to as Ctrl-C sends it; without a display,
// unless the variables given set one.
function start(args, variables = {}) {
    const environment = { ...process.env };
    delete environment.DISPLAY;
    delete environment.WAYLAND_DISPLAY;
    Object.assign(environment, variables);
    const child = spawn(tryTool, args, { detached: true, stdio: ["ignore", "pipe", "pipe"], env: environment });
    const run = { child, out: "", err: "" };
    child.stdout.on("data", (data) => { run.out += data; });
    child.stderr.on("data", (data) => { run.err += data; });
    run.ended = new Promise((resolve) => child.on("exit", (code, signal) => resolve(signal ? 128 : code)));
    return run;
}

// Waits for a condition or the time limit; true when it held.
async function within(ms, condition) {
    const end = Date.now() + ms;
    while (Date.now() < end) {
        if (await condition()) return true;
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return condition();
}

// True while a process of the group runs (a zombie is not running).
function groupRuns(group) {
    for (const name of fs.readdirSync("/proc")) {
        if (!/^\d+$/.test(name)) continue;
        let stat;
        try {
            stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
        } catch {
            continue;
        }
        const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
        if (Number(fields[2]) === group && fields[0] !== "Z") return true;
    }
    return false;
}

// The address tools/try printed as its first line, once it did.
async function addressOf(run) {
    const printed = await within(startLimitMs, () => run.out.includes("\n") || run.child.exitCode !== null);
    assert.ok(printed && run.out.includes("\n"), `tools/try printed no address:\n${run.err}`);
    return run.out.split("\n")[0];
}

// The exit status of tools/try, or "running" where it has not ended within
// the time given.
async function statusWithin(run, ms) {
    let timer;
    const late = new Promise((resolve) => { timer = setTimeout(() => resolve("running"), ms); });
    const status = await Promise.race([run.ended, late]);
    clearTimeout(timer);
    return status;
}

// Ctrl-C: SIGINT to the group; tools/try ends with 130 and leaves nothing.
async function interrupt(run) {
    process.kill(-run.child.pid, "SIGINT");
    const status = await statusWithin(run, 10_000);
    assert.equal(status, 130, `tools/try after SIGINT:\n${run.err}`);
    assert.ok(await within(5_000, () => !groupRuns(run.child.pid)), "a process that tools/try started still runs");
}

test("tools/try serves the page until Ctrl-C, and refuses what it cannot do", async (t) => {
    await t.test("it serves the page that boots, and nothing else, until Ctrl-C", async () => {
        const run = start(["--no-open"]);
        const address = await addressOf(run);
        try {
            assert.match(address, /^http:\/\/127\.0\.0\.1:\d+\/$/);
            const page = await fetch(address);
            assert.equal(page.status, 200);
            assert.match(await page.text(), /<title>Try VRES /);
            for (const outside of ["../tools/try", "%2e%2e/VERSION", ".try/address", "emulators/../../VERSION"]) {
                const response = await fetch(address + outside);
                assert.equal(response.status, 404, `${outside} was served`);
            }
            const chromium = await browser.engines.launch("chromium");
            try {
                const tab = await chromium.open(address);
                assert.equal(await browser.waitForBoot(tab), "ready", await tab.text("#message"));
                assert.deepEqual(chromium.offsite, []);
            } finally {
                await chromium.close();
            }
        } finally {
            await interrupt(run);
        }
        assert.equal(run.out, `${address}\n`, "tools/try printed more than the address");
        const build = browser.buildDir;
        assert.deepEqual(fs.readdirSync(build).filter((name) => name.startsWith("try.")), [],
            "tools/try left its temporary folder");
        assert.ok(fs.existsSync(path.join(build, "site", "index.html")), "no page in the build folder's site/");
    });

    await t.test("--port N serves on port N, anywhere on the command line", async () => {
        const port = await browser.engines.freePort();
        const run = start(["--no-open", `--port=${port}`]);
        try {
            assert.equal(await addressOf(run), `http://127.0.0.1:${port}/`);
        } finally {
            await interrupt(run);
        }
    });

    await t.test("where there is a display, it opens the page in a browser, and ends it on Ctrl-C", async () => {
        // A browser of its own on the PATH: it notes the address it is
        // given, and stays until it is ended.
        const dir = browser.workFolder("try-display");
        const noted = path.join(dir, "opened");
        fs.mkdirSync(path.join(dir, "bin"));
        fs.writeFileSync(path.join(dir, "bin", "xdg-open"),
            `#!/bin/sh\necho "$@" >> '${noted}'\nexec sleep 600\n`, { mode: 0o755 });
        const variables = { DISPLAY: ":99", PATH: `${path.join(dir, "bin")}:${process.env.PATH}` };

        // What tools/try says once it has opened a browser, or decided not to.
        const said = (run, text) => within(10_000, () => run.err.includes(text));
        const run = start([], variables);
        try {
            const address = await addressOf(run);
            assert.ok(await said(run, `try: started xdg-open with ${address}; Ctrl-C ends it\n`), run.err);
            assert.ok(await within(10_000, () => fs.existsSync(noted)), `no browser was opened:\n${run.err}`);
            assert.equal(fs.readFileSync(noted, "utf8"), `${address}\n`);
        } finally {
            await interrupt(run);
        }

        // Openers that fail (xdg-open as root, say) opened nothing: the
        // address, and why.
        const failingBin = path.join(dir, "failing-bin");
        fs.mkdirSync(failingBin);
        for (const opener of ["xdg-open", "sensible-browser", "chromium"]) {
            fs.writeFileSync(path.join(failingBin, opener),
                "#!/bin/sh\necho 'Running as root without --no-sandbox is not supported' >&2\nexit 4\n",
                { mode: 0o755 });
        }
        const failing = start([], { ...variables, PATH: `${failingBin}:${process.env.PATH}` });
        try {
            const address = await addressOf(failing);
            assert.ok(await said(failing, "try: no browser opened (xdg-open failed (status 4): Running as root " +
                "without --no-sandbox is not supported"), failing.err);
            assert.ok(await said(failing, `): open ${address} in one; Ctrl-C ends it\n`), failing.err);
            assert.doesNotMatch(failing.err, /opened http/);
        } finally {
            await interrupt(failing);
        }

        // With --no-open, tools/try says that it serves once it is past where
        // it would open a browser; the group it started, the browser's too,
        // has ended once Ctrl-C has ended it.
        fs.rmSync(noted, { force: true });
        const quiet = start(["--no-open"], variables);
        try {
            const address = await addressOf(quiet);
            assert.ok(await said(quiet, `try: serving ${address}; Ctrl-C ends it\n`), quiet.err);
        } finally {
            await interrupt(quiet);
        }
        assert.doesNotMatch(quiet.err, /opened/, "--no-open opened a browser");
        assert.equal(fs.existsSync(noted), false, "--no-open opened a browser");
    });

    await t.test("a port in use and bad values are refused with 64", async () => {
        const taken = net.createServer();
        await new Promise((resolve) => taken.listen(0, "127.0.0.1", resolve));
        const takenPort = taken.address().port;
        try {
            const cases = [
                { args: ["--port", String(takenPort), "--no-open"],
                  says: `--port ${takenPort} cannot be used: it is in use` },
                { args: ["--port", "0"], says: "--port takes a port number from 1 to 65535, not '0'" },
                { args: ["--port=65536"], says: "--port takes a port number from 1 to 65535, not '65536'" },
                { args: ["--port", "http"], says: "--port takes a port number from 1 to 65535, not 'http'" },
                { args: ["--port="], says: "--port takes a port number from 1 to 65535, not ''" },
                { args: ["--port"], says: "--port needs a value" },
                { args: ["--no-open=yes"], says: "--no-open takes no value" },
                { args: ["--", "--no-open"], says: "no arguments are taken, not '--no-open'" },
                { args: ["8000"], says: "no arguments are taken, not '8000'" },
            ];
            for (const c of cases) {
                const run = start(c.args);
                const status = await statusWithin(run, startLimitMs);
                if (status === "running") process.kill(-run.child.pid, "SIGKILL");
                assert.equal(status, 64, `tools/try ${c.args.join(" ")}:\n${run.err}`);
                assert.equal(run.out, "");
                assert.equal(run.err, `try: ${c.says}; see 'tools/try --help'\n`, c.args.join(" "));
            }
        } finally {
            taken.close();
        }
    });
});
