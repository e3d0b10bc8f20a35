// The three browser engines that people browse with, each driven its own way
// behind one small set of operations, for the browser tests and the benches:
//   chromium  Debian's chromium, headless, through puppeteer-core (CDP)
//   firefox   Debian's firefox-esr, headless, through puppeteer-core
//             (WebDriver BiDi)
//   webkit    WebKitGTK's MiniBrowser (Safari's engine), through
//             selenium-webdriver and WebKitWebDriver (Debian's
//             webkit2gtk-driver), in an Xvfb display of its own: WebKitGTK
//             has no headless mode
// tools/setup browser installs them all. A browser is found on PATH (or
// where its variable names it: VRES_CHROMIUM, VRES_FIREFOX,
// VRES_WEBKIT_DRIVER, VRES_MINIBROWSER, VRES_XVFB); one that cannot start
// fails with its reason.
//
// Every request of a browser to a host other than 127.0.0.1 goes to a proxy
// of the browser's own on 127.0.0.1 (the engine's proxy settings, which
// cover the page, its workers and the browser itself), which refuses it:
// nothing leaves the machine. Those of the page and its workers are recorded
// in browser.offsite: as the driver's request interception sees them in
// Chromium and Firefox (Chromium asks Google's services as it starts,
// whatever its switches say: those are the browser's, not the page's), as
// the proxy sees them in WebKitGTK, whose driver intercepts nothing.
//
// A browser test under the label's fixture (tests/browser/shared_fixture.js,
// VRES_BROWSER_SHARED) connects to the chromium that the fixture started,
// in a browser context of its own, rather than starting one: see
// connectShared. Firefox and WebKitGTK, which one test each drives, are
// started by that test.
//
// What a test does with a page, the same in each engine:
//   const browser = await engines.launch("firefox");
//   const page = await browser.open(address, { viewport: { width: 390, height: 844 } });
//   await page.click(selector); await page.type(text); await page.press("Enter");
//   (type and press go where the focus is)
//   await page.text(selector); await page.waitFor(fn, arg, what);
//   await page.hide(); await page.show(); await page.close(); await browser.close();
"use strict";
const assert = require("node:assert/strict");
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const path = require("node:path");

// A relative VRES_BUILD_DIR is taken in the clone's top folder, as the tools take it.
const buildDir = path.resolve(__dirname, "..", process.env.VRES_BUILD_DIR || "build");
const modules = path.join(buildDir, "node_modules");

const names = ["chromium", "firefox", "webkit"];
const stepLimitMs = 30_000;
// How often a wait polls the page.
const pollMs = 25;

function nodeModule(name) {
    try {
        return require(path.join(modules, name));
    } catch {
        assert.fail(`${name} is not installed in ${modules}: run tools/setup browser first`);
    }
}

// A program that the tests run: the variable's where it is set, else the
// first that is there of the files before, the names given on PATH, and the
// files after.
function program(variable, names, { before = [], after = [] } = {}) {
    if (process.env[variable]) return process.env[variable];
    const candidates = [...before];
    for (const dir of (process.env.PATH || "").split(":")) {
        if (dir) for (const name of names) candidates.push(path.join(dir, name));
    }
    candidates.push(...after);
    const found = candidates.find((file) => {
        try {
            fs.accessSync(file, fs.constants.X_OK);
            return fs.statSync(file).isFile();
        } catch {
            return false;
        }
    });
    if (!found) assert.fail(`no ${names[0]} here (on PATH, or ${variable}): run tools/setup browser first`);
    return found;
}

// A browser's sockets and profile go in a short folder of its own under
// /tmp, whatever TMPDIR is (a socket's path holds 107 bytes at the most),
// removed when this process ends.
let temporary = null;
function temporaryFolder() {
    if (temporary === null) {
        temporary = fs.mkdtempSync("/tmp/vres-browser-");
        process.on("exit", () => fs.rmSync(temporary, { recursive: true, force: true }));
    }
    return temporary;
}

// Process groups started here (Xvfb, WebKitWebDriver and its browser),
// ended when this process ends, however it ends: at its exit, on a signal
// (which then ends it as the signal would), and, where it is killed
// outright, by a watchdog of each group's, a shell that waits on a pipe
// from this process and ends the group where the pipe closes with no word
// (a line on it says that the group has ended already).
const groups = new Map();
function endGroups() {
    for (const [group, watchdog] of groups) {
        try {
            process.kill(-group, "SIGKILL");
        } catch {
            // ended already
        }
        watchdog.stdin.end("ended\n");
    }
    groups.clear();
}
process.on("exit", endGroups);
for (const [signal, number] of [["SIGINT", 2], ["SIGTERM", 15], ["SIGHUP", 1]]) {
    process.on(signal, () => {
        endGroups();
        process.exit(128 + number);
    });
}
function watch(group) {
    const watchdog = spawn("sh", ["-c", 'read -r _ || kill -KILL "-$0" 2> /dev/null', String(group)],
        { detached: true, stdio: ["pipe", "ignore", "ignore"] });
    watchdog.unref();
    watchdog.stdin.on("error", () => {});
    watchdog.stdin._handle?.unref?.();
    groups.set(group, watchdog);
}
function endGroup(child) {
    const watchdog = groups.get(child.pid);
    groups.delete(child.pid);
    try {
        process.kill(-child.pid, "SIGTERM");
    } catch {
        // ended already
    }
    if (watchdog) watchdog.stdin.end("ended\n");
}

// What a proxy is asked for, as an address: the request line's (GET
// http://host/path), https://host/ for CONNECT host:443, or, for a TLS connection (WebKitGTK speaks TLS to its
// https proxy), the name in its ClientHello.
function askedHost(data) {
    if (data[0] === 0x16) return "https://(a host not seen: TLS to the proxy itself)/";
    const [method, target] = data.toString("latin1").split("\r\n")[0].split(" ");
    if (method === "CONNECT") return `https://${target.replace(/:443$/, "")}/`;
    return target === undefined ? method : target;
}

// A proxy on a free port of 127.0.0.1 that refuses every request and records
// what was asked in offsite.
async function refusingProxy(offsite) {
    const proxy = net.createServer((socket) => {
        socket.on("error", () => {});
        socket.once("data", (data) => {
            try {
                offsite.push(askedHost(data));
            } catch {
                offsite.push("a request the proxy could not read");
            }
            socket.end(data[0] === 0x16 ? "" : "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        });
    });
    await new Promise((resolve, reject) => {
        proxy.once("error", reject);
        proxy.listen(0, "127.0.0.1", resolve);
    });
    proxy.unref();
    return proxy;
}

// Starts a program in a process group of its own: child.ended resolves to
// its status (or to the error that kept it from starting), child.reason()
// is its standard error.
function startGroup(file, args, options) {
    const child = spawn(file, args, { detached: true, ...options });
    if (child.pid !== undefined) watch(child.pid);
    let err = "";
    if (child.stderr) child.stderr.on("data", (data) => { err += data; });
    child.ended = new Promise((resolve) => {
        child.on("exit", (code, signal) => resolve(signal || code));
        child.on("error", (error) => {
            err += `${file}: ${error.message}`;
            resolve(error.code);
        });
    });
    child.gone = false;
    child.ended.then(() => { child.gone = true; });
    child.reason = () => err.trim();
    return child;
}

// An Xvfb display of its own, on a display number Xvfb finds free
// (-displayfd); the number, as DISPLAY takes it.
async function startDisplay() {
    const xvfb = startGroup(program("VRES_XVFB", ["Xvfb"]),
        ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        { stdio: ["ignore", "ignore", "pipe", "pipe"] });
    const display = await new Promise((resolve, reject) => {
        let text = "";
        xvfb.stdio[3].on("data", (data) => {
            text += data;
            if (text.includes("\n")) resolve(`:${text.trim()}`);
        });
        xvfb.ended.then((status) => reject(new Error(`Xvfb ended (${status}) before it made a display: ${xvfb.reason()}`)));
        setTimeout(() => reject(new Error("Xvfb made no display within 30 s")), stepLimitMs).unref();
    });
    return { xvfb, display };
}

// A port of 127.0.0.1 that is free now.
async function freePort() {
    const server = net.createServer();
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const { port } = server.address();
    await new Promise((resolve) => server.close(resolve));
    return port;
}

// A function and its argument as the source of one expression, for engines
// that take code as text.
const call = (fn, arg) => `(${fn})(${JSON.stringify(arg === undefined ? null : arg)})`;

// How long one look of a wait polls in the page itself, where the engine
// can: one round trip to the browser for each look, not for each poll.
const lookMs = 2000;
// How long after its time a look that has not answered is taken as lost.
const lostLookMs = 3000;

// An expression whose value is FN(ARG) once that holds in the page, or
// what it is after MS: polled there, every pollMs.
const polledInPage = (fn, arg, ms) => `(async () => {
    const until = Date.now() + ${ms};
    for (;;) {
        const value = await ${call(fn, arg)};
        if (value || Date.now() >= until) return value;
        await new Promise((resolve) => setTimeout(resolve, ${pollMs}));
    }
})()`;

// What every engine's page offers, given the engine's evaluate (FN, ARG →
// the value FN(ARG) in the page) and, where it has one, its evaluation of
// an expression whose value may be a promise (waited for).
function commonPage(evaluate, evaluateExpression = null) {
    // A look whose document went away (a navigation) may never answer in
    // Firefox, whose evaluation then waits for the protocol's own timeout:
    // a look that has not answered a while after its time is taken as lost.
    const look = evaluateExpression
        ? (fn, arg, ms) => {
            const answer = evaluateExpression(polledInPage(fn, arg, ms));
            answer.catch(() => {});
            let timer;
            const lost = new Promise((resolve, reject) => {
                timer = setTimeout(() => reject(new Error("a look at the page did not answer")), ms + lostLookMs);
            });
            return Promise.race([answer, lost]).finally(() => clearTimeout(timer));
        }
        : async (fn, arg) => {
            const value = await evaluate(fn, arg);
            if (!value) await new Promise((resolve) => setTimeout(resolve, pollMs));
            return value;
        };
    return {
        evaluate,
        // Waits until FN(ARG) holds in the page (a navigation meanwhile is
        // waited through), within the limit; what to name where it does not.
        async waitFor(fn, arg, what, limitMs = stepLimitMs) {
            const end = Date.now() + limitMs;
            let last = null;
            for (;;) {
                try {
                    const value = await look(fn, arg, Math.max(0, Math.min(lookMs, end - Date.now())));
                    if (value) return value;
                } catch (error) {
                    last = error;
                    await new Promise((resolve) => setTimeout(resolve, pollMs));
                }
                if (Date.now() > end) {
                    assert.fail(`${what}: not within ${limitMs / 1000} s${last ? ` (${last.message})` : ""}`);
                }
            }
        },
        text: (selector) => evaluate((s) => document.querySelector(s).textContent.trim(), selector),
        attribute: (selector, name) => evaluate(([s, n]) => document.querySelector(s).getAttribute(n), [selector, name]),
        visibility: () => evaluate(() => document.visibilityState),
    };
}

// Sets the state of the window of a chromium page: minimized or normal.
async function windowState(page, state) {
    const session = await page.createCDPSession();
    try {
        const { windowId } = await session.send("Browser.getWindowForTarget");
        await session.send("Browser.setWindowBounds", { windowId, bounds: { windowState: state } });
    } finally {
        await session.detach();
    }
}

// Debian's chromium itself before the wrapper on PATH, a shell script that
// some machines make print an error.
const chromiumPath = () => program("VRES_CHROMIUM", ["chromium"], { before: ["/usr/lib/chromium/chromium"] });

// Chromium and Firefox, through puppeteer-core. Options for the tests'
// short runs: WebAssembly as each engine's first compiler makes it, as
// tools/dosbox-x-batch.js runs DOSBox-X under node (the optimising compiler
// would compile DOSBox-X's 8 MB again as each test boots it, which a short
// run never wins back).
async function launchPuppeteer(name, proxy, offsite, forTests) {
    const puppeteer = nodeModule("puppeteer-core");
    const proxyAddress = `127.0.0.1:${proxy.address().port}`;
    // Without Google's keys, chromium asks no Google account service.
    const env = { ...process.env, TMPDIR: temporaryFolder(), GOOGLE_API_KEY: "no",
        GOOGLE_DEFAULT_CLIENT_ID: "no", GOOGLE_DEFAULT_CLIENT_SECRET: "no" };
    const options = name === "chromium" ? {
        browser: "chrome",
        executablePath: chromiumPath(),
        args: [
            // The tests run as root in a container, where chromium's sandbox cannot start.
            "--no-sandbox",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-default-apps",
            "--disable-domain-reliability",
            "--disable-sync",
            "--no-first-run",
            "--no-pings",
            "--no-default-browser-check",
            "--disable-breakpad",
            "--disable-client-side-phishing-detection",
            "--metrics-recording-only",
            "--allow-browser-signin=false",
            "--disable-extensions",
            "--disable-component-extensions-with-background-pages",
            "--disable-features=AutofillServerCommunication,OptimizationHints,NetworkTimeServiceQuerying," +
                "AimEnabled,PreconnectToSearch,MediaRouter,Translate",
            `--proxy-server=http://${proxyAddress}`,
            // Only 127.0.0.1 goes direct: not even localhost, which chromium
            // would otherwise never send to a proxy.
            "--proxy-bypass-list=<-loopback>;127.0.0.1",
            ...(forTests ? ["--js-flags=--liftoff-only"] : []),
        ],
    } : {
        browser: "firefox",
        executablePath: program("VRES_FIREFOX", ["firefox-esr", "firefox"]),
        extraPrefsFirefox: {
            "network.proxy.type": 1,
            "network.proxy.http": "127.0.0.1",
            "network.proxy.http_port": proxy.address().port,
            "network.proxy.ssl": "127.0.0.1",
            "network.proxy.ssl_port": proxy.address().port,
            "network.proxy.socks_remote_dns": true,
            "network.proxy.no_proxies_on": "127.0.0.1",
            "network.proxy.allow_hijacking_localhost": true,
            "network.dns.disablePrefetch": true,
            ...(forTests ? { "javascript.options.wasm_optimizingjit": false } : {}),
        },
    };
    let browser;
    try {
        browser = await puppeteer.launch({ ...options, headless: true, env, timeout: stepLimitMs,
            protocolTimeout: 120_000, defaultViewport: { width: 1280, height: 900 } });
    } catch (error) {
        assert.fail(`${name} did not start (${options.executablePath}): ${error.message}`);
    }
    return {
        pid: browser.process().pid,
        endpoint: browser.wsEndpoint(),
        open: puppeteerPages(name, browser, offsite),
        close: () => browser.close(),
    };
}

// The open() of a browser driven through puppeteer-core, whose windows
// WINDOWS (the browser, or a context of it) opens.
function puppeteerPages(name, windows, offsite) {
    // VIEWPORT (width, height, deviceScaleFactor) in place of the window's,
    // and INIT run before each document's own code.
    return async function open(address, { viewport = null, init = null } = {}) {
        // A window of its own: a page in a tab behind another is hidden.
        const page = await windows.newPage({ type: "window" });
        page.setDefaultTimeout(stepLimitMs);
        if (viewport) await page.setViewport(viewport);
        if (init) await page.evaluateOnNewDocument(init);
        await page.setRequestInterception(true);
        page.on("request", (request) => {
            // Refused by the proxy, where it fails at once (an abort here
            // leaves a worker's fetch unsettled in chromium).
            if (offsiteAddress(request.url())) offsite.push(request.url());
            request.continue().catch(() => {});
        });
        if (address) await page.goto(address);
        let cover = null;
        return {
            ...commonPage((fn, arg) => page.evaluate(fn, arg), (expression) => page.evaluate(expression)),
            goto: (url) => page.goto(url),
            click: (selector) => page.click(selector),
            select: (selector, value) => page.select(selector, value),
            type: (text) => page.keyboard.type(text, { delay: 25 }),
            press: (key) => page.keyboard.press(key),
            screenshot: (file) => page.screenshot({ path: file, type: "png" }),
            // Hidden as a person hides a page: its window minimised in
            // chromium, another tab in front of it in firefox (whose
            // driver minimises no window).
            async hide() {
                if (name === "chromium") {
                    await windowState(page, "minimized");
                } else {
                    await page.bringToFront();
                    cover = await windows.newPage();
                }
            },
            async show() {
                if (name === "chromium") {
                    await windowState(page, "normal");
                } else {
                    await page.bringToFront();
                    await cover.close();
                    cover = null;
                }
            },
            close: () => page.close(),
        };
    };
}

// The chromium that the browser tests share, where a test runs under the
// ctest fixture that starts it (tests/browser/shared_fixture.js): the folder
// that VRES_BROWSER_SHARED names holds chromium.json, { endpoint,
// executablePath, pid }. A test connects to it, opens its pages in a
// browser context of its own (cookies, storage and cache of its own),
// marked in the folder's contexts/ with the test's pid, so that the
// fixture's host ends the context of a test that ends without closing it;
// close() ends the context and leaves the browser running. Null where
// there is none, or where the test asks for another chromium
// (VRES_CHROMIUM) than the shared one is.
async function connectShared(offsite) {
    const dir = process.env.VRES_BROWSER_SHARED;
    if (!dir) return null;
    let shared;
    try {
        shared = JSON.parse(fs.readFileSync(path.join(dir, "chromium.json"), "utf8"));
    } catch {
        return null;
    }
    if (shared.executablePath !== chromiumPath()) return null;
    const puppeteer = nodeModule("puppeteer-core");
    let browser;
    try {
        browser = await puppeteer.connect({ browserWSEndpoint: shared.endpoint, protocolTimeout: 120_000,
            defaultViewport: { width: 1280, height: 900 } });
    } catch (error) {
        assert.fail(`the shared chromium (${shared.pid}, ${path.join(dir, "chromium.json")}) cannot be reached: ${error.message}`);
    }
    const context = await browser.createBrowserContext();
    const mark = path.join(dir, "contexts", `${process.pid}-${context.id}`);
    fs.writeFileSync(mark, "");
    return {
        pid: shared.pid,
        open: puppeteerPages("chromium", context, offsite),
        async close() {
            try {
                await context.close();
            } finally {
                fs.rmSync(mark, { force: true });
                await browser.disconnect();
            }
        },
    };
}

// One start of WebKitGTK: an Xvfb display, WebKitWebDriver on a free port
// on it, and a session of MiniBrowser there, within the session's limit;
// { session, driver, xvfb, end }. An error whose noSession is set: no
// session came within the limit.
async function webKitSession(Builder, driverPath, capabilities, what) {
    // A session comes within 2 s on two busy cores.
    const sessionLimitMs = 10_000;
    const { xvfb, display } = await startDisplay();
    const port = await freePort();
    const driver = startGroup(driverPath, [`--port=${port}`, "--host=127.0.0.1"], {
        stdio: ["ignore", "ignore", "pipe"],
        env: { ...process.env, DISPLAY: display, TMPDIR: temporaryFolder() },
    });
    const end = () => {
        endGroup(driver);
        endGroup(xvfb);
    };
    const started = Date.now();
    for (;;) {
        let timer;
        try {
            // The driver's wait for a browser that never comes has no end
            // of its own: it is bounded here.
            const late = new Promise((resolve, reject) => {
                timer = setTimeout(() => {
                    const error = new Error(`${what}: no session within ${sessionLimitMs / 1000} s`);
                    error.noSession = true;
                    reject(error);
                }, sessionLimitMs);
            });
            const building = new Builder().disableEnvironmentOverrides()
                .usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build();
            Promise.resolve(building).catch(() => {});
            const session = await Promise.race([building, late]);
            return { session, driver, xvfb, end };
        } catch (error) {
            // The driver may not listen yet: it is asked again, within the limit.
            if (error.noSession || driver.gone || Date.now() - started > stepLimitMs ||
                !/ECONNREFUSED/.test(error.message)) {
                end();
                if (error.noSession) throw error;
                assert.fail(`${what}: ${error.message} ${driver.reason()}`);
            }
            await new Promise((resolve) => setTimeout(resolve, 100));
        } finally {
            clearTimeout(timer);
        }
    }
}

// WebKitGTK: WebKitWebDriver started here on a free port, selenium-webdriver
// speaking to it there (so selenium never looks for a driver of its own,
// nor downloads one), MiniBrowser in automation mode on the display given.
async function launchWebKit(proxy) {
    const { Builder, By, Key } = nodeModule("selenium-webdriver");
    const driverPath = program("VRES_WEBKIT_DRIVER", ["WebKitWebDriver"]);
    // MiniBrowser is not on PATH on Debian: its folder is the
    // architecture's library folder.
    const minibrowser = program("VRES_MINIBROWSER", ["MiniBrowser"], { after: [
        "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
        "/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
        "/usr/libexec/webkit2gtk-4.1/MiniBrowser",
    ] });
    const proxyAddress = `127.0.0.1:${proxy.address().port}`;
    const capabilities = {
        browserName: "MiniBrowser",
        "webkitgtk:browserOptions": { binary: minibrowser, args: ["--automation"] },
        proxy: { proxyType: "manual", httpProxy: proxyAddress, sslProxy: proxyAddress, noProxy: ["127.0.0.1"] },
    };
    const what = `WebKitGTK did not start (${driverPath}, ${minibrowser})`;
    // On a loaded machine, MiniBrowser now and then crashes as it starts (a
    // segmentation fault 0.4 s in, about one start in ten with three busy
    // processes on its two cores), and WebKitWebDriver waits for it without
    // end: up to three times, all of it is started again, and that is said.
    let started;
    for (let tries = 1; !started; tries++) {
        try {
            started = await webKitSession(Builder, driverPath, capabilities, what);
        } catch (error) {
            if (!error.noSession || tries === 3) throw error;
            process.stderr.write(`engines.js: ${error.message}; WebKitGTK started again\n`);
        }
    }
    const { session, driver, xvfb, end } = started;
    const evaluate = (fn, arg) => session.executeScript(`return ${call(fn, arg)};`);
    const keys = { Enter: Key.ENTER, Tab: Key.TAB, Escape: Key.ESCAPE, ArrowDown: Key.ARROW_DOWN,
        ArrowUp: Key.ARROW_UP, ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT };
    let windowRect = { x: 0, y: 0, width: 1280, height: 900 };
    let opened = false;
    return {
        pid: driver.pid,
        displayPid: xvfb.pid,
        // One page at a time: the session's window. VIEWPORT's width and
        // height (not its device scale factor, which WebKitGTK cannot
        // emulate) are the page's: the window is made larger by its frame
        // and toolbar. A window is no narrower than its toolbar: a page
        // narrower than that is in a frame of the size asked for, at the
        // window's top left, where the page's operations then act.
        async open(address, { viewport = null } = {}) {
            assert.ok(!opened, "WebKitGTK's session has one page at a time");
            // The size of the other engines' pages, kept as the window is
            // minimised and shown again: a page whose layout moves under a
            // click would have the click land elsewhere.
            windowRect = { x: 0, y: 0, width: 1280, height: 900 };
            await session.manage().window().setRect(windowRect);
            let framed = false;
            if (viewport) {
                const inner = await evaluate(() => [window.innerWidth, window.innerHeight]);
                windowRect = { x: 0, y: 0, width: windowRect.width + viewport.width - inner[0],
                    height: windowRect.height + viewport.height - inner[1] };
                await session.manage().window().setRect(windowRect);
                const fitted = await evaluate(() => [window.innerWidth, window.innerHeight]);
                assert.ok(fitted[0] >= viewport.width && fitted[1] === viewport.height,
                    `WebKitGTK's window takes ${fitted.join("×")}, not the page's size asked for`);
                framed = fitted[0] > viewport.width;
            }
            opened = true;
            const goto = !framed ? (url) => session.get(url) : async (url) => {
                await session.switchTo().defaultContent();
                await session.get("about:blank");
                const frame = await session.executeScript(`
                    const frame = document.createElement("iframe");
                    frame.style.cssText = "position: fixed; left: 0; top: 0; border: 0; width: ${viewport.width}px; height: ${viewport.height}px";
                    frame.src = arguments[0];
                    document.body.append(frame);
                    return frame;`, url);
                await session.switchTo().frame(frame);
            };
            if (address) await goto(address);
            return {
                ...commonPage(evaluate),
                goto,
                click: async (selector) => (await session.findElement(By.css(selector))).click(),
                select: async (selector, value) =>
                    (await session.findElement(By.css(`${selector} option[value="${value}"]`))).click(),
                type: async (text) => {
                    for (const character of text) {
                        await session.actions().sendKeys(character).perform();
                        await new Promise((resolve) => setTimeout(resolve, 25));
                    }
                },
                press: (key) => session.actions().sendKeys(keys[key] || key).perform(),
                screenshot: async (file) => fs.writeFileSync(file, await session.takeScreenshot(), "base64"),
                // Hidden as a person hides a page: its window minimised
                // (MiniBrowser opens another tab as a window of its own,
                // which leaves this one shown).
                hide: () => session.manage().window().minimize(),
                show: () => session.manage().window().setRect(windowRect),
                close: async () => {
                    opened = false;
                    await session.switchTo().defaultContent();
                    await session.get("about:blank");
                },
            };
        },
        async close() {
            try {
                await session.quit();
            } finally {
                end();
            }
        },
    };
}

// Whether an address names a host other than 127.0.0.1 (data:, blob: and
// file: addresses name no host).
function offsiteAddress(url) {
    if (/^(data|blob|file):/.test(url)) return false;
    try {
        return new URL(url).hostname !== "127.0.0.1";
    } catch {
        return true;
    }
}

// Starts the browser of an engine: { engine, pid (the top of its processes),
// displayPid (WebKitGTK's Xvfb), offsite, open([ADDRESS]) → page, close() }. forTests: false starts it as a
// person has it (the benches' figures), without the tests' compiler choice.
async function launch(engine, { forTests = true } = {}) {
    assert.ok(names.includes(engine), `no browser engine '${engine}' (${names.join(", ")})`);
    const offsite = [];
    const proxy = await refusingProxy(engine === "webkit" ? offsite : []);
    let browser;
    try {
        browser = (forTests && engine === "chromium" && await connectShared(offsite)) ||
            (engine === "webkit" ? await launchWebKit(proxy) : await launchPuppeteer(engine, proxy, offsite, forTests));
    } catch (error) {
        proxy.close();
        throw error;
    }
    return {
        ...browser,
        engine,
        offsite,
        async close() {
            try {
                await browser.close();
            } finally {
                proxy.close();
            }
        },
    };
}

module.exports = { buildDir, names, launch, stepLimitMs, freePort, chromiumPath };
