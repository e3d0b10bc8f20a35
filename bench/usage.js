// What the benchmarks share: the help, which is the comment at the top of
// the benchmark's own file, the refusal of a command line (exit 64), a value
// that must be one of a list, and the summary of a figure's runs.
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

// VALUE of the benchmark FILE's option NAME, refused unless one of CHOICES.
function oneOf(file, name, value, choices) {
    if (!choices.includes(value)) refuse(file, `${name} takes one of ${choices.join(", ")}, not '${value ?? ""}'`);
    return value;
}

// A figure's runs: their median, least and greatest, in UNIT with DIGITS
// decimals.
function summary(values, unit, digits = 0) {
    const sorted = values.filter((value) => value !== undefined).sort((a, b) => a - b);
    if (sorted.length === 0) return "none measured";
    const median = sorted[Math.floor(sorted.length / 2)];
    const unitText = unit ? ` ${unit}` : "";
    return `median ${median.toFixed(digits)}${unitText} (min ${sorted[0].toFixed(digits)}, max ${sorted.at(-1).toFixed(digits)})`;
}

module.exports = { showHelp, refuse, oneOf, summary };
