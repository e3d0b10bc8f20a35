#!/usr/bin/env node
// Usage: tools/lib/page-picture.js [PNG]
//
// Makes the README's picture of the page of tools/try again: tools/try
// serves the page (it builds what it needs first), headless chromium opens
// it, presses VRES 350 on the VGA and types DIR, and the top of the page is
// written to PNG (docs/screens/try-page.png by default) once the frame is
// 640×350. Needs what tools/setup browser installs. Exit status: 0 done, 1 a
// failure, which it names.
"use strict";
const fs = require("node:fs");
const path = require("node:path");

const root = path.resolve(__dirname, "..", "..");
const out = path.resolve(process.argv[2] || path.join(root, "docs", "screens", "try-page.png"));
const browser = require(path.join(root, "web", "page.js"));
const { startTry } = require("./try-process.js");

function fail(message) {
    process.stderr.write(`page-picture.js: ${message}\n`);
    process.exit(1);
}

async function main() {
    const { address } = await startTry("inherit");
    const chromium = await browser.engines.launch("chromium", { forTests: false });
    try {
        const page = await chromium.open(`${address}?pc=svga_s3`);
        if (await browser.waitForBoot(page) !== "ready") {
            fail(`the emulated PC did not start: ${await page.text("#message")}`);
        }
        await page.click("button[data-command='VRES 350']");
        await page.waitFor(() => document.getElementById("frame").textContent === "640×350", null,
            "the frame of 350 lines");
        await page.click("#screen");
        await page.type("DIR");
        await page.press("Enter");
        await new Promise((resolve) => setTimeout(resolve, 1500));
        await page.evaluate(() => document.getElementById("pc").focus());
        if (chromium.offsite.length > 0) fail(`the page asked other hosts: ${chromium.offsite.join("; ")}`);
        const picture = `${out}.new`;
        await page.screenshot(picture);
        fs.renameSync(picture, out);
        process.stdout.write(`${out}\n`);
    } finally {
        await chromium.close();
    }
}

main().then(() => process.exit(0), (error) => fail(error.message));
