// The page's emulated PC: DOSBox-X in WebAssembly (the emulators package's
// browser build, in emulators/) boots the bundle vres.jsdos, with the machine
// type of the PC chosen. The screen is drawn on the canvas, the keyboard
// goes to the PC once the screen is clicked or tapped, and the buttons type
// their command at the prompt. Beside the screen: VRES's last report line
// and the ERRORLEVEL that the bundle's VRES.BAT shows after it, both read
// from what the DOS console prints, and the size of the frame the emulated
// adapter draws. A hidden page (another tab, a minimised window) pauses its
// PC, and resumes it when shown again.
//
// The address may name the PC (?pc=ega, one of the choices) and the
// emulator's build (?build=...); without a build the page picks one for the
// browser. The build that runs is in document.body.dataset.build:
//   jspi      DOSBox-X built for WebAssembly's promise integration (JSPI),
//             where the browser has WebAssembly.Suspending
//   asyncify  DOSBox-X built with its stack unwound by code of its own
//             (its sleeps guarded by asyncify-sleeps.js)
// ?sleep=every makes the asyncify build take every sleep that it may, not
// one in 24 ms: the harshest timing for its sleeps, which the tests use.
// ?restarts=1 is the page's own mark on a PC started again after a fault;
// document.body.dataset.restarts counts them.
"use strict";
(() => {
    // What the bundle's DOS console prints (bundle/dosbox.conf, VRES.BAT).
    const readyLine = /^VRES\.COM is on drive C:/;
    const errorlevelLine = /^VRES returned ERRORLEVEL (.+)$/;
    const promptLine = /^[A-Z]:\\[^>]*>/;
    const bootLimitSeconds = 60;

    const $ = (id) => document.getElementById(id);
    const canvas = $("screen");
    const keys = $("keys");
    const choice = $("pc");
    const buttons = [...document.querySelectorAll("button[data-command]")];

    // The emulator's key codes, by KeyboardEvent.code. Tab is not among
    // them: it moves the focus through the page, as on any page, so that a
    // visitor with a keyboard alone leaves the screen as he came.
    const keyCodes = {
        Space: 32, Quote: 39, Comma: 44, Minus: 45, Period: 46, Slash: 47, Semicolon: 59,
        Equal: 61, BracketLeft: 91, Backslash: 92, BracketRight: 93, Backquote: 96,
        Escape: 256, Enter: 257, Backspace: 259, Insert: 260, Delete: 261,
        ArrowRight: 262, ArrowLeft: 263, ArrowDown: 264, ArrowUp: 265, PageUp: 266,
        PageDown: 267, Home: 268, End: 269, CapsLock: 280, ScrollLock: 281, NumLock: 282,
        PrintScreen: 283, Pause: 284, NumpadDecimal: 330, NumpadDivide: 331,
        NumpadMultiply: 332, NumpadSubtract: 333, NumpadAdd: 334, NumpadEnter: 335,
        ShiftLeft: 340, ControlLeft: 341, AltLeft: 342, ShiftRight: 344, ControlRight: 345,
        AltRight: 346,
    };
    for (let i = 0; i < 26; i++) keyCodes["Key" + String.fromCharCode(65 + i)] = 65 + i;
    for (let i = 0; i < 10; i++) {
        keyCodes["Digit" + i] = 48 + i;
        keyCodes["Numpad" + i] = 320 + i;
    }
    for (let i = 1; i <= 12; i++) keyCodes["F" + i] = 289 + i;
    const shift = keyCodes.ShiftLeft;

    // The keys that type a character on a US keyboard: [code] or [shift, code].
    const unshifted = " '-,./;=[\\]`";
    const shifted = { "!": "1", "@": "2", "#": "3", "$": "4", "%": "5", "^": "6", "&": "7",
        "*": "8", "(": "9", ")": "0", "_": "-", "+": "=", "{": "[", "}": "]", "|": "\\",
        ":": ";", "\"": "'", "<": ",", ">": ".", "?": "/", "~": "`" };
    function keysOf(character) {
        if (/^[a-z0-9]$/.test(character)) return [character.toUpperCase().charCodeAt(0)];
        if (/^[A-Z]$/.test(character)) return [shift, character.charCodeAt(0)];
        if (unshifted.includes(character)) return [character.charCodeAt(0)];
        if (shifted[character]) return [shift, shifted[character].charCodeAt(0)];
        if (character === "\n" || character === "\r") return [keyCodes.Enter];
        return null;
    }

    const builds = {
        jspi: (bundle) => emulators.dosboxXJspiWorker(bundle),
        asyncify: (bundle) => withSleepsGuarded(() => emulators.dosboxXWorker(bundle)),
    };

    // Starts the asyncify build's worker with asyncify-sleeps.js run first in
    // it, given the functions of the build that can sleep
    // (asyncify-rewindable.json), which takes its sleeps only where it can
    // wake from them: the package fetches the worker's code and runs it from
    // a blob, and the page's fetch puts the guard before it while the worker
    // starts.
    async function withSleepsGuarded(start) {
        const workerCode = new URL("emulators/wdosbox-x.js", document.baseURI).href;
        const guard = new URL("asyncify-sleeps.js", document.baseURI).href;
        const rewindable = await fetch("asyncify-rewindable.json");
        if (!rewindable.ok) throw new Error(`asyncify-rewindable.json could not be loaded: HTTP ${rewindable.status}`);
        const { functions } = await rewindable.json();
        const options = { every: query.get("sleep") === "every", functions };
        const fetchAnything = window.fetch;
        window.fetch = async (resource, ...rest) => {
            const response = await fetchAnything(resource, ...rest);
            if (String(resource) !== workerCode || !response.ok) return response;
            const prologue = `self.vresSleeps = ${JSON.stringify(options)}; importScripts(${JSON.stringify(guard)});\n`;
            return new Response(new Blob([prologue, await response.blob()], { type: "text/javascript" }));
        };
        try {
            return await start();
        } finally {
            window.fetch = fetchAnything;
        }
    }

    // The first build of builds.js that the browser runs: DOSBox-X's build
    // for WebAssembly's promise integration where the browser has it (it
    // needs no guard for its sleeps); the asyncify build elsewhere (WebKit).
    const defaultBuild = () => vresBuilds.find((build) => build.runsHere()).name;

    const query = new URLSearchParams(location.search);
    let ci = null;
    let typing = Promise.resolve();
    // Whether a Shift key of the person's keyboard is down on the PC.
    let shiftHeld = false;

    function setState(state, text) {
        document.body.dataset.state = state;
        $("status").textContent = text;
        for (const button of buttons) button.disabled = state !== "ready";
    }

    // A fault of the running emulator starts its PC again, once: the page
    // loads itself anew (restarts=1 in its address, the fault's text kept
    // for the status line in the tab's session storage), which leaves
    // nothing of the faulty PC behind. A second fault is shown as it is. A
    // PC that did not start at all is not started again: it would not start
    // the second time either.
    const restarts = Number(query.get("restarts")) || 0;
    const restartNote = remembered("vres-restart") ?? "a fault";
    let restarting = false;
    // The tab's session storage, where the browser allows it.
    function remembered(key) {
        try {
            return sessionStorage.getItem(key);
        } catch {
            return null;
        }
    }
    function remember(key, value) {
        try {
            sessionStorage.setItem(key, value);
        } catch {
            // the status line says "a fault"
        }
    }
    function faulted(reason) {
        if (restarting) return;
        if (!ci || restarts >= 1) {
            fail(`The emulated PC failed (${reason}).`);
            return;
        }
        restarting = true;
        setState("starting", `The emulated PC failed (${reason}): starting it again…`);
        remember("vres-restart", String(reason));
        const address = new URLSearchParams(location.search);
        address.set("restarts", String(restarts + 1));
        location.replace(`?${address}`);
    }

    // A clear message where the emulator cannot start: never a blank page.
    function fail(text) {
        setState("failed", "The emulated PC is not running.");
        const message = $("message");
        message.textContent = text;
        message.hidden = false;
    }

    // The screen as a VGA monitor shows it: whatever the adapter's frame
    // (640×350, 720×400, 640×400 for 200 lines drawn twice), it fills the
    // same 4:3 picture, whose size the stylesheet gives from the start. The
    // frame, pixel for pixel in frameCanvas, is enlarged by whole multiples
    // in blocks (each pixel a block of equal pixels), then brought to the
    // picture's own device pixels by smoothing that blends at most a block's
    // edge: sharp in every engine, and drawn on the display as it stands,
    // without the browser's scaling. A frame is drawn where it changed from
    // the last (at the prompt, the cursor's blink), the rest left as it is.
    // The canvases are drawn by the processor (willReadFrequently), as the
    // frames come from the emulator: a canvas drawn by the GPU takes each
    // frame over again, and where the GPU is emulated in software (WebKitGTK
    // without one) that cost a third of a core at the prompt.
    const frameCanvas = document.createElement("canvas");
    const blocks = document.createElement("canvas");
    const drawing = (target) => target.getContext("2d", { willReadFrequently: true });
    let lastFrame = null;

    function showFrameSize(width, height) {
        if (!width || !height) return;
        if (frameCanvas.width !== width || frameCanvas.height !== height) {
            frameCanvas.width = width;
            frameCanvas.height = height;
            lastFrame = null;
            fitBlocks();
        }
    }

    // The picture's size in device pixels, as the page lays it out.
    function fitScreen(width, height) {
        if (!width || !height || (canvas.width === width && canvas.height === height)) return;
        canvas.width = width;
        canvas.height = height;
        fitBlocks();
    }

    function fitBlocks() {
        blocks.width = frameCanvas.width * Math.max(1, Math.ceil(canvas.width / frameCanvas.width));
        blocks.height = frameCanvas.height * Math.max(1, Math.ceil(canvas.height / frameCanvas.height));
        if (lastFrame) paint({ left: 0, top: 0, right: frameCanvas.width, bottom: frameCanvas.height });
    }

    // Draws the part of the frame given (in the frame's pixels: left and top
    // in it, right and bottom past it) on the picture: its blocks exactly,
    // and the picture within a pixel of the frame around it, as far as the
    // smoothing reaches.
    function paint({ left, top, right, bottom }) {
        const across = blocks.width / frameCanvas.width;
        const down = blocks.height / frameCanvas.height;
        const enlarged = drawing(blocks);
        enlarged.imageSmoothingEnabled = false;
        enlarged.drawImage(frameCanvas, left, top, right - left, bottom - top,
            left * across, top * down, (right - left) * across, (bottom - top) * down);
        const picture = drawing(canvas);
        const x = canvas.width / frameCanvas.width;
        const y = canvas.height / frameCanvas.height;
        const clip = { left: Math.max(0, Math.floor((left - 1) * x)), top: Math.max(0, Math.floor((top - 1) * y)),
            right: Math.min(canvas.width, Math.ceil((right + 1) * x)),
            bottom: Math.min(canvas.height, Math.ceil((bottom + 1) * y)) };
        picture.save();
        picture.beginPath();
        picture.rect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
        picture.clip();
        picture.imageSmoothingEnabled = true;
        picture.imageSmoothingQuality = "low";
        picture.drawImage(blocks, 0, 0, canvas.width, canvas.height);
        picture.restore();
    }

    // The part of a frame that differs from the last one (all of it, where
    // there is none), or null.
    function changed(frame, width, height) {
        if (!lastFrame) return { left: 0, top: 0, right: width, bottom: height };
        const now = new Uint32Array(frame.data.buffer);
        const before = new Uint32Array(lastFrame.data.buffer);
        let top = height;
        let bottom = 0;
        let left = width;
        let right = 0;
        for (let row = 0; row < height; row++) {
            const start = row * width;
            let first = 0;
            while (first < width && now[start + first] === before[start + first]) first++;
            if (first === width) continue;
            let last = width - 1;
            while (now[start + last] === before[start + last]) last--;
            top = Math.min(top, row);
            bottom = row + 1;
            left = Math.min(left, first);
            right = Math.max(right, last + 1);
        }
        return bottom === 0 ? null : { left, top, right, bottom };
    }

    function drawFrame(rgb, rgba) {
        const width = frameCanvas.width;
        const height = frameCanvas.height;
        if (!width || !height) return;
        const image = new ImageData(width, height);
        const pixels = image.data;
        if (rgba) {
            pixels.set(rgba.subarray(0, pixels.length));
        } else if (rgb) {
            for (let from = 0, to = 0; to < pixels.length && from < rgb.length; from += 3, to += 4) {
                pixels[to] = rgb[from];
                pixels[to + 1] = rgb[from + 1];
                pixels[to + 2] = rgb[from + 2];
                pixels[to + 3] = 255;
            }
        } else {
            return;
        }
        const part = changed(image, width, height);
        lastFrame = image;
        if (part) {
            drawing(frameCanvas).putImageData(image, 0, 0, part.left, part.top,
                part.right - part.left, part.bottom - part.top);
            paint(part);
        }
        showReadouts();
    }

    // What stands beside the screen, for a frame drawn: its size, and the
    // report that came before it, with its ERRORLEVEL. A report waits for
    // the frame after it, the one of the mode that VRES set, so that the
    // two are shown together; the size shows nothing before the first
    // frame. Each text is written only where it changes: a page that
    // changes nothing costs no layout.
    let reportDue = null;
    function showReadouts() {
        setText("frame", `${frameCanvas.width}×${frameCanvas.height}`);
        if (!reportDue) return;
        const { line, errorlevel } = reportDue;
        reportDue = null;
        const report = $("report");
        report.textContent = line;
        report.dataset.count = String(Number(report.dataset.count) + 1);
        $("errorlevel").textContent = errorlevel;
        setText("result", `${line} · ERRORLEVEL ${errorlevel}`);
    }
    function setText(id, text) {
        const element = $(id);
        if (element.textContent !== text) element.textContent = text;
    }

    // The picture follows its box in device pixels: the box's size by the
    // display's ratio, to the pixel where the engine says it (an engine that
    // emulates another ratio, as a test's phone does, says its own).
    new ResizeObserver(([entry]) => {
        const box = entry.contentBoxSize ? entry.contentBoxSize[0] : null;
        const ratio = window.devicePixelRatio || 1;
        let width = Math.round((box ? box.inlineSize : entry.contentRect.width) * ratio);
        let height = Math.round((box ? box.blockSize : entry.contentRect.height) * ratio);
        const exact = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
        if (exact && Math.abs(exact.inlineSize - width) <= 1 && Math.abs(exact.blockSize - height) <= 1) {
            width = exact.inlineSize;
            height = exact.blockSize;
        }
        fitScreen(width, height);
    }).observe(canvas);

    // Full screen: the picture as large as the display allows, still 4:3;
    // Esc (or the button again) leaves. Where the engine has no Fullscreen
    // API for a page's element (an iPhone's), the screen fills the window
    // instead. A phone turns to landscape where it lets a page ask.
    const screenBox = $("screen-box");
    const fullButton = $("full-screen");
    const fullscreenElement = () => document.fullscreenElement || document.webkitFullscreenElement || null;
    const isFull = () => fullscreenElement() === screenBox || screenBox.classList.contains("filling");
    function showFull() {
        const full = isFull();
        fullButton.textContent = full ? "Leave full screen (Esc)" : "Full screen";
        fullButton.setAttribute("aria-pressed", String(full));
        screenBox.classList.toggle("full", full);
    }
    function enterFull() {
        const request = screenBox.requestFullscreen || screenBox.webkitRequestFullscreen;
        const filling = () => {
            screenBox.classList.add("filling");
            showFull();
        };
        if (!request) {
            filling();
            return;
        }
        Promise.resolve(request.call(screenBox)).then(() => {
            if (screen.orientation && screen.orientation.lock) screen.orientation.lock("landscape").catch(() => {});
        }, filling);
    }
    function leaveFull() {
        if (screenBox.classList.contains("filling")) {
            screenBox.classList.remove("filling");
            showFull();
        }
        if (fullscreenElement()) {
            const exit = document.exitFullscreen || document.webkitExitFullscreen;
            Promise.resolve(exit.call(document)).catch(() => {});
        }
    }
    fullButton.addEventListener("click", () => {
        if (isFull()) leaveFull(); else enterFull();
        keys.focus();
    });
    document.addEventListener("fullscreenchange", showFull);
    document.addEventListener("webkitfullscreenchange", showFull);
    // Esc leaves full screen here too, where the engine does not itself:
    // it does not reach the PC then.
    document.addEventListener("keydown", (event) => {
        if (event.key === "Escape" && isFull()) {
            event.preventDefault();
            event.stopImmediatePropagation();
            leaveFull();
        }
    }, true);

    // The console's lines, without colour codes: the last non-empty line
    // before VRES.BAT's ERRORLEVEL line is VRES's report.
    function consoleReader(onReady) {
        let pending = "";
        let lastLine = "";
        let ready = false;
        return (text) => {
            pending += text.replace(/\x1b\[[0-9;]*[A-Za-z]/g, "");
            const lines = pending.split(/\r?\n/);
            pending = lines.pop();
            for (const line of lines) {
                const errorlevel = errorlevelLine.exec(line);
                if (errorlevel) {
                    reportDue = { line: lastLine, errorlevel: errorlevel[1] };
                } else if (line.trim() !== "" && !promptLine.test(line)) {
                    lastLine = line.trim();
                }
                if (!ready && readyLine.test(line)) {
                    ready = true;
                    onReady();
                }
            }
        };
    }

    const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

    // Keys reach the PC in the order they come, each after the last: a
    // character typed takes a moment, and an Enter must not pass it.
    function enqueue(action) {
        typing = typing.then(action).catch(() => {});
        return typing;
    }

    // Sends a key of the person's keyboard, pressed or let go.
    function sendKey(code, pressed) {
        return enqueue(() => {
            if (code === shift || code === keyCodes.ShiftRight) shiftHeld = pressed;
            ci.sendKeyEvent(code, pressed);
        });
    }

    // Types text at the prompt, key by key ("\n" is Enter), after what is
    // being typed already. Shift goes down for the characters that need it,
    // and up for those that do not while the person holds it.
    function type(text) {
        return enqueue(async () => {
            for (const character of text) {
                const codes = keysOf(character);
                if (!codes || !ci) continue;
                const key = codes[codes.length - 1];
                const shiftChange = (codes.length === 2) !== shiftHeld;
                if (shiftChange) ci.sendKeyEvent(shift, !shiftHeld);
                ci.sendKeyEvent(key, true);
                await pause(20);
                ci.sendKeyEvent(key, false);
                if (shiftChange) ci.sendKeyEvent(shift, shiftHeld);
                await pause(20);
            }
        });
    }

    // The PC runs while the page is shown, and is paused while it is hidden:
    // a page nobody looks at costs no processor time. The keys typed
    // meanwhile wait in the emulator for its resumption.
    function followVisibility() {
        if (!ci) return;
        const hidden = document.visibilityState === "hidden";
        if (hidden) {
            ci.pause();
        } else {
            ci.resume();
        }
        document.body.dataset.paused = String(hidden);
    }

    // An idle PC at the prompt costs little: the emulator sleeps by a round
    // trip of messages, worker to page and back, with no timer; at the DOS
    // prompt it sleeps a millisecond at each look at the keyboard, a
    // thousand round trips a second that keep a core busy. Once the PC has
    // run only briefly between its sleeps several times in a row, the page
    // answers its next sleeps after idleSleepMs (three frames of a 60 Hz
    // screen) instead; at once again when a key goes to it, for a second
    // after it, and once it runs for longer (boot, a program). The PC's
    // time runs slower meanwhile, and so does its cursor's blink, each
    // blink a frame that the browser composites: WebKitGTK without a GPU
    // took 0.05 of a core less at 50 ms than at 33.
    const briefRunMs = 3;
    const idleAfterRuns = 20;
    const idleSleepMs = 50;
    // After a key or a button, the command it starts runs at full speed:
    // its own runs between sleeps may be brief too (VRES setting the mode
    // again), and answered later they took seconds.
    const awakeAfterInputMs = 1000;
    function answerIdleSleepsLater(ci) {
        const send = ci.sendClientMessage.bind(ci);
        let answered = performance.now();
        let briefRuns = 0;
        let later = null;
        let awakeUntil = 0;
        const answer = (props) => {
            later = null;
            answered = performance.now();
            send("wc-sync-sleep", props);
        };
        ci.sendClientMessage = (name, props, ...rest) => {
            if (name !== "wc-sync-sleep") {
                send(name, props, ...rest);
                briefRuns = 0;
                awakeUntil = performance.now() + awakeAfterInputMs;
                if (later) {
                    clearTimeout(later.timer);
                    answer(later.props);
                }
                return;
            }
            briefRuns = performance.now() - answered < briefRunMs ? briefRuns + 1 : 0;
            if (briefRuns < idleAfterRuns || performance.now() < awakeUntil ||
                document.body.dataset.state !== "ready") {
                answer(props);
            } else {
                later = { props, timer: setTimeout(() => answer(props), idleSleepMs) };
            }
        };
    }

    // Boots the PC of the machine type given, on the build asked for (null:
    // the browser's own).
    async function boot(machine, asked) {
        setState("starting", `Starting the emulated PC: ${choice.selectedOptions[0].textContent}…`);

        if (typeof WebAssembly !== "object") {
            fail("This browser cannot run the emulated PC: it has no WebAssembly.");
            return;
        }
        const build = asked ?? defaultBuild();
        if (!Object.hasOwn(builds, build)) {
            fail(`This page has no emulator build '${build}' (build= takes ${Object.keys(builds).join(", ")}).`);
            return;
        }
        const needs = vresBuilds.find((each) => each.name === build);
        if (!needs.runsHere()) {
            fail(`This browser cannot run the emulator's build ${build}: ${needs.lacking}.`);
            return;
        }
        document.body.dataset.build = build;
        if (typeof emulators !== "object") {
            fail("The emulator could not be loaded (emulators/emulators.js is missing or broken).");
            return;
        }
        if (location.protocol === "file:") {
            fail("This page runs its emulated PC only when a web server serves it: opened as a file, " +
                "it cannot load the PC's disk, vres.jsdos. Any static web server will do: for example, " +
                "run python3 -m http.server in the page's folder and open http://localhost:8000/ " +
                "(in a clone of VRES, tools/try serves it and opens it).");
            return;
        }
        emulators.pathPrefix = new URL("emulators/", document.baseURI).href;
        let bundle;
        try {
            const response = await fetch("vres.jsdos");
            if (!response.ok) throw new Error(`HTTP ${response.status}`);
            bundle = new Uint8Array(await response.arrayBuffer());
        } catch (error) {
            fail(`The emulated PC's disk, vres.jsdos, could not be loaded (${error.message}).`);
            return;
        }
        let started;
        try {
            const config = await emulators.bundleConfig(bundle);
            if (!config) throw new Error("the bundle has no dosbox.conf");
            config.dosboxConf = config.dosboxConf.replace(/^machine=.*$/m, `machine=${machine}`);
            const updated = await emulators.bundleUpdateConfig(bundle, config);
            started = await builds[build](updated);
        } catch (error) {
            fail(`The emulated PC did not start (${error && error.message ? error.message : error}).`);
            return;
        }
        ci = started;
        answerIdleSleepsLater(ci);
        followVisibility();
        const events = ci.events();
        const limit = setTimeout(() => {
            if (document.body.dataset.state === "starting") {
                fail(`The emulated PC did not reach the DOS prompt within ${bootLimitSeconds} s.`);
            }
        }, bootLimitSeconds * 1000);
        events.onStdout(consoleReader(() => {
            clearTimeout(limit);
            setState("ready", restarts === 0 ? "Ready: the DOS prompt waits."
                : `Ready: the DOS prompt waits. (Started again after the emulated PC failed: ${restartNote}.)`);
        }));
        events.onFrameSize(showFrameSize);
        events.onFrame(drawFrame);
        events.onExit(() => {
            if (!restarting) fail("The emulated PC stopped.");
        });
        showFrameSize(ci.width(), ci.height());
    }

    // The keyboard: a character as the person's keyboard layout types it;
    // any other key (Enter, the arrows, Ctrl, ...) as it is pressed and let
    // go; what a phone's keyboard types (no key codes), character by
    // character.
    const isCharacter = (event) => event.key.length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey;
    function keyDown(event) {
        if (!ci) return;
        if (isCharacter(event) && keysOf(event.key)) {
            event.preventDefault();
            type(event.key);
            return;
        }
        const code = keyCodes[event.code];
        if (code === undefined) return;
        event.preventDefault();
        if (event.repeat) sendKey(code, false);
        sendKey(code, true);
    }
    keys.addEventListener("keydown", keyDown);
    // A key pressed where nothing has the focus (the page just loaded, or
    // clicked beside its controls) goes to the PC too, and the keys after
    // it; Tab still moves through the page, and the browser keeps its
    // shortcuts.
    document.addEventListener("keydown", (event) => {
        if (event.target !== document.body || !ci || event.key === "Tab" ||
            event.ctrlKey || event.altKey || event.metaKey) return;
        keys.focus({ preventScroll: true });
        keyDown(event);
    });
    keys.addEventListener("keyup", (event) => {
        if (!ci || (isCharacter(event) && keysOf(event.key))) return;
        const code = keyCodes[event.code];
        if (code === undefined) return;
        event.preventDefault();
        sendKey(code, false);
    });
    keys.addEventListener("input", () => {
        const text = keys.value;
        keys.value = "";
        if (text) type(text);
    });
    keys.addEventListener("focus", () => document.body.classList.add("typing"));
    keys.addEventListener("blur", () => document.body.classList.remove("typing"));
    canvas.addEventListener("click", () => keys.focus());

    // After a button, what the person types goes to the PC, as after a
    // click on the screen; a tap leaves the focus where it is, where the
    // phone's keyboard would cover the result.
    const backToThePc = (event) => {
        if (event.pointerType !== "touch") keys.focus({ preventScroll: true });
    };
    for (const button of buttons) {
        button.addEventListener("click", (event) => {
            type(button.dataset.command + "\n");
            backToThePc(event);
        });
    }
    // Another PC is booted in a page of its own, the address naming it (and
    // the build, where the address named one): the
    // PC left behind goes with its page, and nothing of it (what it prints,
    // draws or throws as it ends) reaches the new one.
    function bootChosen() {
        if (choice.value === booted) return;
        const address = new URLSearchParams(location.search);
        address.set("pc", choice.value);
        address.delete("restarts");
        location.search = `?${address}`;
    }
    // A PC picked from the list's menu (a click, a tap) boots at once; the
    // keys step through the list without booting each PC they pass, and
    // the PC shown boots on Enter, or once the list loses the focus within
    // the page (not when the window does: it gets the focus back).
    let stepping = false;
    const steps = ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End", "PageUp", "PageDown"];
    choice.addEventListener("keydown", (event) => {
        if (event.key === "Enter") {
            event.preventDefault();
            stepping = false;
            bootChosen();
        } else if (steps.includes(event.key) || isCharacter(event)) {
            stepping = true;
        }
    });
    choice.addEventListener("pointerdown", () => { stepping = false; });
    choice.addEventListener("change", () => {
        if (!stepping) bootChosen();
    });
    choice.addEventListener("blur", () => {
        if (document.hasFocus()) bootChosen();
    });
    document.addEventListener("visibilitychange", followVisibility);
    // The emulator's own failures, which it throws rather than reports.
    window.addEventListener("error", (event) => {
        faulted(event.message || event.error || "an error");
    });
    window.addEventListener("unhandledrejection", (event) => {
        faulted(event.reason && event.reason.message ? event.reason.message : event.reason);
    });

    document.body.dataset.restarts = String(restarts);
    const asked = query.get("pc");
    if (asked && [...choice.options].some((option) => option.value === asked)) choice.value = asked;
    const booted = choice.value;
    boot(choice.value, query.get("build"));
})();
