#!/usr/bin/env node
// Usage: site/picture.js [PNG]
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

const root = path.resolve(__dirname, "..");
const out = path.resolve(process.argv[2] || path.join(root, "docs", "screens", "try-page.png"));
const browser = require(path.join(root, "tests", "browser", "browser.js"));

function fail(message) {
    process.stderr.write(`picture.js: ${message}\n`);
    process.exit(1);
}

async function main() {
    const { address } = await browser.startTry("inherit");
    const chromium = await browser.launchBrowser();
    try {
        const { page, offsite, errors } = await browser.openPage(chromium);
        await page.goto(`${address}?pc=svga_s3`);
        await browser.waitForBoot(page);
        if (await page.getAttribute("body", "data-state") !== "ready") {
            fail(`the emulated PC did not start: ${await page.textContent("#message")}`);
        }
        await page.click("button[data-command='VRES 350']");
        await page.waitForFunction(() => document.getElementById("frame").textContent === "640×350", null,
            { timeout: browser.stepLimitMs });
        await page.click("#screen");
        await page.keyboard.type("DIR", { delay: 25 });
        await page.keyboard.press("Enter");
        await page.waitForTimeout(1500);
        await page.locator("#pc").focus();
        if (offsite.length > 0 || errors.length > 0) fail(`the page went wrong: ${[...offsite, ...errors].join("; ")}`);
        const picture = `${out}.new`;
        await page.screenshot({ path: picture, type: "png" });
        fs.renameSync(picture, out);
        process.stdout.write(`${out}\n`);
    } finally {
        await chromium.close();
    }
}

main().then(() => process.exit(0), (error) => fail(error.message));
