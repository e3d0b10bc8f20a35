// Runs a batch file on an emulated PC: DOSBox-X (WebAssembly, from the npm
// package emulators) with an S3 VGA and its own video BIOS, headless. The
// files of DIR are drive C:, BATCH is called there, and what the DOS console
// shows from the batch's start to its end goes to standard output (CR LF);
// all that it shows goes to DIR/dosbox-x.log as it comes.
//
//   node tools/dosbox-x-batch.js [--cpu TYPE] [--screenshot PNG TEXT] DIR BATCH
//
//   --cpu TYPE            DOSBox-X's cputype: auto (the default), 8086, 286,
//                         386, ...
//   --screenshot PNG TEXT once the console has shown TEXT, wait a moment and
//                         write the emulated screen to the file PNG, then end;
//                         the batch should wait (PAUSE > NUL) to keep its
//                         screen in place
//
// A failure to start ends with status 1; a bad command line with status 64.
// The emulator runs on this process's own thread, so no timer of its own can
// stop a hang: tools/dosbox-x-batch runs it under a timeout.
"use strict";
const fs = require("fs");
const path = require("path");

const root = path.join(__dirname, "..");
const startMark = "=== batch start";
const endMark = "=== batch end";

function usage(message) {
    process.stderr.write(`dosbox-x-batch: ${message}\nusage: dosbox-x-batch [--cpu TYPE] DIR BATCH\n`);
    process.exit(64);
}

const args = process.argv.slice(2);
let cpu = "auto";
let screenshot = null;
for (;;) {
    if (args[0] === "--cpu") {
        if (args.length < 2 || !/^[a-z0-9_]+$/.test(args[1])) usage("--cpu takes a DOSBox-X cputype");
        cpu = args[1];
        args.splice(0, 2);
    } else if (args[0] === "--screenshot") {
        if (args.length < 3) usage("--screenshot takes a file and a text");
        screenshot = { file: args[1], text: args[2] };
        args.splice(0, 3);
    } else {
        break;
    }
}
if (args.length !== 2) usage("DIR and BATCH are needed");
const [dir, batch] = args;
if (!/^[A-Z0-9_]{1,8}\.BAT$/i.test(batch)) usage("BATCH must be a DOS name such as RUN.BAT");

const conf = `[sdl]
autolock=false
[dosbox]
machine=svga_s3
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
    .filter((entry) => entry.isFile() && entry.name !== "dosbox-x.log")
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

require(path.join(root, "node_modules", "emulators"));
const emulators = global.emulators;
emulators.pathPrefix = path.join(root, "node_modules", "emulators", "dist") + "/";

let console_text = "";
const log = path.join(dir, "dosbox-x.log");
fs.writeFileSync(log, "");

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
            fs.appendFileSync(log, text);
            if (screenshot && !shooting && console_text.includes(screenshot.text)) {
                // A moment for the emulator to draw the last text.
                shooting = true;
                setTimeout(() => {
                    if (!frame) {
                        process.stderr.write("dosbox-x-batch: the emulator drew no screen\n");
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
        process.stderr.write(`dosbox-x-batch: the emulator did not start: ${error}\n`);
        process.exit(1);
    });
