// DOSBox-X's builds in the emulators package, as the page's build= names
// them, in the page's order of choice: it boots the first that the browser
// runs where its address names none. The page and the tests both load this
// file; each build's runsHere is self-contained, so that a test can run it
// in any engine's page.
//   jspi      built for WebAssembly's promise integration (JSPI): it needs
//             WebAssembly.Suspending, which WebKit does not have
//   asyncify  its stack unwound by code of its own (its sleeps guarded by
//             asyncify-sleeps.js): every browser with WebAssembly runs it
"use strict";
const vresBuilds = [
    { name: "jspi", runsHere: () => typeof WebAssembly.Suspending === "function",
      lacking: "it has no WebAssembly.Suspending" },
    { name: "asyncify", runsHere: () => true, lacking: "" },
];
if (typeof module === "object") module.exports = { builds: vresBuilds };
