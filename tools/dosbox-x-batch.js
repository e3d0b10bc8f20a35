#!/usr/bin/env node
// Usage: tools/dosbox-x-batch.js [OPTION...] DIR BATCH
//
// Runs a batch file on an emulated PC: DOSBox-X (WebAssembly, from the npm
// package emulators), headless. The files of DIR are drive C:, BATCH is
// called there, and what the DOS console shows from the batch's start to its
// end goes to standard output (CR LF). tools/dosbox-x-batch runs it under a
// timeout: the emulator runs on this process's own thread, so no timer of its
// own can stop a hang.
//
//   --machine TYPE   DOSBox-X's machine type: {dosbox-x machine}
//                    (tools/lib/machines)
//   --cpu TYPE       DOSBox-X's cputype: {dosbox-x cpu}
//   --console FILE   also write all that the console shows to FILE, as it
//                    comes
//   --screenshot PNG once the console has shown the text of --after, wait a
//   --after TEXT     moment, write the emulated screen to the file PNG and
//                    end; the batch should wait (PAUSE > NUL) to keep its
//                    screen in place
//   -h, --help       show this and exit
//   --version        show the version and exit
//
// The npm packages are those that tools/setup installs in the build folder
// (VRES_BUILD_DIR, or build/), in node_modules/. Exit status: 0 once the
// batch has ended; 1 when the emulator failed or is not installed; 64 for a
// command line it refuses. SIGINT and SIGTERM end it at once (130, 143 as a
// shell reports them), but for the moment it writes the picture.
"use strict";
// V8's baseline WebAssembly compiler alone: the optimising tier would compile
// the whole emulator again in the background, which costs a short run about
// as much processor time as the run itself. Set before anything is compiled.
require("v8").setFlagsFromString("--liftoff-only");
const fs = require("fs");
const path = require("path");
const { parseArgs } = require("util");

const root = path.join(__dirname, "..");
const modules = path.join(path.resolve(root, process.env.VRES_BUILD_DIR || "build"), "node_modules");
const startMark = "=== batch start";
const endMark = "=== batch end";

const name = "dosbox-x-batch.js";

function refuse(message) {
    process.stderr.write(`${name}: ${message}; see 'tools/${name} --help'\n`);
    process.exit(64);
}

// "a", "a or b", "a, b or c", as the bash tools say it.
const either = (words) => words.length < 2 ? words.join("") : `${words.slice(0, -1).join(", ")} or ${words.at(-1)}`;

// What tools/lib/machines offers on an emulated PC for a setting, its default first.
function offered(pc, setting) {
    const line = fs.readFileSync(path.join(root, "tools", "lib", "machines"), "utf8").split("\n")
        .map((text) => text.trim().split(/\s+/))
        .find((words) => words[0] === pc && words[1] === setting);
    return line.slice(2);
}

// The usage: this file's header comment, without its comment signs, a
// {PC SETTING} in a line replaced by what tools/lib/machines offers, a line
// longer than 78 characters broken as the bash tools' show_usage breaks it.
function usage() {
    const text = fs.readFileSync(__filename, "utf8").split("\n").slice(1);
    const comment = text.slice(0, text.findIndex((line) => !line.startsWith("//")))
        .map((line) => line.replace(/^\/\/ ?/, ""));
    return comment.map((line) => {
        const found = /^(.*)\{([a-z-]+) ([a-z]+)\}(.*)$/.exec(line);
        if (!found) return line;
        const [, start, pc, setting, rest] = found;
        const words = offered(pc, setting);
        const list = either([`${words[0]} (the default)`, ...words.slice(1)]) + rest;
        const indent = (/^( *[^ ](?:[^ ]| [^ ])*  +)/.exec(start) ?? /^( *)/.exec(start))[1].length;
        const lines = [];
        let shown = start;
        for (const word of list.split(" ").filter((w) => w !== "")) {
            if (/[^ ]/.test(shown) && shown.length + 1 + word.length > 78) {
                lines.push(shown.replace(/ $/, ""));
                shown = " ".repeat(indent);
            }
            if (/[^ ]$/.test(shown)) shown += " ";
            shown += word;
        }
        return [...lines, shown].join("\n");
    }).join("\n") + "\n";
}

// The command line, the GNU way: options anywhere, "--" ends them, a value
// as the next word or after "="; parseArgs reads it, and the refusals are
// worded as the bash tools word them.
const optionTypes = {
    machine: { type: "string" },
    cpu: { type: "string" },
    console: { type: "string" },
    screenshot: { type: "string" },
    after: { type: "string" },
    help: { type: "boolean", short: "h" },
    version: { type: "boolean" },
};
const { values, positionals, tokens } = parseArgs({
    args: process.argv.slice(2), options: optionTypes, strict: false, allowPositionals: true, tokens: true,
});
for (const token of tokens.filter((t) => t.kind === "option")) {
    const type = optionTypes[token.name]?.type;
    if (type === undefined) refuse(`unknown option ${token.rawName}`);
    if (type === "string" && token.value === undefined) refuse(`${token.rawName} needs a value`);
    if (type === "boolean" && token.inlineValue) refuse(`${token.rawName} takes no value`);
}
if (values.help) {
    process.stdout.write(usage());
    process.exit(0);
}
if (values.version) {
    process.stdout.write(`tools/${name} ${fs.readFileSync(path.join(root, "VERSION"), "utf8").split("\n")[0]}\n`);
    process.exit(0);
}
const options = { machine: "svga_s3", cpu: "auto", ...values };
for (const [option, setting] of [["machine", "machine"], ["cpu", "cpu"]]) {
    const words = offered("dosbox-x", setting);
    if (!words.includes(options[option])) {
        refuse(`--${option} takes ${either(words)} on DOSBox-X, not '${options[option]}'`);
    }
}
if ((options.screenshot === undefined) !== (options.after === undefined)) {
    refuse("--screenshot and --after go together");
}
const screenshot = options.screenshot === undefined ? null : { file: options.screenshot, text: options.after };
if (positionals.length !== 2) refuse("DIR and BATCH are needed, and nothing else");
const [dir, batch] = positionals;
if (!/^[A-Z0-9_]{1,8}\.BAT$/i.test(batch)) refuse(`BATCH must be a DOS file name such as RUN.BAT, not '${batch}'`);
const { cpu } = options;

// cycles=auto: 3000 cycles a millisecond in real mode, which every program
// run here is in, and the rest of each millisecond asleep. At cycles=max the
// emulator runs flat out while it waits, as its BIOS waits at each start for
// the real-time clock's update, which costs a start twice the processor time.
const conf = `[sdl]
autolock=false
[dosbox]
machine=${options.machine}
memsize=4
[cpu]
core=normal
cputype=${cpu}
cycles=auto
[mixer]
nosound=true
[speaker]
pcspeaker=false
[sblaster]
sbtype=none
[autoexec]
@ECHO OFF
MOUNT C .
C:
ECHO ${startMark}
CALL ${batch}
ECHO ${endMark}
`;

// The emulator reads each file from a fresh Uint8Array: a node Buffer, a view
// into a shared pool, arrives as garbage.
const files = fs.readdirSync(dir, { withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => ({
        path: entry.name,
        contents: new Uint8Array(fs.readFileSync(path.join(dir, entry.name))),
    }));

// A PNG file of 8-bit RGB pixels, without filters, from the emulator's RGB
// or RGBA frame.
function png(width, height, frame) {
    const { PNG } = require(path.join(modules, "pngjs"));
    return PNG.sync.write({ width, height, data: Buffer.from(frame.pixels) }, {
        colorType: 2,
        inputColorType: frame.channels === 3 ? 2 : 6,
        inputHasAlpha: frame.channels === 4,
        filterType: 0,
        deflateLevel: 9,
        deflateStrategy: 0,
    });
}

try {
    require(path.join(modules, "emulators"));
    require.resolve(path.join(modules, "pngjs"));
} catch (error) {
    process.stderr.write(`${name}: DOSBox-X is not installed (${modules}): run tools/setup dosbox-x first\n`);
    process.exit(1);
}
const emulators = global.emulators;
const dist = path.join(modules, "emulators", "dist");
// The build's sleeps taken only where it can wake from them, as on the page
// (site/asyncify-sleeps.js), by the functions that the package's own binary
// can wind up again: without it, a program's output redirected to a file
// failed a start in two.
let rewindable;
try {
    rewindable = require(path.join(root, "tools", "lib", "asyncify-rewindable.js")).deriveFromPackage(dist);
} catch (error) {
    process.stderr.write(`${name}: ${error.message}\n`);
    process.exit(1);
}
require(path.join(root, "site", "asyncify-sleeps.js")).guardSleeps(globalThis, { functions: rewindable.functions });
emulators.pathPrefix = dist + "/";

let console_text = "";
if (options.console) fs.writeFileSync(options.console, "");

emulators.dosboxXNode([...files, { dosboxConf: conf, jsdosConf: { version: "8" } }])
    .then((ci) => {
        let frame = null;
        let width = 0;
        let height = 0;
        ci.events().onFrameSize((w, h) => { width = w; height = h; });
        ci.events().onFrame((rgb, rgba) => {
            frame = rgb ? { pixels: rgb, channels: 3 } : { pixels: rgba, channels: 4 };
        });
        let shooting = false;
        ci.events().onStdout((text) => {
            console_text += text;
            if (options.console) fs.appendFileSync(options.console, text);
            if (screenshot && !shooting && console_text.includes(screenshot.text)) {
                // A moment for the emulator to draw the last text.
                shooting = true;
                setTimeout(() => {
                    if (!frame) {
                        process.stderr.write(`${name}: the emulator drew no screen\n`);
                        process.exit(1);
                    }
                    // A signal waits while the picture is written whole.
                    const ignored = () => {};
                    process.on("SIGINT", ignored).on("SIGTERM", ignored);
                    fs.writeFileSync(screenshot.file, png(width, height, frame));
                    process.exit(0);
                }, 1000);
            }
            const end = console_text.indexOf(endMark);
            if (end < 0) return;
            const start = console_text.indexOf(startMark);
            const from = start < 0 ? 0 : console_text.indexOf("\n", start) + 1;
            process.stdout.write(console_text.slice(from, end), () => process.exit(0));
        });
    })
    .catch((error) => {
        process.stderr.write(`${name}: the emulator did not start: ${error}\n`);
        process.exit(1);
    });
