#!/usr/bin/env node
// Usage: web/serve.js DIR PORT
//
// Serves the files of the folder DIR (the page that tools/make-site makes)
// over HTTP on 127.0.0.1 alone, on PORT (0: a free port), and prints the
// address, http://127.0.0.1:PORT/, as its first line of standard output once
// it listens. GET and HEAD of the folder's files only: a path that leaves the
// folder, a hidden file, a symbolic link or anything else is not served. It
// serves until it is ended (SIGINT, SIGTERM). tools/try runs it; the browser
// tests use serve() in their own process.
//
// Exit status: 3 when the port cannot be used (in use, or not allowed), with
// the reason on standard error; 2 for a bad command line; 1 for any other
// failure.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");

const types = {
    ".html": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".jsdos": "application/zip",
    ".png": "image/png",
    ".txt": "text/plain; charset=us-ascii",
    ".com": "application/octet-stream",
};

// The file that a request's path names in the folder, or null: only plain
// files below it, reached through no hidden name and no link.
function fileFor(dir, urlPath) {
    let parts;
    try {
        parts = decodeURIComponent(urlPath.split("?")[0]).split("/").filter((part) => part !== "");
    } catch {
        return null;
    }
    if (parts.some((part) => part.startsWith(".") || part.includes("\\") || part.includes("\0"))) return null;
    let file = path.join(dir, ...parts);
    try {
        let stat = fs.lstatSync(file);
        if (stat.isDirectory()) {
            file = path.join(file, "index.html");
            stat = fs.lstatSync(file);
        }
        return stat.isFile() ? file : null;
    } catch {
        return null;
    }
}

function handle(dir, request, response) {
    if (request.method !== "GET" && request.method !== "HEAD") {
        response.writeHead(405, { Allow: "GET, HEAD" }).end();
        return;
    }
    const file = fileFor(dir, request.url);
    if (file === null) {
        response.writeHead(404, { "Content-Type": "text/plain; charset=utf-8" }).end("Not found\n");
        return;
    }
    const headers = {
        "Content-Type": types[path.extname(file).toLowerCase()] || "application/octet-stream",
        "Content-Length": fs.statSync(file).size,
        "Cache-Control": "no-cache",
        "X-Content-Type-Options": "nosniff",
    };
    response.writeHead(200, headers);
    if (request.method === "HEAD") {
        response.end();
        return;
    }
    fs.createReadStream(file).on("error", () => response.destroy()).pipe(response);
}

// Starts serving DIR on 127.0.0.1:PORT; resolves to the server once it
// listens (server.address().port is the port), rejects with the listen error.
function serve(dir, port) {
    const root = path.resolve(dir);
    const server = http.createServer((request, response) => handle(root, request, response));
    return new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(port, "127.0.0.1", () => resolve(server));
    });
}

function main() {
    const [dir, port, ...rest] = process.argv.slice(2);
    if (dir === undefined || port === undefined || rest.length > 0 || !/^[0-9]+$/.test(port) || Number(port) > 65535) {
        process.stderr.write("serve.js: usage: web/serve.js DIR PORT\n");
        process.exit(2);
    }
    if (!fs.statSync(dir, { throwIfNoEntry: false })?.isDirectory()) {
        process.stderr.write(`serve.js: no folder ${dir}\n`);
        process.exit(1);
    }
    serve(dir, Number(port)).then(
        (server) => process.stdout.write(`http://127.0.0.1:${server.address().port}/\n`),
        (error) => {
            const reasons = { EADDRINUSE: "it is in use", EACCES: "it is not allowed here" };
            if (reasons[error.code]) {
                process.stderr.write(`${reasons[error.code]}\n`);
                process.exit(3);
            }
            process.stderr.write(`serve.js: ${error.message}\n`);
            process.exit(1);
        });
}

if (require.main === module) main();
module.exports = { serve };
