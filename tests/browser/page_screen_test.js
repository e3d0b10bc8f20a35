// The page's screen as a VGA monitor shows it, on the VGA: one 4:3 picture
// for 200, 350 and 400 lines, whose size the page gives before the PC boots
// and keeps through the boot and every count; drawn in the picture's own
// device pixels (the browser does not scale it again), the adapter's 80
// columns across its width and 25 rows down its height at every count. The
// full-screen button makes it as large as the window allows, still 4:3, and
// Esc leaves; without the Fullscreen API, it fills the window. On a phone 390
// pixels wide, the screen takes the page's width.
// No request leaves 127.0.0.1, and the page records no error of its own. In
// Chromium.
//
//   node page_screen_test.js VRES.COM
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const browser = require("./browser.js");

const [program] = process.argv.slice(2);
const settle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The screen's box on the page, in CSS pixels, and its canvas's own size,
// once the canvas has followed its box (or the wait has run out).
async function screenBox(page) {
    try {
        await page.waitFor(() => {
            const canvas = document.getElementById("screen");
            const { width, height } = canvas.getBoundingClientRect();
            return Math.abs(canvas.width - width * devicePixelRatio) <= 1 &&
                Math.abs(canvas.height - height * devicePixelRatio) <= 1;
        }, null, "the canvas in its box's device pixels", 5000);
    } catch {
        // expectFourByThree names the sizes.
    }
    return boxNow(page);
}
const boxNow = (page) => page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const { x, y, width, height } = canvas.getBoundingClientRect();
    return { x, y, width, height, storeWidth: canvas.width, storeHeight: canvas.height, ratio: devicePixelRatio };
});

function expectFourByThree(box, what) {
    assert.ok(Math.abs(box.width * 3 - box.height * 4) <= 4, `${what}: the screen is ${box.width}×${box.height}, not 4:3`);
    assert.ok(Math.abs(box.storeWidth - box.width * box.ratio) <= 1 &&
        Math.abs(box.storeHeight - box.height * box.ratio) <= 1,
        `${what}: a picture of ${box.storeWidth}×${box.storeHeight} is scaled again to ${box.width}×${box.height} at ${box.ratio}`);
}

// Where VRES's report line is lit in the picture (the first text on the
// screen after VRES sets the mode again): its top and bottom pixel rows and
// its rightmost lit column, with the picture's size.
const reportLineExtent = (page) => page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const { width, height } = canvas;
    const pixels = canvas.getContext("2d").getImageData(0, 0, width, height).data;
    const lit = (x, y) => pixels[(y * width + x) * 4] > 96;
    const rowLit = (y) => {
        for (let x = 0; x < width; x++) if (lit(x, y)) return true;
        return false;
    };
    let top = 0;
    while (top < height && !rowLit(top)) top++;
    let bottom = top;
    while (bottom + 1 < height && rowLit(bottom + 1)) bottom++;
    let right = -1;
    for (let y = top; y <= bottom; y++) for (let x = width - 1; x > right; x--) if (lit(x, y)) right = x;
    return { top, bottom, right, width, height };
});

test("the screen as a monitor shows it: 4:3 at every count, its size kept, full screen", async (t) => {
    const { address, errors, chromium } = await browser.servedInChromium(t, "page-screen", program);

    await t.test("on the VGA, at each count", async () => {
        const page = await chromium.open(`${address}?pc=svga_s3`);
        const first = await screenBox(page);
        expectFourByThree(first, "before the boot");
        assert.equal(await browser.waitForBoot(page), "ready", await page.text("#message"));
        assert.deepEqual(await screenBox(page), first, "the screen changed its size as the PC booted");

        for (const count of [350, 200, 400]) {
            const report = browser.reportLine(count);
            const before = await browser.reportsSoFar(page);
            await page.click(`button[data-command="VRES ${count}"]`);
            await browser.nextReport(page, before, `VRES ${count}`);
            await page.waitFor((height) => document.getElementById("frame").textContent.endsWith(`×${height}`),
                browser.frameHeight(count), `the frame of ${count} lines`);
            await settle(500);
            const what = `at ${count} lines (${await page.text("#frame")})`;
            assert.deepEqual(await screenBox(page), first, `${what}: the screen changed its size`);
            // The report line's characters end at its length's column of
            // 80, and its glyphs lie within one of the 25 rows.
            const line = await reportLineExtent(page);
            const column = (line.right + 1) / line.width * 80;
            assert.ok(column > report.length - 1 && column <= report.length,
                `${what}: the report line ends at column ${column.toFixed(2)} of 80, not ${report.length}`);
            const row = line.height / 25;
            assert.ok(line.bottom > line.top && Math.floor(line.top / row) === Math.floor(line.bottom / row),
                `${what}: the report line is lit from pixel row ${line.top} to ${line.bottom}, across a text row of ${row}`);
        }

        await page.click("#full-screen");
        await page.waitFor(() => document.fullscreenElement === document.getElementById("screen-box"), null,
            "full screen");
        await settle(300);
        const full = await screenBox(page);
        expectFourByThree(full, "in full screen");
        const window = await page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
        assert.ok(full.width > first.width && full.width <= window.width && full.height <= window.height,
            `in full screen the screen is ${full.width}×${full.height}, in a window of ${window.width}×${window.height}`);
        await page.press("Escape");
        await page.waitFor(() => document.fullscreenElement === null, null, "full screen left");
        await settle(300);
        assert.deepEqual(await screenBox(page), first, "after full screen, the screen is not as it was");

        assert.deepEqual(chromium.offsite, [], "the page asked another host than 127.0.0.1");
        assert.deepEqual(errors, [], "the page recorded errors of its own");
        await page.close();
    });

    // A phone's engine may have no Fullscreen API for a page's element (an
    // iPhone's has none): the button fills the window with the screen.
    await t.test("on a phone 390 pixels wide, without the Fullscreen API", async () => {
        const page = await chromium.open(address, {
            viewport: { width: 390, height: 844, deviceScaleFactor: 3 },
            init: () => {
                delete Element.prototype.requestFullscreen;
                delete Element.prototype.webkitRequestFullscreen;
            },
        });
        const box = await screenBox(page);
        expectFourByThree(box, "on a phone");
        assert.ok(box.width >= 370, `on a phone the screen is ${box.width} pixels wide of 390`);

        await page.click("#full-screen");
        const filled = await screenBox(page);
        expectFourByThree(filled, "the window filled");
        assert.ok(filled.width === 390 && filled.y >= 0 && filled.y + filled.height <= 844,
            `the window filled: the screen is ${filled.width}×${filled.height} at ${filled.y}`);
        await page.press("Escape");
        assert.deepEqual(await screenBox(page), box, "after the window filled, the screen is not as it was");
        await page.close();
    });
});
