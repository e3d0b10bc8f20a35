// The sleeps of DOSBox-X's asyncify build (wdosbox-x.wasm of the emulators
// package), kept out of the code that cannot wake from them.
//
// That build pauses the emulated PC by unwinding the WebAssembly stack into
// a buffer and, when woken, by winding it up again (Emscripten's Asyncify).
// Its import syncSleep is called all the time, and sleeps when 24 ms have
// passed since the last wake. Two of its functions cannot be wound up again:
// a sleep taken while they run (a BIOS call inside them runs the emulated
// CPU, which calls syncSleep) ends, on waking, on "unreachable" or on "null
// function or function signature mismatch". The console device does so as it
// clears the screen (ESC [2J, which the shell writes as it starts), MODE as it
// sets the lines. Whether 24 ms run out in there is a matter of speed: it
// happened in 12 of 47 boots in WebKit, now and then under node, and every
// time in Chromium when every sleep is taken.
//
// guardSleeps wraps WebAssembly.instantiate so that the build's syncSleep
// declines those sleeps: the PC runs on, and sleeps at the next call outside
// them. It decides every sleep itself, by the package's own rule (24 ms since
// the last wake, or a sleep that must not be skipped), and hands the package
// only those it takes, as sleeps that must not be skipped: so it knows that
// the next call is the one that winds the stack up again, which it always
// passes. With every set, it takes every sleep it can (the page's
// ?sleep=every), the harshest timing, at which the two functions fail at once
// without this guard.
//
// The page runs it in the emulator's worker (try.js puts it before the
// worker's code), tools/dosbox-x-batch.js in node.
"use strict";
(() => {
    // wdosbox-x.wasm's functions that a sleep must not unwind, by the index
    // that stack traces show them by (wasm-function[INDEX]), as the
    // package's wdosbox-x.js.symbols names them.
    const unrewindable = {
        7818: "device_CON::Write(unsigned char const*, unsigned short*)",
        9261: "MODE::Run()",
    };
    // The package's own: a skippable sleep is taken 24 ms after the last wake.
    const skippableGapMs = 24;

    function insideUnrewindable() {
        const limit = Error.stackTraceLimit;
        Error.stackTraceLimit = 200;
        const stack = String(new Error().stack);
        Error.stackTraceLimit = limit;
        for (const found of stack.matchAll(/wasm-function\[(\d+)\]/g)) {
            if (Object.hasOwn(unrewindable, found[1])) return true;
        }
        return false;
    }

    function guardedSleep(syncSleep, every) {
        let windingUp = false;
        let lastWake = Date.now();
        return function syncSleepGuarded(ms, nonSkippable) {
            if (windingUp) {
                windingUp = false;
                lastWake = Date.now();
                return syncSleep(ms, nonSkippable);
            }
            if (!nonSkippable && !every && Date.now() - lastWake < skippableGapMs) return undefined;
            if (insideUnrewindable()) return undefined;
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
    // scope instantiates (the emulator's) is guarded.
    function guardSleeps(scope, { every = false } = {}) {
        const instantiate = scope.WebAssembly.instantiate;
        scope.WebAssembly.instantiate = function (module, imports, ...rest) {
            for (const space of Object.values(imports || {})) {
                for (const [name, value] of Object.entries(space || {})) {
                    if (typeof value === "function" && value.name === "syncSleep") {
                        space[name] = guardedSleep(value, every);
                    }
                }
            }
            return instantiate.call(this, module, imports, ...rest);
        };
    }

    if (typeof module === "object" && module.exports) {
        module.exports = { guardSleeps, unrewindable };
    } else if (typeof importScripts === "function") {
        guardSleeps(self, self.vresSleeps || {});
    }
})();
