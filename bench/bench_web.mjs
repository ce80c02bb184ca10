// The browser version's figures, printed: the bytes of the site (raw and gzipped), the bytes a
// first and a second visit take from the network (from a static host that sends no-cache, and
// one that lets browsers keep its files for 10 minutes), load to the first frame (here, and on a
// phone profile over a slow network from a server that compresses as a static host does, with
// the requests that came before the first frame and after it), tap to
// canvas on that profile, the picture's share of the page at screen sizes from a phone's to a
// large desktop's, a full frame's render, key to canvas, and the page's callbacks a second on a
// still and on a blinking screen, the engine's speed in the page's worker and level 5's moves as
// seen in the page against native's. Headless Chromium (Debian's) through puppeteer-core; the site
// as scripts/web.sh --build makes it, served on 127.0.0.1 here.
//   node bench/bench_web.mjs [SITE]      (SITE: build-web/site unless given)
import {execFile} from 'node:child_process';
import {createHash} from 'node:crypto';
import {createServer} from 'node:http';
import {readFileSync, readdirSync, statSync} from 'node:fs';
import {extname, join} from 'node:path';
import {brotliCompressSync, constants, gzipSync} from 'node:zlib';

import puppeteer from '../tests/web/driver.mjs';

import {serve} from '../web/serve.mjs';

const site = process.argv[2] || 'build-web/site';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (n) => (n / 1024).toFixed(1) + ' KB';
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The files of the site: those sw.js keeps, and sw.js.
const sw = readFileSync(join(site, 'sw.js'), 'utf8');
const siteFiles = [...sw.matchAll(/'([^']+)': '[0-9a-f]{64}'/g)].map((m) => m[1]).concat('sw.js');
const pageFiles = ['index.html', 'touch.js', 'page.js', 'controls.js', 'morvanta.js', 'morvanta.wasm'];
console.log('Bytes of the site (the page\'s own files first):');
// Brotli as hosts that offer it send it (browsers take it over https only).
const brotli = (bytes) => brotliCompressSync(bytes, {params: {[constants.BROTLI_PARAM_QUALITY]: 11}}).length;
let raw = 0, gz = 0, br = 0, allGz = 0, allBr = 0;
for (const file of siteFiles) {
    const bytes = readFileSync(join(site, file));
    const zipped = file.endsWith('.png') ? bytes.length : gzipSync(bytes, {level: 9}).length;
    const brotlied = file.endsWith('.png') ? bytes.length : brotli(bytes);
    if (pageFiles.includes(file)) {
        raw += bytes.length;
        gz += zipped;
        br += brotlied;
    }
    allGz += zipped;
    allBr += brotlied;
    console.log(`  ${file.padEnd(22)} ${kb(bytes.length).padStart(10)} ${kb(zipped).padStart(10)} gzipped ` +
                `${kb(brotlied).padStart(10)} brotli`);
}
console.log(`  ${'the page\'s files'.padEnd(22)} ${kb(raw).padStart(10)} ${kb(gz).padStart(10)} gzipped ` +
            `${kb(br).padStart(10)} brotli`);
console.log(`  ${'every file'.padEnd(22)} ${''.padStart(10)} ${kb(allGz).padStart(10)} gzipped ` +
            `${kb(allBr).padStart(10)} brotli (the PNGs as they are)`);

// A static host: every file with its type, gzipped where the browser takes it (but the PNGs,
// compressed already), an ETag and the Cache-Control given: no-cache (the browser asks again
// each time, a 304 when nothing changed) or max-age=600 (the browser keeps each file fresh for
// 10 minutes, as common static hosts let it). Counts the bytes it writes, headers included, and
// logs each request with the moment it came (performance.timeOrigin + now, as a page reads it).

const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
               '.wasm': 'application/wasm', '.png': 'image/png',
               '.webmanifest': 'application/manifest+json'};
function staticHost(folder, cacheControl = 'no-cache') {
    const files = new Map();
    for (const name of readdirSync(folder)) {
        const path = join(folder, name);
        if (!statSync(path).isFile() || !types[extname(name)]) continue;
        const body = readFileSync(path);
        files.set('/' + name, {body, zipped: extname(name) === '.png' ? null : gzipSync(body, {level: 9}),
                               etag: '"' + createHash('sha1').update(body).digest('hex') + '"',
                               type: types[extname(name)]});
    }
    const sockets = new Set();
    const log = [];
    const server = createServer((request, response) => {
        const at = performance.timeOrigin + performance.now();
        response.on('finish', () => log.push({at, url: request.url,
                                              line: `${response.statusCode} ${request.url}`}));
        let path = new URL(request.url, 'http://x').pathname;
        if (path.endsWith('/')) path += 'index.html';
        const file = files.get(path);
        if (!file) return response.writeHead(404).end();
        const headers = {'Content-Type': file.type, 'ETag': file.etag, 'Cache-Control': cacheControl,
                         'Vary': 'Accept-Encoding'};
        if (request.headers['if-none-match'] === file.etag) return response.writeHead(304, headers).end();
        const gzip = file.zipped && /\bgzip\b/.test(request.headers['accept-encoding'] || '');
        if (gzip) headers['Content-Encoding'] = 'gzip';
        response.writeHead(200, headers).end(gzip ? file.zipped : file.body);
    });
    server.on('connection', (socket) => sockets.add(socket));
    server.sent = () => [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, 0);
    server.log = log;
    return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

const server = await serve(site);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await puppeteer.launch({executablePath: process.env.MORVANTA_CHROMIUM || '/usr/bin/chromium',
                                        headless: true, args: ['--no-sandbox']});

// Counts the page's timer and animation-frame callbacks as they run.
function countCallbacks() {
    window.callbacks = 0;
    const wrap = (name) => {
        const original = window[name];
        window[name] = function(callback, ...rest) {
            return original.call(window, function(...args) {
                ++window.callbacks;
                return callback.apply(this, args);
            }, ...rest);
        };
    };
    ['setTimeout', 'setInterval', 'requestAnimationFrame'].forEach(wrap);
}

const page = await browser.newPage();
await page.setViewport({width: 1280, height: 900});
await page.evaluateOnNewDocument(countCallbacks);
const loads = [];
for (let i = 0; i < 7; ++i) {
    await page.goto(base, {waitUntil: 'load'});
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstFrame != null, {polling: 5});
    loads.push(await page.evaluate(() => Module.firstFrame));
}
console.log(`Load to first frame: ${median(loads).toFixed(0)} ms (median of ${loads.length}; ` +
            `navigation start to the first picture on the canvas)`);

const frames = await page.evaluate(() => {
    const times = [];
    for (let i = 0; i < 200; ++i) {
        const start = performance.now();
        Module._WebRedrawAll();
        times.push(performance.now() - start);
    }
    return times;
});
console.log(`A full frame (all 2000 cells of the title rendered and put on the canvas): ` +
            `${median(frames).toFixed(2)} ms (median of ${frames.length})`);

// Callbacks a second on a screen, over `seconds`.
async function callbacksPerSecond(seconds) {
    const before = await page.evaluate(() => window.callbacks);
    await new Promise((done) => setTimeout(done, seconds * 1000));
    return (await page.evaluate(() => window.callbacks) - before) / seconds;
}
const screenText = () => page.evaluate(() => {
    const at = Module._WebFrameDump();
    let text = '';
    for (let i = 0; i < HEAP32[at >> 2] * 80; ++i) text += String.fromCharCode(HEAPU8[at + 36 + 2 * i]);
    return text;
});
const waitFor = async (text) => {
    while (!(await screenText()).includes(text)) await new Promise((done) => setTimeout(done, 20));
};

// In the page: the moment of the next `event` (keydown, touchstart) in window.inputAt, and of
// the next picture put on the canvas after it in window.shownAt.
function watchInputToCanvas(event) {
    window.inputAt = null;
    window.shownAt = null;
    window.addEventListener(event, () => {
        window.inputAt = performance.now();
    }, {capture: true});
    const show = Module.webShow;
    Module.webShow = function(...args) {
        show.apply(this, args);
        if (window.inputAt !== null && window.shownAt === null) window.shownAt = performance.now();
    };
}
const inputToCanvas = (p) => p.evaluate(() => window.shownAt - window.inputAt);

await waitFor('P R E S E N T S');
// Key to canvas: from the key's event to the next picture put on the canvas.
const keys = [];
for (let i = 0; i < 5; ++i) {
    await page.goto(base, {waitUntil: 'load'});
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstFrame != null, {polling: 5});
    await waitFor('P R E S E N T S');
    await new Promise((done) => setTimeout(done, 300));
    await page.evaluate(watchInputToCanvas, 'keydown');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.shownAt !== null, {polling: 5});
    keys.push(await inputToCanvas(page));
}
console.log(`Key to canvas: ${median(keys).toFixed(1)} ms (median of ${keys.length}; Space at the ` +
            `title, the event to the new picture on the canvas)`);

// Tap to canvas: on a phone (390 x 844, three device pixels a CSS pixel, touch), from the
// touch's start to the next picture put on the canvas.
const phone = await browser.newPage();
await phone.emulate({viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true,
                                hasTouch: true}, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile'});
const taps = [];
for (let i = 0; i < 5; ++i) {
    await phone.goto(base, {waitUntil: 'load'});
    await phone.waitForFunction(() => typeof Module !== 'undefined' && Module.firstFrame != null &&
                                Module._WebFrameDump() !== 0, {polling: 5});
    await new Promise((done) => setTimeout(done, 300));
    await phone.evaluate(watchInputToCanvas, 'touchstart');
    const at = await phone.evaluate(() => {
        const r = document.getElementById('picture').getBoundingClientRect();
        return {x: r.x + r.width / 2, y: r.y + r.height / 2};
    });
    await phone.touchscreen.tap(at.x, at.y);
    await phone.waitForFunction(() => window.shownAt !== null, {polling: 5});
    taps.push(await inputToCanvas(phone));
}
await phone.close();
console.log(`Tap to canvas: ${median(taps).toFixed(1)} ms (median of ${taps.length}; a tap at the ` +
            `title on an emulated phone, the touch's start to the new picture on the canvas)`);

await page.keyboard.press('s');
await waitFor('S H A R E W A R E');
await new Promise((done) => setTimeout(done, 500));
console.log(`Callbacks a second, the shareware page (still): ${(await callbacksPerSecond(10)).toFixed(1)}`);
await page.keyboard.press('Space');
await waitFor('G A M E   O P T I O N S');
await page.keyboard.press('a');
await waitFor('Y = YES      N = NO');
await new Promise((done) => setTimeout(done, 500));
console.log(`Callbacks a second, the mouse question (blinking): ${(await callbacksPerSecond(10)).toFixed(1)}`);


// ---- A static host that compresses: what a visit takes from the network, and a phone.
const waitForFirstFrame = (p) => p.waitForFunction(
    () => typeof Module !== 'undefined' && Module.firstFrame != null, {polling: 5});
const installed = (p) => p.evaluate(async () => {
    await navigator.serviceWorker.ready;
    return (await caches.keys()).length;
});
const times = (log, url) => log.filter((e) => e.url === url).length;

// A first and a second visit in a fresh profile, from a host of each kind of Cache-Control.
for (const cacheControl of ['no-cache', 'max-age=600']) {
    const visited = await staticHost(site, cacheControl);
    const visitedBase = `http://127.0.0.1:${visited.address().port}/`;
    const context = await browser.createBrowserContext();
    const first = await context.newPage();
    let from = visited.sent(), logFrom = visited.log.length;
    await first.goto(visitedBase + '?computer');
    await waitForFirstFrame(first);
    await installed(first);
    await sleep(1000);
    const firstLog = visited.log.slice(logFrom);
    console.log(`First visit from the network (Cache-Control: ${cacheControl}): ` +
                `${kb(visited.sent() - from)} (every byte the server wrote, headers included: the ` +
                `page, and the offline copy's ${firstLog.length} requests in all, the worker and ` +
                `the icons among them; morvanta.wasm fetched ${times(firstLog, '/morvanta.wasm')} time(s))`);
    await first.close();
    const second = await context.newPage();
    from = visited.sent(), logFrom = visited.log.length;
    await second.goto(visitedBase + '?computer');
    await waitForFirstFrame(second);
    await sleep(3000);
    console.log(`Second visit from the network (Cache-Control: ${cacheControl}): ` +
                `${visited.sent() - from} bytes (requests: ` +
                `${visited.log.slice(logFrom).map((e) => e.line).join(', ') || 'none'})`);
    await context.close();
    visited.close();
}
const host = await staticHost(site);
const hostBase = `http://127.0.0.1:${host.address().port}/`;

// The phone profile: 4x CPU slowdown, 1.6 Mbit/s down, 750 kbit/s up, 150 ms latency, 360 x 640.
async function phonePage(context) {
    const p = await context.newPage();
    await p.setViewport({width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
    const cdp = await p.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', {rate: 4});
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions',
                   {offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8});
    return p;
}
{
    const cold = [];
    let before = [], later = [], wasm = [];
    for (let i = 0; i < 5; ++i) {
        const context = await browser.createBrowserContext();
        const p = await phonePage(context);
        const logFrom = host.log.length;
        await p.goto(hostBase);
        await waitForFirstFrame(p);
        const shown = await p.evaluate(() => ({at: performance.timeOrigin + Module.firstFrame,
                                               after: Module.firstFrame}));
        cold.push(shown.after);
        // The last load: what came to the server before the first frame and after it (the
        // offline copy's install).
        if (i === 4) await sleep(3000);
        const log = host.log.slice(logFrom);
        before = log.filter((e) => e.at <= shown.at).map((e) => e.url);
        later = log.filter((e) => e.at > shown.at).map((e) => e.url);
        wasm.push(times(log, '/morvanta.wasm'));
        await context.close();
    }
    console.log(`Phone profile, load to first frame, first visit: ${median(cold).toFixed(0)} ms ` +
                `(median of ${cold.length}; ${cold.map((t) => t.toFixed(0)).join(', ')}; ` +
                `morvanta.wasm fetched ${wasm.join(', ')} time(s))`);
    console.log(`  requests before the first frame: ${before.join(' ')}; after it: ${later.join(' ')}`);
    const context = await browser.createBrowserContext();
    let p = await phonePage(context);
    await p.goto(hostBase);
    await waitForFirstFrame(p);
    await installed(p);
    await p.close();
    const warm = [], taps = [];
    for (let i = 0; i < 5; ++i) {
        p = await phonePage(context);
        await p.goto(hostBase);
        await waitForFirstFrame(p);
        warm.push(await p.evaluate(() => Module.firstFrame));
        // Tap to canvas: a tap on the title's (SPACE BAR), row 24 around column 42.
        await p.waitForFunction(() => {
            const at = Module._WebFrameDump();
            let text = '';
            for (let i = 0; i < HEAP32[at >> 2] * 80; ++i) text += String.fromCharCode(HEAPU8[at + 36 + 2 * i]);
            return text.includes('P R E S E N T S');
        }, {polling: 20});
        await sleep(500);
        await p.evaluate(watchInputToCanvas, 'touchstart');
        const box = await (await p.$('#picture')).boundingBox();
        await p.touchscreen.tap(box.x + 41.5 * 9 * box.width / 720, box.y + 23.5 * 16 * box.height / 400);
        await p.waitForFunction(() => window.shownAt !== null, {polling: 5, timeout: 10000})
            .then(async () => taps.push(await inputToCanvas(p)), () => {});
        await p.close();
    }
    console.log(`Phone profile, load to first frame, second visit (the offline copy): ${median(warm).toFixed(0)} ms ` +
                `(median of ${warm.length})`);
    console.log(taps.length ? `Phone profile, tap to canvas: ${median(taps).toFixed(1)} ms (median of ` +
                `${taps.length}; the tap's touchstart to the new picture on the canvas)`
                            : 'Phone profile, tap to canvas: no new picture after a tap');
    await context.close();
}

// The picture's share of the page, and of the largest 4:3 box in the space the page gives it.
console.log('The picture on the page (what is seen of it: its share of the viewport, and of the largest 4:3 box of #stage):');
for (const [width, height] of [[360, 640], [390, 844], [640, 360], [768, 1024], [1024, 768],
                               [1280, 720], [1366, 768], [1280, 900], [1920, 1080], [2560, 1440]]) {
    const p = await browser.newPage();
    await p.setViewport({width, height});
    await p.goto(base);
    await waitForFirstFrame(p);
    const share = await p.evaluate(() => {
        const c = document.getElementById('picture').getBoundingClientRect();
        const s = document.getElementById('stage').getBoundingClientRect();
        // What is seen of it: #stage shows nothing beyond itself.
        const w = Math.max(0, Math.min(c.right, s.right, innerWidth) - Math.max(c.left, s.left, 0));
        const h = Math.max(0, Math.min(c.bottom, s.bottom, innerHeight) - Math.max(c.top, s.top, 0));
        const boxWidth = Math.min(s.width, s.height * 4 / 3);
        return {page: w * h / (innerWidth * innerHeight), box: w * h / (boxWidth * boxWidth * 3 / 4),
                cut: c.width > s.width + 0.5 || c.height > s.height + 0.5,
                picture: `${Math.round(c.width)} x ${Math.round(c.height)}`,
                stage: `${Math.round(s.width)} x ${Math.round(s.height)}`};
    });
    console.log(`  ${(width + ' x ' + height).padEnd(12)} picture ${share.picture.padEnd(12)} ` +
                `${(share.page * 100).toFixed(0).padStart(3)} % of the page, ` +
                (share.cut ? `larger than #stage (${share.stage}), cut`
                                   : `${(share.box * 100).toFixed(0).padStart(3)} % of the 4:3 box of #stage (${share.stage})`));
    await p.close();
}

// The engine in the page's worker: the depth-11 trees of bench_engine --only speed --depth 11
// (the same nodes in both), nodes a second in the worker, the best of three runs a tree.
const trees = ['', 'BGDCHDBEDD', 'BGDCHDBEDDCCGCDGGEII', 'BGDCHDBEDDCCGCDGGEIIIFFIKJJGGG'];
console.log('The engine in the page\'s worker, searches of depth 11 (best of 3):');
const speeds = await page.evaluate(async (positions) => {
    const worker = new Worker('engine_worker.js');
    const ask = (message) => new Promise((done) => {
        worker.onmessage = (event) => done(event.data);
        worker.postMessage(message);
    });
    const rows = [];
    for (const moves of positions) {
        let best = null;
        for (let run = 0; run < 3; ++run) {
            const answer = await ask({searchDepth: 11, moves});
            if (!best || answer.seconds < best.seconds) best = answer;
        }
        rows.push(best);
    }
    worker.terminate();
    return rows;
}, trees);
let allNodes = 0, allSeconds = 0;
speeds.forEach((row, k) => {
    allNodes += row.nodes;
    allSeconds += row.seconds;
    console.log(`  ${(trees[k] || 'empty board').padEnd(32)} ${String(row.nodes).padStart(10)} nodes ` +
                `${(row.nodes / row.seconds / 1e6).toFixed(1).padStart(6)} Mnodes/s`);
});
console.log(`  ${'all four'.padEnd(32)} ${String(allNodes).padStart(10)} nodes ` +
            `${(allNodes / allSeconds / 1e6).toFixed(1).padStart(6)} Mnodes/s`);

// Level 5 against itself in the page: each side a worker of its own asked as the page asks
// (web_thinking, page.js: the position's bytes, the turn's start), a fresh pair each game (the
// first two moves carry the workers' start), games from fixed two-move openings. As seen: the
// answer's time on the page's thread, at least 0.5 s, then 0.3 s with the letter. The same games
// replayed natively (bench_engine --only replay) tell whether native plays the same moves.
const openings = ['FF', 'EF', 'GD', 'DH', 'CE', 'HG', 'FB', 'JF', 'EE', 'GG', 'AF', 'FK'];
// The game's helpers in the page: benchGame(opening) starts one, benchMove() asks the side to
// move's worker and plays its answer (a move a question to the page, each well within the
// driver's time for one), true once the game is over.
await page.evaluate(() => {
    const kCentreWeight = [0, 0, 1, 2, 3, 3, 3, 2, 1, 0, 0];
    // The position as the page's program lays it out (engine.h): two 128-bit boards, the count
    // of pieces and each side's centre weight.
    const bytes = (grid, moves, centre) => {
        const view = new DataView(new ArrayBuffer(48));
        for (let side = 0; side < 2; ++side) {
            let low = 0n, high = 0n;
            for (let c = 0; c < 11; ++c) {
                for (let r = 0; r < grid[c].length; ++r) {
                    if (grid[c][r] !== side) continue;
                    const bit = BigInt(10 * (c >> 1) + r);
                    if (c & 1) high |= 1n << bit; else low |= 1n << bit;
                }
            }
            view.setBigUint64(16 * side, low, true);
            view.setBigUint64(16 * side + 8, high, true);
        }
        view.setInt32(32, moves, true);
        view.setInt32(36, centre[0], true);
        view.setInt32(40, centre[1], true);
        return new Uint8Array(view.buffer);
    };
    const wins = (grid, c, r, side) => [[1, 0], [0, 1], [1, 1], [1, -1]].some(([dc, dr]) => {
        let run = 1;
        for (const sign of [1, -1]) {
            for (let k = 1; k < 4; ++k) {
                const x = c + sign * k * dc, y = r + sign * k * dr;
                if (x < 0 || x > 10 || y < 0 || y > 8 || grid[x][y] !== side) break;
                ++run;
            }
        }
        return run >= 4;
    });
    let game = null;
    const play = (c) => {
        const side = game.moves.length & 1;
        const r = game.grid[c].length;
        game.grid[c].push(side);
        game.centre[side] += kCentreWeight[c];
        game.moves += String.fromCharCode(65 + c);
        game.over = wins(game.grid, c, r, side) || game.moves.length === 99;
    };
    window.benchGame = (opening) => {
        if (game) game.workers.forEach((w) => w.terminate());
        game = {workers: [new Worker('engine_worker.js'), new Worker('engine_worker.js')],
                grid: Array.from({length: 11}, () => []), centre: [0, 0], moves: '', over: false,
                times: []};
        for (const m of opening) play(m.charCodeAt(0) - 65);
    };
    window.benchMove = async () => {
        const worker = game.workers[game.moves.length & 1];
        const asked = performance.now();
        const answer = await new Promise((done) => {
            worker.onmessage = (event) => done(event.data);
            worker.postMessage({position: bytes(game.grid, game.moves.length, game.centre),
                                level: 5, random: new Uint8Array(8),
                                asked: performance.timeOrigin + asked});
        });
        game.times.push(performance.now() - asked);
        play(answer.column);
        return game.over ? {moves: game.moves, times: game.times} : null;
    };
});
const played = [];
for (const opening of openings) {
    await page.evaluate((o) => window.benchGame(o), opening);
    let done = null;
    while (!done) done = await page.evaluate(() => window.benchMove());
    played.push(done);
}
const seen = played.flatMap((g) => g.times.map((t) => Math.max(500, Math.ceil(t / 10) * 10) + 300));
const took = played.flatMap((g) => g.times);
console.log(`Level 5 against itself in the page's workers, ${played.length} games, ` +
            `${took.length} moves: median ${median(took).toFixed(0)} ms, the most ` +
            `${Math.max(...took).toFixed(0)} ms; as seen the most ${Math.max(...seen).toFixed(0)} ms, ` +
            `${seen.filter((t) => t > 2000).length} over 2 s`);
const native = process.env.MORVANTA_BENCH_ENGINE || 'build/bench_engine';
try {
    const lines = await Promise.all(played.map((g) => new Promise((done, fail) => {
        execFile(native, ['--only', 'replay', '--position', g.moves], (error, out) =>
            error ? fail(error) : done(out.trim()));
    })));
    let same = 0, clocked = 0, differ = 0, gamesLeft = 0;
    lines.forEach((line, k) => {
        const choices = line.match(/[A-K]\*?/g) || [];
        let left = false;
        choices.forEach((choice, i) => {
            if (choice.endsWith('*')) {
                ++clocked;
            } else if (choice[0] === played[k].moves[i + 2]) {
                ++same;
            } else {
                ++differ;
                left = true;
            }
        });
        gamesLeft += left;
    });
    console.log(`  natively (${native}, the same games): ${same} moves the same, ${differ} not ` +
                `(in ${gamesLeft} games) where native's clock did not end the search; ${clocked} ` +
                `where it did`);
} catch (error) {
    console.log(`  natively: not compared (${native}: ${error.message})`);
}

await browser.close();
server.close();
host.close();
