// The sleeps of DOSBox-X's asyncify build (wdosbox-x.wasm of the emulators
// package), taken only where the build can wake from them.
//
// That build pauses the emulated PC by unwinding the WebAssembly stack into
// a buffer and, when woken, by winding it up again (Emscripten's Asyncify).
// Its import syncSleep is called all the time, and sleeps when 24 ms have
// passed since the last wake. Only the functions that the Asyncify pass
// instrumented can be unwound and wound up again: those whose code reads
// Asyncify's state global (tools/lib/asyncify-rewindable.js finds them in the
// package's binary; tools/make-site writes them into the page's
// asyncify-rewindable.json). A sleep taken while any other function is on
// the stack runs that function from its start again on waking, and the build
// ends on "null function or function signature mismatch" or "unreachable":
// DOS closing a program's output file as the program ends (VRES 350 >
// OUT.TXT), MODE as it sets the lines, the console device as it clears the
// screen. Whether 24 ms run out in there is a matter of speed.
//
// guardSleeps wraps WebAssembly.instantiate so that the build's syncSleep
// declines every sleep whose stack holds a WebAssembly frame outside that
// set, and every sleep whose stack it cannot read whole (cut short by the
// engine, or in a form it does not know): the PC runs on, and sleeps at a
// later call. It decides every sleep itself, by the package's own rule (24
// ms since the last wake, or a sleep that must not be skipped), and hands
// the package only those it takes, as sleeps that must not be skipped: so it
// knows that the next call is the one that winds the stack up again, which
// it always passes. With every set, it takes every sleep it can (the page's
// ?sleep=every), the harshest timing.
//
// The page runs it in the emulator's worker (try.js puts it before the
// worker's code, with the set), tools/dosbox-x-batch.js in node.
"use strict";
(() => {
    // The package's own: a skippable sleep is taken 24 ms after the last wake.
    const skippableGapMs = 24;
    // The frames asked of the engine; an engine may show fewer (SpiderMonkey
    // shows 128 at most).
    const framesAsked = 1000;

    // The frames of a stack trace, as V8 (Chromium, node), SpiderMonkey
    // (Firefox) and JavaScriptCore (WebKit) write them, from the innermost:
    // { wasm: INDEX } for a WebAssembly function (wasm-function[INDEX]),
    // { wasm: null } for any other. null where a line is none of these forms,
    // or a WebAssembly frame is not named by its index.
    //   V8:             "Error", then "    at NAME (URL:LINE:COLUMN)",
    //                   "    at wasm://wasm/HASH:wasm-function[INDEX]:0xOFFSET"
    //   SpiderMonkey:   "NAME@URL:LINE:COLUMN",
    //                   "@URL line N > WebAssembly.instantiate:wasm-function[INDEX]:0xOFFSET"
    //   JavaScriptCore: "NAME@URL:LINE:COLUMN", "INDEX@<?>:wasm-function[INDEX]"
    function stackFrames(stack) {
        if (typeof stack !== "string") return null;
        const lines = stack.split("\n");
        while (lines.length > 0 && lines.at(-1) === "") lines.pop();
        const v8 = lines.length > 0 && /^\s+at /.test(lines[1] ?? "") && !/^\s+at /.test(lines[0]);
        if (v8) lines.shift();
        const frames = [];
        for (const line of lines) {
            if (v8 ? !/^\s+at \S/.test(line) : !/^[^@]*@\S/.test(line)) return null;
            const wasm = /wasm-function\[(\d+)\]/.exec(line);
            if (wasm) {
                frames.push({ wasm: Number(wasm[1]) });
            } else if (/wasm:\/\/|WebAssembly\.|\[wasm code\]|@<\?>/.test(line)) {
                return null;
            } else {
                frames.push({ wasm: null });
            }
        }
        return frames;
    }

    // The stack of the caller, as the engine writes it, with all the frames
    // it shows. The limit stays raised: JavaScriptCore, raised and lowered
    // again around each look, came to show 100 frames in a deep stack as if
    // never raised.
    function currentStack() {
        if (Error.stackTraceLimit !== framesAsked) Error.stackTraceLimit = framesAsked;
        return String(new Error().stack);
    }

    // How many frames the engine shows at most: a stack trace of as many is
    // taken as cut short. The recursion keeps its frames: JavaScriptCore
    // drops the frame of a strict function that returns a call's value (a
    // tail call).
    function framesShown() {
        const deeper = (depth) => {
            const stack = depth === 0 ? currentStack() : deeper(depth - 1);
            return stack;
        };
        const frames = stackFrames(deeper(framesAsked + 10));
        return frames ? Math.min(frames.length, framesAsked) : 0;
    }

    // Whether a sleep may be taken at the stack given: every frame read,
    // fewer than the engine shows at most, at least one of WebAssembly, and
    // every WebAssembly frame one of the functions that can be wound up again.
    function sleepIsSafe(stack, rewindable, shown) {
        const frames = stackFrames(stack);
        if (!frames || frames.length >= shown) return false;
        const wasm = frames.filter((frame) => frame.wasm !== null);
        return wasm.length > 0 && wasm.every((frame) => rewindable.has(frame.wasm));
    }

    function guardedSleep(syncSleep, rewindable, every, shown) {
        let windingUp = false;
        let lastWake = Date.now();
        return function syncSleepGuarded(ms, nonSkippable) {
            if (windingUp) {
                windingUp = false;
                lastWake = Date.now();
                return syncSleep(ms, nonSkippable);
            }
            if (!nonSkippable && !every && Date.now() - lastWake < skippableGapMs) return undefined;
            if (!sleepIsSafe(currentStack(), rewindable, shown)) return undefined;
            windingUp = true;
            try {
                return syncSleep(nonSkippable ? ms : 0, true);
            } catch (error) {
                windingUp = false;
                throw error;
            }
        };
    }

    // From now on, the syncSleep import of every WebAssembly module that
    // scope instantiates (the emulator's) is guarded, by the set of
    // functions given (asyncify-rewindable.json's "functions").
    function guardSleeps(scope, { every = false, functions } = {}) {
        if (!Array.isArray(functions) || functions.length === 0) {
            throw new Error("asyncify-sleeps.js: no functions that can sleep were given");
        }
        const rewindable = new Set(functions);
        const shown = framesShown();
        const instantiate = scope.WebAssembly.instantiate;
        scope.WebAssembly.instantiate = function (module, imports, ...rest) {
            for (const space of Object.values(imports || {})) {
                for (const [name, value] of Object.entries(space || {})) {
                    if (typeof value === "function" && value.name === "syncSleep") {
                        space[name] = guardedSleep(value, rewindable, every, shown);
                    }
                }
            }
            return instantiate.call(this, module, imports, ...rest);
        };
    }

    if (typeof module === "object" && module.exports) {
        module.exports = { guardSleeps, stackFrames, sleepIsSafe, framesShown };
    } else if (typeof importScripts === "function") {
        guardSleeps(self, self.vresSleeps || {});
    }
})();
