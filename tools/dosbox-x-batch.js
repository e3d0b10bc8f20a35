#!/usr/bin/env node
// Runs a batch file on an emulated PC: DOSBox-X (WebAssembly, from the npm
// package emulators), headless. The files of DIR are drive C:, BATCH is
// called there, and what the DOS console shows from the batch's start to its
// end goes to standard output (CR LF). tools/dosbox-x-batch runs it under a
// timeout: the emulator runs on this process's own thread, so no timer of its
// own can stop a hang.
//
//   tools/dosbox-x-batch.js [OPTION...] DIR BATCH
//
//   --machine TYPE         DOSBox-X's machine type: svga_s3 (the default),
//                          ega, cga, hercules, mda, mcga, tandy, pcjr, ...
//   --cpu TYPE             DOSBox-X's cputype: auto (the default), 8086, 286,
//                          386, ...
//   --console FILE         also write all that the console shows to FILE, as
//                          it comes
//   --screenshot PNG TEXT  once the console has shown TEXT, wait a moment and
//                          write the emulated screen to the file PNG, then
//                          end; the batch should wait (PAUSE > NUL) to keep
//                          its screen in place
//   -h, --help             show this and exit
//
// Exit status: 0 once the batch has ended; 1 when the emulator failed or is
// not installed; 64 for a command line it refuses.
"use strict";
const fs = require("fs");
const path = require("path");

const root = path.join(__dirname, "..");
const startMark = "=== batch start";
const endMark = "=== batch end";

const name = "dosbox-x-batch.js";

function refuse(message) {
    process.stderr.write(`${name}: ${message}; see 'tools/${name} --help'\n`);
    process.exit(64);
}

// The command line, the GNU way: options anywhere, "--" ends them, a value
// as the next word or after "=".
const options = { machine: "svga_s3", cpu: "auto", console: null, screenshot: null };
const operands = [];
const args = process.argv.slice(2);
while (args.length > 0) {
    const word = args.shift();
    const [option, inline] = word.startsWith("--") && word.includes("=")
        ? [word.slice(0, word.indexOf("=")), word.slice(word.indexOf("=") + 1)]
        : [word, null];
    const value = () => {
        if (inline !== null) return inline;
        if (args.length === 0) refuse(`${option} needs a value`);
        return args.shift();
    };
    if (option === "-h" || option === "--help") {
        const text = fs.readFileSync(__filename, "utf8").split("\n").slice(1);
        const comment = text.slice(0, text.findIndex((line) => !line.startsWith("//")));
        process.stdout.write(comment.map((line) => line.replace(/^\/\/ ?/, "")).join("\n") + "\n");
        process.exit(0);
    } else if (option === "--machine" || option === "--cpu") {
        options[option.slice(2)] = value();
        if (!/^[a-z0-9_]+$/.test(options[option.slice(2)])) {
            refuse(`${option} takes a DOSBox-X ${option === "--cpu" ? "cputype" : "machine type"}, not '${options[option.slice(2)]}'`);
        }
    } else if (option === "--console") {
        options.console = value();
    } else if (option === "--screenshot") {
        const file = value();
        if (args.length === 0) refuse("--screenshot needs a file and a text");
        options.screenshot = { file, text: args.shift() };
    } else if (word === "--") {
        operands.push(...args.splice(0));
    } else if (word.startsWith("-") && word !== "-") {
        refuse(`unknown option ${option}`);
    } else {
        operands.push(word);
    }
}
if (operands.length !== 2) refuse("DIR and BATCH are needed, and nothing else");
const [dir, batch] = operands;
if (!/^[A-Z0-9_]{1,8}\.BAT$/i.test(batch)) refuse(`BATCH must be a DOS file name such as RUN.BAT, not '${batch}'`);
const { cpu, screenshot } = options;

const conf = `[sdl]
autolock=false
[dosbox]
machine=${options.machine}
memsize=4
[cpu]
core=normal
cputype=${cpu}
cycles=max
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

// A PNG file of 8-bit RGB pixels, from the emulator's RGB or RGBA frame.
function png(width, height, frame) {
    const zlib = require("zlib");
    const crcTable = Array.from({ length: 256 }, (_, n) => {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        return c >>> 0;
    });
    const crc32 = (bytes) => {
        let c = 0xffffffff;
        for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
        return (c ^ 0xffffffff) >>> 0;
    };
    const chunk = (type, data) => {
        const length = Buffer.alloc(4);
        length.writeUInt32BE(data.length);
        const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
        const crc = Buffer.alloc(4);
        crc.writeUInt32BE(crc32(body));
        return Buffer.concat([length, body, crc]);
    };
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header[8] = 8;  // bits per channel
    header[9] = 2;  // RGB
    const rows = Buffer.alloc(height * (1 + width * 3));
    for (let y = 0; y < height; ++y) {
        const row = y * (1 + width * 3);  // filter byte 0: none
        for (let x = 0; x < width; ++x) {
            const from = (y * width + x) * frame.channels;
            rows[row + 1 + x * 3] = frame.pixels[from];
            rows[row + 2 + x * 3] = frame.pixels[from + 1];
            rows[row + 3 + x * 3] = frame.pixels[from + 2];
        }
    }
    return Buffer.concat([
        Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
        chunk("IHDR", header),
        chunk("IDAT", zlib.deflateSync(rows, { level: 9 })),
        chunk("IEND", Buffer.alloc(0)),
    ]);
}

try {
    require(path.join(root, "node_modules", "emulators"));
} catch (error) {
    process.stderr.write(`${name}: DOSBox-X is not installed (node_modules/emulators): run tools/setup dosbox-x first\n`);
    process.exit(1);
}
const emulators = global.emulators;
emulators.pathPrefix = path.join(root, "node_modules", "emulators", "dist") + "/";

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
