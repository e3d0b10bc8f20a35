// The functions of DOSBox-X's asyncify build (wdosbox-x.wasm of the npm
// package emulators) that can be unwound and wound up again: those whose
// code reads Asyncify's state global. Binaryen's Asyncify pass instruments
// exactly the functions that may be on the stack when it sleeps, and each
// of them reads that global to know whether it is unwinding or winding up;
// a function that never reads it runs from its start again when the stack
// is wound up, and the build then ends on "null function or function
// signature mismatch" or "unreachable". The state global is the one that
// the export asyncify_start_unwind sets to a constant (1, unwinding);
// wdosbox-x.js names that export (its exports are minified).
//
// The wasm binary is read here, section by section and instruction by
// instruction: a package whose build this reading does not expect (no such
// export, no such global, an instruction it does not know) is refused with
// a message that names what is missing, never read as an empty set.
//
//   node tools/lib/asyncify-rewindable.js DIST OUT
// writes the set derived from DIST/wdosbox-x.wasm and DIST/wdosbox-x.js to
// the file OUT, as JSON ({"functions": [INDEX, ...], ...}), the indices by
// which stack traces show them (wasm-function[INDEX]). The guard
// (site/asyncify-sleeps.js) reads it.
"use strict";
const fs = require("node:fs");
const path = require("node:path");

class Unexpected extends Error {}

// A reader of the binary's LEB128 numbers, bytes and names.
function reader(bytes, start = 0, end = bytes.length) {
    let at = start;
    const take = () => {
        if (at >= end) throw new Unexpected(`the binary ends inside a section (at byte ${at})`);
        return bytes[at++];
    };
    const unsigned = () => {
        let value = 0;
        let scale = 1;
        for (;;) {
            const byte = take();
            value += (byte & 0x7f) * scale;
            if (byte < 0x80) return value;
            scale *= 128;
        }
    };
    // A signed number: its value is not needed, only its end, but for small
    // constants (the state's 1).
    const signed = () => {
        let value = 0;
        let scale = 1;
        for (;;) {
            const byte = take();
            value += (byte & 0x7f) * scale;
            scale *= 128;
            if (byte < 0x80) return byte & 0x40 ? value - scale : value;
        }
    };
    return {
        get at() { return at; },
        get done() { return at >= end; },
        byte: take,
        unsigned,
        signed,
        skip(count) {
            if (at + count > end) throw new Unexpected(`the binary ends inside a section (at byte ${at})`);
            at += count;
        },
        name() {
            const length = unsigned();
            const from = at;
            this.skip(length);
            return Buffer.from(bytes.buffer, bytes.byteOffset + from, length).toString("utf8");
        },
    };
}

// Value types and a block's type.
const valueTypes = new Set([0x7f, 0x7e, 0x7d, 0x7c, 0x7b, 0x70, 0x6f]);
function blockType(read) {
    const first = read.byte();
    if (first === 0x40 || valueTypes.has(first)) return;
    // A type index, a signed LEB128 of which the first byte was read.
    if (first & 0x80) read.signed();
}
function memoryArgument(read) {
    const align = read.unsigned();
    if (align & 0x40) read.unsigned();
    read.unsigned();
}

// The immediates after each opcode of the core instruction set, by opcode:
// a function that reads them.
const none = () => {};
const index = (read) => read.unsigned();
const immediates = new Map();
for (const op of [0x00, 0x01, 0x05, 0x0a, 0x0b, 0x0f, 0x19, 0x1a, 0x1b, 0xd1]) immediates.set(op, none);
for (let op = 0x45; op <= 0xc4; op++) immediates.set(op, none);
for (const op of [0x02, 0x03, 0x04, 0x06]) immediates.set(op, blockType);
for (const op of [0x07, 0x08, 0x09, 0x0c, 0x0d, 0x10, 0x12, 0x18, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x3f, 0x40, 0xd2]) {
    immediates.set(op, index);
}
for (let op = 0x28; op <= 0x3e; op++) immediates.set(op, memoryArgument);
immediates.set(0x0e, (read) => {
    for (let count = read.unsigned(); count >= 0; count--) read.unsigned();
});
immediates.set(0x11, (read) => { read.unsigned(); read.unsigned(); });
immediates.set(0x13, (read) => { read.unsigned(); read.unsigned(); });
immediates.set(0x1c, (read) => {
    for (let count = read.unsigned(); count > 0; count--) read.byte();
});
immediates.set(0x41, (read) => read.signed());
immediates.set(0x42, (read) => read.signed());
immediates.set(0x43, (read) => read.skip(4));
immediates.set(0x44, (read) => read.skip(8));
immediates.set(0xd0, (read) => read.byte());
// 0xFC: saturating truncations, bulk memory and tables.
const miscellaneous = [0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 2, 1, 2, 1, 2, 1, 1, 1];
immediates.set(0xfc, (read, where) => {
    const sub = read.unsigned();
    if (sub >= miscellaneous.length) throw new Unexpected(`an instruction 0xFC ${sub} it does not know, ${where}`);
    for (let count = miscellaneous[sub]; count > 0; count--) read.unsigned();
});
// 0xFD: SIMD.
immediates.set(0xfd, (read, where) => {
    const sub = read.unsigned();
    if (sub <= 11 || sub === 92 || sub === 93) memoryArgument(read);
    else if (sub === 12 || sub === 13) read.skip(16);
    else if (sub >= 21 && sub <= 34) read.byte();
    else if (sub >= 84 && sub <= 91) { memoryArgument(read); read.byte(); }
    else if (sub > 0x113) throw new Unexpected(`an instruction 0xFD ${sub} it does not know, ${where}`);
});
// 0xFE: atomics.
immediates.set(0xfe, (read) => {
    if (read.unsigned() === 3) read.byte(); else memoryArgument(read);
});

// Each instruction of a function's code, from the reader's place to END:
// visit(opcode, immediate) for global.get and global.set, with their index,
// and for i32.const, with its value.
function instructions(read, end, where, visit) {
    while (read.at < end) {
        const opcode = read.byte();
        const immediate = immediates.get(opcode);
        if (!immediate) throw new Unexpected(`an instruction 0x${opcode.toString(16)} it does not know, ${where}`);
        if (opcode === 0x23 || opcode === 0x24 || opcode === 0x41) {
            visit(opcode, opcode === 0x41 ? read.signed() : read.unsigned());
        } else {
            immediate(read, where);
        }
    }
}

// The sections that matter: the imports (functions and globals imported
// come first in their index spaces), the exports and the code.
function sections(bytes) {
    if (bytes.length < 8 || bytes.readUInt32LE(0) !== 0x6d736100) throw new Unexpected("it is not a WebAssembly binary");
    if (bytes.readUInt32LE(4) !== 1) throw new Unexpected(`it is of WebAssembly version ${bytes.readUInt32LE(4)}, not 1`);
    const read = reader(bytes, 8);
    const found = {};
    while (!read.done) {
        const id = read.byte();
        const size = read.unsigned();
        const start = read.at;
        read.skip(size);
        found[id] = { start, end: start + size };
    }
    return found;
}

function imports(bytes, section) {
    const counts = { functions: 0, globals: 0 };
    if (!section) return counts;
    const read = reader(bytes, section.start, section.end);
    for (let count = read.unsigned(); count > 0; count--) {
        read.name();
        read.name();
        const kind = read.byte();
        if (kind === 0) { read.unsigned(); counts.functions++; }
        else if (kind === 1) { read.byte(); limits(read); }
        else if (kind === 2) limits(read);
        else if (kind === 3) { read.byte(); read.byte(); counts.globals++; }
        else if (kind === 4) { read.byte(); read.unsigned(); }
        else throw new Unexpected(`an import of a kind it does not know (${kind})`);
    }
    return counts;
}
function limits(read) {
    const flags = read.byte();
    read.unsigned();
    if (flags & 1) read.unsigned();
}

function exportedFunction(bytes, section, name) {
    if (!section) return null;
    const read = reader(bytes, section.start, section.end);
    for (let count = read.unsigned(); count > 0; count--) {
        const exported = read.name();
        const kind = read.byte();
        const at = read.unsigned();
        if (exported === name && kind === 0) return at;
    }
    return null;
}

// The code of every function defined: its index and where its
// instructions are.
function bodies(bytes, section, firstIndex) {
    if (!section) throw new Unexpected("it has no code section");
    const read = reader(bytes, section.start, section.end);
    const found = [];
    for (let count = read.unsigned(), i = 0; i < count; i++) {
        const size = read.unsigned();
        const end = read.at + size;
        for (let groups = read.unsigned(); groups > 0; groups--) {
            read.unsigned();
            read.byte();
        }
        found.push({ index: firstIndex + i, start: read.at, end });
        read.skip(end - read.at);
    }
    return found;
}

// The name of the export asyncify_start_unwind in the build, as its
// JavaScript calls it (_asyncify_start_unwind=wasmExports["Wg"]), or the
// name itself where the exports are not minified.
function startUnwindExport(javascript) {
    const found = /\b_asyncify_start_unwind\s*=\s*wasmExports\[\s*["']([^"']+)["']\s*\]/.exec(javascript);
    return found ? found[1] : "asyncify_start_unwind";
}

// The set derived from the build's binary and its JavaScript: the indices of
// the functions that read Asyncify's state global, the global's index and
// the export that sets it. Throws Unexpected, naming what it did not find.
function derive(wasm, javascript) {
    const bytes = Buffer.isBuffer(wasm) ? wasm : Buffer.from(wasm);
    const found = sections(bytes);
    const imported = imports(bytes, found[2]);
    const exportName = startUnwindExport(javascript);
    const startUnwind = exportedFunction(bytes, found[7], exportName);
    if (startUnwind === null) {
        throw new Unexpected(`it exports no function asyncify_start_unwind (looked for the export '${exportName}')`);
    }
    const code = bodies(bytes, found[10], imported.functions);
    const starter = code.find((body) => body.index === startUnwind);
    if (!starter) throw new Unexpected(`its asyncify_start_unwind (function ${startUnwind}) is not a function of its own`);

    // The global that asyncify_start_unwind sets to a constant.
    const setToConstant = new Set();
    let constant = null;
    instructions(reader(bytes, starter.start, starter.end), starter.end, `in asyncify_start_unwind`, (opcode, value) => {
        if (opcode === 0x41) { constant = value; return; }
        if (opcode === 0x24 && constant !== null) setToConstant.add(value);
        constant = null;
    });
    if (setToConstant.size !== 1) {
        throw new Unexpected(`its asyncify_start_unwind sets ${setToConstant.size === 0 ? "no global" : "several globals"} ` +
            "to a constant, where one global, Asyncify's state, was expected");
    }
    const [state] = setToConstant;

    const functions = [];
    for (const body of code) {
        if (body.index === startUnwind) continue;
        let reads = false;
        instructions(reader(bytes, body.start, body.end), body.end, `in function ${body.index}`, (opcode, value) => {
            if (opcode === 0x23 && value === state) reads = true;
        });
        if (reads) functions.push(body.index);
    }
    if (functions.length === 0) throw new Unexpected(`no function reads Asyncify's state global (global ${state})`);
    return { functions, stateGlobal: state, startUnwind: { export: exportName, function: startUnwind } };
}

// The set of the build in the emulators package's folder DIST: the refusal,
// as an Error, names the file.
function deriveFromPackage(dist) {
    const wasmFile = path.join(dist, "wdosbox-x.wasm");
    const jsFile = path.join(dist, "wdosbox-x.js");
    try {
        return derive(fs.readFileSync(wasmFile), fs.readFileSync(jsFile, "utf8"));
    } catch (error) {
        if (error instanceof Unexpected) {
            throw new Error(`cannot find the functions that can sleep in ${wasmFile}: ${error.message}`);
        }
        throw error;
    }
}

module.exports = { derive, deriveFromPackage, Unexpected };

if (require.main === module) {
    const [dist, out] = process.argv.slice(2);
    if (!dist || !out || process.argv.length !== 4) {
        process.stderr.write("Usage: node tools/lib/asyncify-rewindable.js DIST OUT\n");
        process.exit(64);
    }
    try {
        fs.writeFileSync(out, JSON.stringify(deriveFromPackage(dist)) + "\n");
    } catch (error) {
        process.stderr.write(`asyncify-rewindable: ${error.message}\n`);
        process.exit(1);
    }
}
