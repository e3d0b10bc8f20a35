// Small WebAssembly binaries, made here byte by byte, in the shape of
// DOSBox-X's asyncify build: a mutable global (Asyncify's state), an
// export that sets it to 1 (asyncify_start_unwind), functions that read it
// and one that does not, and an import named syncSleep that the functions
// call, innermost first.
"use strict";

const unsigned = (value) => {
    const bytes = [];
    do {
        let byte = value & 0x7f;
        value >>>= 7;
        if (value !== 0) byte |= 0x80;
        bytes.push(byte);
    } while (value !== 0);
    return bytes;
};
const name = (text) => [...unsigned(Buffer.byteLength(text)), ...Buffer.from(text)];
const vector = (items) => [...unsigned(items.length), ...items.flat()];
const section = (id, content) => [id, ...unsigned(content.length), ...content];

// A module of these parts:
//   exportName    the name asyncify_start_unwind is exported by (null: none)
//   setsState     whether that function sets the global to 1
//   callers       how many functions call each other down to syncSleep: the
//                 first calls the import, each next one the one before; the
//                 last is exported as "run". Functions 1 .. callers.
//   reading       which of them read the state global (by index)
//   unknownOpcode an opcode put in the last caller's code
// Function 0 is the import syncSleep (of the module "env"), and
// asyncify_start_unwind the function after the callers.
function asyncifyModule({ exportName = "asyncify_start_unwind", setsState = true, callers = 2, reading = [1, 2],
    unknownOpcode = null } = {}) {
    const types = section(1, vector([[0x60, 0, 0], [0x60, 1, 0x7f, 0]]));
    const imports = section(2, vector([[...name("env"), ...name("syncSleep"), 0, 0]]));
    const startUnwind = callers + 1;
    const functions = section(3, vector([...Array(callers).fill([0]), [1]]));
    const globals = section(6, vector([[0x7f, 1, 0x41, 0, 0x0b]]));
    const exports = [[...name("run"), 0, ...unsigned(callers)]];
    if (exportName !== null) exports.push([...name(exportName), 0, ...unsigned(startUnwind)]);
    const bodies = [];
    for (let index = 1; index <= callers; index++) {
        const code = [];
        if (reading.includes(index)) code.push(0x23, 0, 0x1a);
        if (unknownOpcode !== null && index === callers) code.push(unknownOpcode);
        code.push(0x10, ...unsigned(index - 1), 0x0b);
        bodies.push([0, ...code]);
    }
    // Sets the data global's stand-in (a local) as the real one does, then
    // the state.
    bodies.push([1, 1, 0x7f, 0x20, 0, 0x21, 1, ...(setsState ? [0x41, 1, 0x24, 0] : []), 0x0b]);
    const code = section(10, vector(bodies.map((body) => [...unsigned(body.length), ...body])));
    return Buffer.from([0x00, 0x61, 0x73, 0x6d, 1, 0, 0, 0, ...types, ...imports, ...functions, ...globals,
        ...section(7, vector(exports)), ...code]);
}

module.exports = { asyncifyModule };
