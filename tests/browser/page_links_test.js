// Every link of the page opens what it names, in one browser engine, with
// the page served as tools/try serves it (web/serve.js) and as a plain
// static web server serves the release's site (python3 -m http.server): each
// address answers 200 with what the page's folder holds there; a download
// link's file comes whole, and every other link, followed, shows its text
// in the browser (not a download). No request leaves 127.0.0.1.
//
//   node page_links_test.js ENGINE VRES.COM
//     (ENGINE: chromium, firefox or webkit)
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { test } = require("node:test");
const browser = require("./browser.js");

const [engine, program] = process.argv.slice(2);

// What an address answers, fetched in the page: status, type and bytes.
const fetched = (page, href) => page.evaluate(async (url) => {
    const response = await fetch(url, { cache: "no-store" });
    const bytes = new Uint8Array(await response.arrayBuffer());
    return { status: response.status, type: response.headers.get("content-type"), bytes: [...bytes] };
}, href);

// Follows the page's links, served from ADDRESS out of the folder SITE. The
// page is opened with a build that it does not have: its links, and no PC
// booted at each return to it.
async function followLinks(opened, site, address) {
    const unbooted = `${address}?build=none`;
    const page = await opened.open(unbooted);
    try {
        const links = await page.evaluate(() => [...document.querySelectorAll("a[href]")].map((a) =>
            ({ href: a.href, name: a.textContent.trim(), download: a.hasAttribute("download") })));
        assert.ok(links.length > 0, "the page has no links");
        for (const link of links) {
            const what = `the link '${link.name}' (${link.href})`;
            assert.ok(link.href.startsWith(address), `${what} leaves the page's folder`);
            const file = path.join(site, ...new URL(link.href).pathname.split("/").filter(Boolean));
            const answer = await fetched(page, link.href);
            assert.equal(answer.status, 200, what);
            const bytes = fs.readFileSync(file);
            assert.ok(bytes.length > 0, `${what}: ${file} is empty`);
            assert.ok(Buffer.from(answer.bytes).equals(bytes), `${what}: not the bytes of ${file}`);
            if (link.download) continue;
            // Followed, as a click does: shown as text, with the file's text.
            assert.match(answer.type, /^text\/plain/, `${what}: served as ${answer.type}`);
            await page.goto(link.href);
            const shown = await page.waitFor((url) => location.href === url && document.readyState === "complete" &&
                { type: document.contentType, text: document.body ? document.body.textContent : "" },
            link.href, `${what} followed`);
            assert.equal(shown.type, "text/plain", `${what}: the browser shows ${shown.type}`);
            assert.equal(shown.text.trim(), bytes.toString("latin1").replace(/\r\n/g, "\n").trim(),
                `${what}: the browser shows another text than ${file}'s`);
            await page.goto(unbooted);
        }
    } finally {
        await page.close();
    }
}

test(`every link of the page in ${engine} opens what it names`, async (t) => {
    const site = browser.makeSite(browser.workFolder(`page-links-${engine}`), program);
    const opened = await browser.engines.launch(engine);
    t.after(() => opened.close());

    await t.test("served as tools/try serves it", async () => {
        const { server, address, errors } = await browser.serveFolder(site);
        try {
            await followLinks(opened, site, address);
        } finally {
            server.close();
        }
        assert.deepEqual(errors, [], "the page recorded errors");
    });
    await t.test("served by a plain static web server, as the release's site may be", async () => {
        const { address, stop } = await browser.pythonServer(site);
        try {
            await followLinks(opened, site, address);
        } finally {
            stop();
        }
    });
    assert.deepEqual(opened.offsite, [], "the page asked another host than 127.0.0.1");
});
