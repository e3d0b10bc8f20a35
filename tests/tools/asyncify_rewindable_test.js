// The functions of the emulator's asyncify build that can sleep, as
// tools/lib/asyncify-rewindable.js reads them from the installed package's
// wdosbox-x.wasm: a set that is not empty and names what the build's
// symbols say it must; read alike from small binaries made here; and a
// package that the reading does not expect (no export asyncify_start_unwind,
// no state global it sets, no function that reads it, an instruction it does
// not know) refused, by name, by tools/make-site and tools/dosbox-x-batch.
//
//   node asyncify_rewindable_test.js
"use strict";
const assert = require("node:assert/strict");
const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const { test } = require("node:test");
const { asyncifyModule } = require("./wasm_fixture.js");

const sourceDir = path.resolve(__dirname, "..", "..");
const buildDir = path.resolve(process.env.VRES_BUILD_DIR || path.join(sourceDir, "build"));
const modules = path.join(buildDir, "node_modules");
const dist = path.join(modules, "emulators", "dist");
const { derive, deriveFromPackage } = require(path.join(sourceDir, "tools", "lib", "asyncify-rewindable.js"));

// A folder of the test's own in its working folder, made anew.
function workFolder(name) {
    const dir = path.join(process.cwd(), name);
    fs.rmSync(dir, { recursive: true, force: true });
    fs.mkdirSync(dir, { recursive: true });
    return dir;
}

test("the installed package's set: not empty, and the functions its symbols name where they must be", () => {
    assert.ok(fs.existsSync(path.join(dist, "wdosbox-x.wasm")),
        `no emulators package in ${modules}: tools/setup dosbox-x installs it`);
    const { functions } = deriveFromPackage(dist);
    assert.ok(functions.length > 0, "the set is empty");
    const names = new Map(fs.readFileSync(path.join(dist, "wdosbox-x.js.symbols"), "utf8").split("\n")
        .map((line) => [Number(line.slice(0, line.indexOf(":"))), line.slice(line.indexOf(":") + 1)]));
    const named = new Set(functions.map((index) => names.get(index)));
    // What a sleep's stack holds where it wakes (the emulated CPU's loop, a
    // program's output closed), and what it holds where it cannot.
    for (const name of ["asyncify_sleep", "Normal_Loop()", "DOSBOX_RunMachine()", "CALLBACK_RunRealInt(unsigned char)",
        "LocalFile::Close()", "DOS_Shell::Execute(char*, char const*)"]) {
        assert.ok(named.has(name), `${name} is not in the set`);
    }
    for (const name of ["MODE::Run()", "DOS_Terminate(unsigned short, bool, unsigned char)"]) {
        assert.ok([...names.values()].includes(name), `the symbols name no ${name}`);
        assert.ok(!named.has(name), `${name} is in the set`);
    }
});

test("a small binary's set: the functions that read the state global, by the index a stack shows", () => {
    const wasm = asyncifyModule({ callers: 4, reading: [1, 3, 4] });
    assert.deepEqual(derive(wasm, "").functions, [1, 3, 4]);
    // The export's minified name, as the build's JavaScript gives it.
    const minified = asyncifyModule({ exportName: "Wg" });
    assert.deepEqual(derive(minified, 'x;_asyncify_start_unwind=wasmExports["Wg"];y').functions, [1, 2]);
});

// Packages that the reading does not expect, and the words that name what changed.
const unexpected = [
    { what: "no export asyncify_start_unwind", wasm: asyncifyModule({ exportName: null }),
        says: "it exports no function asyncify_start_unwind (looked for the export 'asyncify_start_unwind')" },
    { what: "the export under another name than its JavaScript gives", wasm: asyncifyModule({ exportName: "Xy" }),
        js: '_asyncify_start_unwind=wasmExports["Wg"]', says: "it exports no function asyncify_start_unwind (looked for the export 'Wg')" },
    { what: "no global set", wasm: asyncifyModule({ setsState: false }),
        says: "its asyncify_start_unwind sets no global to a constant, where one global, Asyncify's state, was expected" },
    { what: "no function reads the global", wasm: asyncifyModule({ reading: [] }),
        says: "no function reads Asyncify's state global (global 0)" },
    { what: "an instruction it does not know", wasm: asyncifyModule({ unknownOpcode: 0xf0 }),
        says: "an instruction 0xf0 it does not know, in function 2" },
    { what: "not WebAssembly", wasm: Buffer.from("wdosbox-x.wasm\n"), says: "it is not a WebAssembly binary" },
];

// An emulators package in BUILD/node_modules whose build is the binary WASM
// (and JS its JavaScript), the rest of it the installed package's.
function packageWith(build, wasm, js = "") {
    const emulators = path.join(build, "node_modules", "emulators");
    fs.mkdirSync(path.join(emulators, "dist"), { recursive: true });
    for (const file of fs.readdirSync(dist)) {
        const to = path.join(emulators, "dist", file);
        if (file === "wdosbox-x.wasm") fs.writeFileSync(to, wasm);
        else if (file === "wdosbox-x.js") fs.writeFileSync(to, js);
        else if (!fs.statSync(path.join(dist, file)).isDirectory()) fs.symlinkSync(path.join(dist, file), to);
    }
    for (const file of ["package.json", "LICENSE"]) {
        fs.symlinkSync(path.join(modules, "emulators", file), path.join(emulators, file));
    }
    fs.symlinkSync(path.join(modules, "pngjs"), path.join(build, "node_modules", "pngjs"));
    return path.join(emulators, "dist");
}

test("a package the reading does not expect is refused, naming what changed", async (t) => {
    const work = workFolder("asyncify-rewindable");
    const program = path.join(work, "VRES.COM");
    fs.writeFileSync(program, Buffer.from([0xc3]));
    fs.writeFileSync(path.join(work, "RUN.BAT"), "@ECHO OFF\r\n");
    for (const [i, { what, wasm, js = "", says }] of unexpected.entries()) {
        await t.test(what, () => {
            assert.throws(() => derive(wasm, js), { message: says });
            const build = path.join(work, `build-${i}`);
            const packageDist = packageWith(build, wasm, js);
            const refusal = `cannot find the functions that can sleep in ${path.join(packageDist, "wdosbox-x.wasm")}: ${says}`;

            const site = spawnSync(path.join(sourceDir, "tools", "make-site"),
                ["--out", path.join(work, `site-${i}`), "--program", program, "--emulators", packageDist],
                { encoding: "utf8" });
            assert.equal(site.stderr, `make-site: ${refusal}\n`, "tools/make-site");
            assert.equal(site.status, 1, "tools/make-site");
            assert.ok(!fs.existsSync(path.join(work, `site-${i}`)), "tools/make-site left a page");

            const batch = spawnSync(path.join(sourceDir, "tools", "dosbox-x-batch"), [work, "RUN.BAT"],
                { encoding: "utf8", env: { ...process.env, VRES_BUILD_DIR: build } });
            assert.equal(batch.stderr, `dosbox-x-batch.js: ${refusal}\n`, "tools/dosbox-x-batch");
            assert.equal(batch.status, 1, "tools/dosbox-x-batch");
        });
    }
});
