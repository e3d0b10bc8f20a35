#!/usr/bin/env node
// Usage: node tools/lib/monitor-picture.js FRAME.png PICTURE.png
//
// The emulated screen as a VGA monitor shows it: the adapter's frame
// (640×350, 720×400, 640×400 for 200 lines drawn twice), whatever its size,
// drawn on the same 4:3 picture of pictureWidth × pictureHeight pixels.
// Each pixel of the picture is the mean of the frame's pixels under it,
// weighted by the area each covers (a pixel across the edge of two is their
// blend, the others keep their colour), in whole numbers: the same frame
// gives the same picture byte for byte. tools/screenshots calls it; pngjs
// comes from node_modules/ of the build folder (VRES_BUILD_DIR, or build/).
// Exit status: 0 done, 1 a failure, which it names.
"use strict";
const fs = require("node:fs");
const path = require("node:path");

const pictureWidth = 1280;
const pictureHeight = 960;

// For each of the `to` pixels along a line, the `from` pixels under it and
// their weights (their overlap, in 1/(from·to) of a pixel), summing to from.
function overlaps(from, to) {
    const spans = [];
    for (let target = 0; target < to; target++) {
        const start = target * from;
        const end = start + from;
        const parts = [];
        for (let source = Math.floor(start / to); source * to < end; source++) {
            const weight = Math.min(end, (source + 1) * to) - Math.max(start, source * to);
            if (weight > 0) parts.push([source, weight]);
        }
        spans.push(parts);
    }
    return spans;
}

// The frame's RGB pixels (channels 3 or 4 per pixel) on a picture of
// width × height RGB pixels.
function monitorPicture(frame, frameWidth, frameHeight, channels, width, height) {
    const across = overlaps(frameWidth, width);
    const down = overlaps(frameHeight, height);
    // Each row of the frame spread across the picture's width first: sums
    // of at most 255 · frameWidth.
    const rows = new Float64Array(frameHeight * width * 3);
    for (let y = 0; y < frameHeight; y++) {
        for (let x = 0; x < width; x++) {
            for (const [source, weight] of across[x]) {
                const from = (y * frameWidth + source) * channels;
                const to = (y * width + x) * 3;
                rows[to] += weight * frame[from];
                rows[to + 1] += weight * frame[from + 1];
                rows[to + 2] += weight * frame[from + 2];
            }
        }
    }
    const whole = frameWidth * frameHeight;
    const picture = Buffer.alloc(width * height * 3);
    for (let y = 0; y < height; y++) {
        for (let x = 0; x < width * 3; x++) {
            let sum = 0;
            for (const [source, weight] of down[y]) sum += weight * rows[source * width * 3 + x];
            picture[y * width * 3 + x] = Math.floor((2 * sum + whole) / (2 * whole));
        }
    }
    return picture;
}

function main() {
    const [framePath, picturePath] = process.argv.slice(2);
    if (!framePath || !picturePath) throw new Error("FRAME.png and PICTURE.png are needed");
    const root = path.resolve(__dirname, "..", "..");
    const modules = path.join(path.resolve(root, process.env.VRES_BUILD_DIR || "build"), "node_modules");
    const { PNG } = require(path.join(modules, "pngjs"));
    const frame = PNG.sync.read(fs.readFileSync(framePath));
    const picture = monitorPicture(frame.data, frame.width, frame.height, 4, pictureWidth, pictureHeight);
    fs.writeFileSync(picturePath, PNG.sync.write(
        { width: pictureWidth, height: pictureHeight, data: picture },
        { colorType: 2, inputColorType: 2, inputHasAlpha: false, filterType: 0, deflateLevel: 9, deflateStrategy: 0 }));
}

try {
    main();
} catch (error) {
    process.stderr.write(`monitor-picture.js: ${error.message}\n`);
    process.exit(1);
}
