// What the benchmarks share about their command lines: the help, which is
// the comment at the top of the benchmark's own file, and the refusal of a
// command line (exit 64).
"use strict";
const fs = require("node:fs");
const path = require("node:path");

// Prints the help of the benchmark FILE and exits 0.
function showHelp(file) {
    const text = fs.readFileSync(file, "utf8").split("\n").slice(1);
    process.stdout.write(text.slice(0, text.findIndex((line) => !line.startsWith("//")))
        .map((line) => line.replace(/^\/\/ ?/, "")).join("\n") + "\n");
    process.exit(0);
}

// Says why the command line of the benchmark FILE is refused, and exits 64.
function refuse(file, message) {
    const name = path.basename(file);
    process.stderr.write(`${name}: ${message}; see 'bench/${name} --help'\n`);
    process.exit(64);
}

module.exports = { showHelp, refuse };
