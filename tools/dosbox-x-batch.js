// Runs a batch file on an emulated PC: DOSBox-X (WebAssembly, from the npm
// package emulators) with an S3 VGA and its own video BIOS, headless. The
// files of DIR are drive C:, BATCH is called there, and what the DOS console
// shows from the batch's start to its end goes to standard output (CR LF);
// all that it shows goes to DIR/dosbox-x.log as it comes.
//
//   node tools/dosbox-x-batch.js [--cpu TYPE] DIR BATCH
//
//   --cpu TYPE  DOSBox-X's cputype: auto (the default), 8086, 286, 386, ...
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
if (args[0] === "--cpu") {
    if (args.length < 2 || !/^[a-z0-9_]+$/.test(args[1])) usage("--cpu takes a DOSBox-X cputype");
    cpu = args[1];
    args.splice(0, 2);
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

require(path.join(root, "node_modules", "emulators"));
const emulators = global.emulators;
emulators.pathPrefix = path.join(root, "node_modules", "emulators", "dist") + "/";

let console_text = "";
const log = path.join(dir, "dosbox-x.log");
fs.writeFileSync(log, "");

emulators.dosboxXNode([...files, { dosboxConf: conf, jsdosConf: { version: "8" } }])
    .then((ci) => {
        ci.events().onStdout((text) => {
            console_text += text;
            fs.appendFileSync(log, text);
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
