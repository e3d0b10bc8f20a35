// The guard of the asyncify build's sleeps (site/asyncify-sleeps.js): the
// stack traces of V8, SpiderMonkey and JavaScriptCore read frame by frame
// (the samples below were captured in Chromium, Firefox and WebKitGTK as a
// WebAssembly function 2 called function 1, which called an import named
// syncSleep); a sleep taken only where every WebAssembly frame is of the set,
// and declined where the stack is cut short or in a form it does not read;
// and, under node, the guard wrapped around a small module's syncSleep.
//
//   node asyncify_sleeps_test.js
"use strict";
const assert = require("node:assert/strict");
const path = require("node:path");
const { test } = require("node:test");
const { asyncifyModule } = require("./wasm_fixture.js");

const sourceDir = path.resolve(__dirname, "..", "..");
const { guardSleeps, stackFrames, sleepIsSafe, framesShown } = require(path.join(sourceDir, "site", "asyncify-sleeps.js"));

const captured = {
    chromium: [
        "Error",
        "    at syncSleep (blob:http://127.0.0.1:32889/38eeb2b1-638a-41ec-8c31-406e17671808:10:107)",
        "    at wasm://wasm/b93c4b8a:wasm-function[1]:0x28",
        "    at wasm://wasm/b93c4b8a:wasm-function[2]:0x2d",
        "    at entry (blob:http://127.0.0.1:32889/38eeb2b1-638a-41ec-8c31-406e17671808:11:41)",
        "    at onmessage (blob:http://127.0.0.1:32889/38eeb2b1-638a-41ec-8c31-406e17671808:12:5)",
    ].join("\n"),
    firefox: [
        "syncSleep@blob:http://127.0.0.1:32889/689bcfb3-5846-440e-8319-7ad80dde527a:10:107",
        "@blob:http://127.0.0.1:32889/689bcfb3-5846-440e-8319-7ad80dde527a line 10 > WebAssembly.instantiate:wasm-function[1]:0x28",
        "@blob:http://127.0.0.1:32889/689bcfb3-5846-440e-8319-7ad80dde527a line 10 > WebAssembly.instantiate:wasm-function[2]:0x2d",
        "entry@blob:http://127.0.0.1:32889/689bcfb3-5846-440e-8319-7ad80dde527a:11:41",
        "onmessage@blob:http://127.0.0.1:32889/689bcfb3-5846-440e-8319-7ad80dde527a:12:5",
        "",
    ].join("\n"),
    webkit: [
        "syncSleep@blob:http://127.0.0.1:32889/db235eb8-e376-4127-843d-6aece66e9178:10:116",
        "1@<?>:wasm-function[1]",
        "2@<?>:wasm-function[2]",
        "entry@blob:http://127.0.0.1:32889/db235eb8-e376-4127-843d-6aece66e9178:11:42",
        "@blob:http://127.0.0.1:32889/db235eb8-e376-4127-843d-6aece66e9178:12:10",
    ].join("\n"),
};
const js = { wasm: null };

test("each engine's stack trace is read frame by frame, its WebAssembly functions by their index", () => {
    for (const [engine, stack] of Object.entries(captured)) {
        assert.deepEqual(stackFrames(stack), [js, { wasm: 1 }, { wasm: 2 }, js, js], engine);
    }
});

test("a sleep is taken only where every WebAssembly frame is of the set and the whole stack is read", () => {
    const chromium = captured.chromium.split("\n");
    const cases = [
        { what: "every frame of the set", stack: captured.chromium, set: [1, 2], safe: true },
        { what: "the outer frame outside the set", stack: captured.chromium, set: [1], safe: false },
        { what: "the inner frame outside the set", stack: captured.webkit, set: [2], safe: false },
        { what: "no WebAssembly frame", stack: [chromium[0], chromium[1], chromium[4]].join("\n"), set: [1, 2], safe: false },
        { what: "as many frames as the engine shows: cut short", stack: captured.firefox, set: [1, 2], shown: 5, safe: false },
        { what: "one frame fewer than the engine shows", stack: captured.firefox, set: [1, 2], shown: 6, safe: true },
        { what: "a WebAssembly frame named, not indexed", set: [1, 2], safe: false,
            stack: captured.chromium.replace("wasm://wasm/b93c4b8a:wasm-function[1]:0x28", "$sleep (wasm://wasm/b93c4b8a:0x28)") },
        { what: "a JavaScriptCore WebAssembly frame without its index", set: [1, 2], safe: false,
            stack: captured.webkit.replace("1@<?>:wasm-function[1]", "sleep@<?>:wasm") },
        { what: "a line of no engine's form", stack: `${captured.webkit}\nsomething else`, set: [1, 2], safe: false },
        { what: "V8's header alone", stack: "Error", set: [1, 2], safe: false },
        { what: "no stack", stack: undefined, set: [1, 2], safe: false },
    ];
    for (const { what, stack, set, shown = 1000, safe } of cases) {
        assert.equal(sleepIsSafe(stack, new Set(set), shown), safe, what);
    }
});

test("node shows as many frames as the guard asks", () => {
    Error.stackTraceLimit = 10;
    assert.equal(framesShown(), 1000);
});

// The small module's syncSleep guarded with the set given, every sleep taken
// that may be: run(depth) calls its export run at a JavaScript depth of
// depth frames; the calls that reached the package's own syncSleep.
async function guardedModule(functions) {
    const calls = [];
    const scope = { WebAssembly: { instantiate: (...args) => WebAssembly.instantiate(...args) } };
    guardSleeps(scope, { every: true, functions });
    const { instance } = await scope.WebAssembly.instantiate(asyncifyModule(), {
        env: { syncSleep: function syncSleep(ms, nonSkippable) { calls.push([ms, nonSkippable]); } },
    });
    const deeper = (depth) => depth <= 0 ? instance.exports.run() : deeper(depth - 1);
    return { calls, run: (depth = 0) => deeper(depth) };
}

test("under node, the guarded syncSleep sleeps where the set holds every frame, and declines elsewhere", async () => {
    const taken = await guardedModule([1, 2]);
    taken.run();
    assert.deepEqual(taken.calls, [[0, true]], "a sleep where every frame is of the set");
    // The next call winds the stack up again: passed as it comes.
    taken.run();
    assert.deepEqual(taken.calls, [[0, true], [undefined, undefined]], "the call that winds up again");
    // Deeper than the engine shows: cut short.
    taken.run(1000);
    assert.equal(taken.calls.length, 2, "a sleep at a stack cut short");

    const declined = await guardedModule([1]);
    declined.run();
    declined.run();
    assert.deepEqual(declined.calls, [], "a sleep with a frame outside the set");

    assert.throws(() => guardSleeps({ WebAssembly: {} }, { functions: [] }), /no functions that can sleep were given/);
});
