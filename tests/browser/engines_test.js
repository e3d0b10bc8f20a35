// A browser that cannot start fails the browser tests with its reason, in
// each engine, rather than hanging or skipping: the program that the
// engine's variable names is one that ends at once (/bin/false), and
// engines.launch() rejects, naming the engine and the program.
//
//   node engines_test.js
"use strict";
const assert = require("node:assert/strict");
const path = require("node:path");
const { test } = require("node:test");
const engines = require(path.join(__dirname, "..", "..", "web", "engines.js"));

const cases = [
    { engine: "chromium", variable: "VRES_CHROMIUM", says: "chromium did not start (/bin/false)" },
    { engine: "firefox", variable: "VRES_FIREFOX", says: "firefox did not start (/bin/false)" },
    { engine: "webkit", variable: "VRES_WEBKIT_DRIVER", says: "WebKitGTK did not start (/bin/false," },
    { engine: "webkit", variable: "VRES_XVFB", says: "Xvfb ended (1) before it made a display" },
];

test("a browser that cannot start fails with its reason", async (t) => {
    for (const c of cases) {
        await t.test(`${c.engine}, ${c.variable}=/bin/false`, async () => {
            const before = process.env[c.variable];
            process.env[c.variable] = "/bin/false";
            try {
                await assert.rejects(engines.launch(c.engine), (error) => {
                    assert.ok(error.message.includes(c.says), error.message);
                    return true;
                });
            } finally {
                if (before === undefined) delete process.env[c.variable];
                else process.env[c.variable] = before;
            }
        });
    }
});
