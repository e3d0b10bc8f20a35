// The guard of the asyncify build's sleeps (site/asyncify-sleeps.js) in each
// engine's own worker, as the page runs it: a small module in the build's
// shape (tests/tools/wasm_fixture.js: its function 2 calls function 1, which
// calls the import syncSleep) run with every sleep taken that may be. With
// both functions in the set, the guard takes the sleep, and declines it at a
// stack deeper than the engine shows whole; with function 2 outside the set,
// it declines it. An engine whose stack traces the guard cannot read, or
// whose limit it misjudges, fails here.
//
//   node engines_sleeps_test.js
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { test } = require("node:test");
const browser = require("./browser.js");
const { asyncifyModule } = require("../tools/wasm_fixture.js");

// The worker: the guard run first, as the page's worker runs it, given the
// set of the address (?set=1,2); then the module, its export run called at
// the JavaScript depth asked (a recursion that keeps its frames); how many
// of the sleeps reached the module's own syncSleep.
const worker = `"use strict";
self.vresSleeps = { every: true, functions: new URL(location.href).searchParams.get("set").split(",").map(Number) };
importScripts("asyncify-sleeps.js");
onmessage = async () => {
    let slept = 0;
    const bytes = await (await fetch("module.wasm")).arrayBuffer();
    const { instance } = await WebAssembly.instantiate(bytes, { env: { syncSleep: function syncSleep() { slept++; } } });
    const deeper = (depth) => {
        const done = depth <= 0 ? instance.exports.run() : deeper(depth - 1);
        return done;
    };
    deeper(0);
    const shallow = slept;
    // The call that winds the stack up again, where a sleep was taken.
    if (shallow > 0) deeper(0);
    const before = slept;
    deeper(1100);
    postMessage({ shallow, deep: slept - before });
};
`;
const page = `"use strict";
window.results = {};
for (const set of ["1,2", "1"]) {
    const started = new Worker("worker.js?set=" + set);
    started.onmessage = (event) => { window.results[set] = event.data; };
    started.onerror = (event) => { window.results[set] = { error: String(event.message) }; };
    started.postMessage(null);
}
`;

test("the guard reads each engine's stacks: it sleeps where every frame is of the set, and declines elsewhere", async (t) => {
    const site = browser.workFolder("engines-sleeps");
    fs.copyFileSync(path.join(browser.sourceDir, "site", "asyncify-sleeps.js"), path.join(site, "asyncify-sleeps.js"));
    fs.writeFileSync(path.join(site, "module.wasm"), asyncifyModule());
    fs.writeFileSync(path.join(site, "worker.js"), worker);
    fs.writeFileSync(path.join(site, "page.js"), page);
    fs.writeFileSync(path.join(site, "index.html"),
        '<!DOCTYPE html><html><head><meta charset="utf-8"><title>sleeps</title></head><body><script src="page.js"></script></body></html>\n');
    const { server, address, errors } = await browser.serveFolder(site);
    t.after(() => server.close());
    for (const engine of browser.engines.names) {
        await t.test(engine, async () => {
            const opened = await browser.engines.launch(engine);
            try {
                const tab = await opened.open(address);
                // Each sleep of the deep call reads a stack of a thousand
                // frames: on two busy cores Chromium's took over 30 s.
                const results = await tab.waitFor(() => Object.keys(window.results).length === 2 && window.results, null,
                    "the workers' results", browser.bootLimitMs);
                assert.deepEqual(results, { "1,2": { shallow: 1, deep: 0 }, "1": { shallow: 0, deep: 0 } }, engine);
                assert.deepEqual(errors, []);
                await tab.close();
            } finally {
                await opened.close();
            }
        });
    }
});
