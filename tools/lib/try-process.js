// tools/try started for a program of this process (a test, a benchmark, the
// page's picture): in a process group of its own, with --no-open, ended
// (SIGINT to its group, as Ctrl-C sends it) when this process exits.
"use strict";
const { spawn } = require("node:child_process");
const path = require("node:path");

// Starts tools/try, its standard error as given; the address it prints first.
async function startTry(stderr = "ignore") {
    const server = spawn(path.join(__dirname, "..", "try"), ["--no-open"],
        { detached: true, stdio: ["ignore", "pipe", stderr] });
    const stop = () => {
        try {
            process.kill(-server.pid, "SIGINT");
        } catch {
            // ended already
        }
    };
    process.on("exit", stop);
    const address = await new Promise((resolve, reject) => {
        let text = "";
        server.stdout.on("data", (data) => {
            text += data;
            if (text.includes("\n")) resolve(text.split("\n")[0]);
        });
        server.on("exit", () => reject(new Error("tools/try ended before it served the page")));
        setTimeout(() => reject(new Error("tools/try printed no address within 5 minutes")), 300_000).unref();
    });
    return { address };
}

module.exports = { startTry };
