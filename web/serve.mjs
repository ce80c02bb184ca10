// A plain static server for the built site, on 127.0.0.1 only: files of one folder with their
// types, nothing else (no special headers, but those a test's host asks for: headersOf(name)); a
// request that cannot be served gets its 4xx.
// Usage: node serve.mjs FOLDER [PORT]; port 0 (the default) lets the system pick one. Prints
// "serving http://127.0.0.1:PORT/" once it listens.
import {realpathSync} from 'node:fs';
import {createServer, STATUS_CODES} from 'node:http';
import {readFile, realpath, stat} from 'node:fs/promises';
import {extname, join, normalize, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
    '.css': 'text/css; charset=utf-8',
    '.webmanifest': 'application/manifest+json',
};

// The longest path (as sent, before decoding) the server looks at.
const kLongestPath = 1024;

// The file of the folder a request names, or the status that answers it: every request that
// cannot be served gets its 4xx, and nothing a client sends ends the server.
async function fileOf(root, request) {
    if (request.method !== 'GET' && request.method !== 'HEAD') return {status: 405};
    let url;
    try {
        url = new URL(request.url, 'http://x');
    } catch {
        return {status: 400};
    }
    if (url.pathname.length > kLongestPath) return {status: 414};
    let path;
    try {
        path = decodeURIComponent(url.pathname);
    } catch {
        return {status: 400};  // a '%' that is no escape, or bytes that are no UTF-8
    }
    if (path.includes('\0')) return {status: 400};
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    if (!file.startsWith(root + '/')) return {status: 403};
    try {
        // A link may lead out of the folder: only what really lies in it is served.
        const real = await realpath(file);
        if (!real.startsWith(root + '/')) return {status: 403};
        if (!(await stat(real)).isFile()) return {status: 404};
        return {file: real};
    } catch {
        return {status: 404};
    }
}

export function serve(folder, port = 0, headersOf = () => ({})) {
    const root = realpathSync(resolve(folder));
    const server = createServer(async (request, response) => {
        try {
            const found = await fileOf(root, request);
            if (found.status) {
                const headers = {'Content-Type': 'text/plain'};
                if (found.status === 405) headers.Allow = 'GET, HEAD';
                response.writeHead(found.status, headers).end(`${STATUS_CODES[found.status]}\n`);
                return;
            }
            const body = await readFile(found.file);
            response.writeHead(200, {
                'Content-Type': types[extname(found.file)] || 'application/octet-stream',
                'Content-Length': body.length,
                ...headersOf(found.file.slice(root.length + 1)),
            });
            response.end(body);
        } catch {
            // The file went as it was read, or the client went.
            if (response.headersSent) response.destroy();
            else response.writeHead(500).end();
        }
    });
    return new Promise((done) => server.listen(port, '127.0.0.1', () => done(server)));
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
    const server = await serve(process.argv[2] || '.', Number(process.argv[3] || 0));
    console.log(`serving http://127.0.0.1:${server.address().port}/`);
}
