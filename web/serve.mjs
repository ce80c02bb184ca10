// A plain static server for the built site, on 127.0.0.1 only: files of one folder with their
// types, nothing else (no special headers). Usage: node serve.mjs FOLDER [PORT]; port 0 (the
// default) lets the system pick one. Prints "serving http://127.0.0.1:PORT/" once it listens.
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize, resolve} from 'node:path';

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
    '.css': 'text/css; charset=utf-8',
    '.webmanifest': 'application/manifest+json',
};

export function serve(folder, port = 0) {
    const root = resolve(folder);
    const server = createServer(async (request, response) => {
        let path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
        if (path.endsWith('/')) path += 'index.html';
        const file = normalize(join(root, path));
        if (!file.startsWith(root + '/')) {
            response.writeHead(403).end();
            return;
        }
        try {
            const body = await readFile(file);
            response.writeHead(200, {'Content-Type': types[extname(file)] || 'application/octet-stream'});
            response.end(body);
        } catch {
            response.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
        }
    });
    return new Promise((done) => server.listen(port, '127.0.0.1', () => done(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
    const server = await serve(process.argv[2] || '.', Number(process.argv[3] || 0));
    console.log(`serving http://127.0.0.1:${server.address().port}/`);
}
