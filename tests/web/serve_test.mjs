// The page's server (web/serve.mjs) run as `node serve.mjs FOLDER`, sent malformed requests raw
// over a socket: each gets its 4xx, and the server is still there after it, serving the folder's
// files (a request that works is sent after each).
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync} from 'node:fs';
import {connect} from 'node:net';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

const serveScript = join(dirname(fileURLToPath(import.meta.url)), '../../web/serve.mjs');

// A folder to serve (a page, a folder in it, a link out of it) beside a secret it must not give.
let place, server, port;
before(async () => {
    place = mkdtempSync(join(tmpdir(), 'morvanta-serve-'));
    const site = join(place, 'site');
    mkdirSync(join(site, 'folder'), {recursive: true});
    writeFileSync(join(site, 'index.html'), 'the page\n');
    writeFileSync(join(site, 'folder', 'inside.js'), 'inside\n');
    writeFileSync(join(place, 'secret'), 'secret\n');
    symlinkSync(join(place, 'secret'), join(site, 'out'));
    server = spawn(process.execPath, [serveScript, site, '0'], {stdio: ['ignore', 'pipe', 'pipe']});
    port = await new Promise((done, fail) => {
        let said = '';
        server.stdout.on('data', (data) => {
            said += data;
            const m = said.match(/serving http:\/\/127\.0\.0\.1:(\d+)\//);
            if (m) done(Number(m[1]));
        });
        server.on('exit', (code) => fail(new Error(`the server ended (${code}) before listening`)));
    });
});
after(() => {
    server.kill();
    rmSync(place, {recursive: true, force: true});
});

// Sends the bytes as they are and reads the whole answer (the connection closed after it).
function raw(bytes) {
    return new Promise((done, fail) => {
        const socket = connect(port, '127.0.0.1');
        let answer = '';
        socket.setEncoding('latin1');
        socket.on('data', (data) => {
            answer += data;
        });
        socket.on('end', () => done(answer));
        socket.on('error', (e) => (answer ? done(answer) : fail(e)));
        // Written, not ended: the server may close a connection its client has half-closed
        // before it answers. It closes this one itself once it has answered (Connection: close).
        socket.write(bytes);
    });
}
const request = (line, headers = '') =>
    raw(`${line}\r\nHost: 127.0.0.1\r\n${headers}Connection: close\r\n\r\n`);
const statusOf = (answer) => Number((answer.match(/^HTTP\/1\.1 (\d{3})/) || [])[1]);

const cases = [
    {name: 'a lone %', line: 'GET /% HTTP/1.1', status: 400},
    {name: 'a % escape cut short', line: 'GET /index.html%2 HTTP/1.1', status: 400},
    {name: 'escapes that are no UTF-8', line: 'GET /%C0%AF HTTP/1.1', status: 400},
    {name: 'a NUL byte', line: 'GET /index.html%00.js HTTP/1.1', status: 400},
    {name: 'a % in an absolute address', line: 'GET http://127.0.0.1/% HTTP/1.1', status: 400},
    {name: 'an over-long path', line: `GET /${'a'.repeat(5000)} HTTP/1.1`, status: 414},
    {name: 'a header too large', line: 'GET / HTTP/1.1', headers: `X-Big: ${'b'.repeat(20000)}\r\n`,
     status: 431},
    {name: 'escaped slashes up out of the folder', line: 'GET /..%2f..%2fsecret HTTP/1.1',
     status: 403},
    {name: 'dots up out of the folder', line: 'GET /../secret HTTP/1.1', status: 404},
    {name: 'escaped dots up out of the folder', line: 'GET /%2e%2e/secret HTTP/1.1', status: 404},
    {name: 'a link out of the folder', line: 'GET /out HTTP/1.1', status: 403},
    {name: 'a folder', line: 'GET /folder HTTP/1.1', status: 404},
    {name: 'a folder with no index.html', line: 'GET /folder/ HTTP/1.1', status: 404},
    {name: 'no such file', line: 'GET /missing.js HTTP/1.1', status: 404},
    {name: 'an asterisk', line: 'OPTIONS * HTTP/1.1', status: 405},
    {name: 'POST', line: 'POST /index.html HTTP/1.1', headers: 'Content-Length: 3\r\n', body: 'abc',
     status: 405},
    {name: 'PUT', line: 'PUT /index.html HTTP/1.1', headers: 'Content-Length: 0\r\n', status: 405},
    {name: 'DELETE', line: 'DELETE /index.html HTTP/1.1', status: 405},
    {name: 'a request line of no HTTP', line: 'GARBAGE', status: 400},
];

test('malformed requests get their 4xx and the server goes on', async () => {
    for (const c of cases) {
        const answer = await (c.body ? raw(`${c.line}\r\nHost: 127.0.0.1\r\n${c.headers}` +
                                          `Connection: close\r\n\r\n${c.body}`)
                                     : request(c.line, c.headers));
        assert.equal(statusOf(answer), c.status, `${c.name}: ${answer.slice(0, 200)}`);
        if (c.status === 405) assert.match(answer, /\r\nAllow: GET, HEAD\r\n/i, c.name);
        assert.equal(server.exitCode, null, `the server ended after ${c.name}`);
        const page = await request('GET / HTTP/1.1');
        assert.equal(statusOf(page), 200, `after ${c.name}`);
        assert.match(page, /\r\n\r\nthe page\n$/, `after ${c.name}`);
    }
});

test('files of the folder are served, HEAD without the body, queries ignored', async () => {
    const inside = await request('GET /folder/inside.js?%&x HTTP/1.1');
    assert.equal(statusOf(inside), 200);
    assert.match(inside, /Content-Type: text\/javascript; charset=utf-8/);
    assert.match(inside, /\r\n\r\ninside\n$/);
    const head = await request('HEAD /index.html HTTP/1.1');
    assert.equal(statusOf(head), 200);
    assert.match(head, /\r\n\r\n$/);
});
