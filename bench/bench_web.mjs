// The browser version's figures, printed: the bytes of a first visit (raw and gzipped), load to
// the first frame, a full frame's render, key to canvas, and the page's callbacks a second on a
// still and on a blinking screen, the engine's speed in the page's worker. Headless Chromium
// (Debian's) through puppeteer-core; the site as scripts/web.sh --build makes it, served on
// 127.0.0.1 here.
//   node bench/bench_web.mjs [SITE]      (SITE: build-web/site unless given)
import {execFile} from 'node:child_process';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

import puppeteer from 'puppeteer-core';

import {serve} from '../web/serve.mjs';

const site = process.argv[2] || 'build-web/site';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (n) => (n / 1024).toFixed(1) + ' KB';

console.log('Bytes of a first visit (the worker\'s only once the computer plays):');
let raw = 0, gz = 0;
for (const file of ['index.html', 'page.js', 'morvanta.js', 'morvanta.wasm', 'engine_worker.js',
                    'engine_worker.wasm']) {
    const bytes = readFileSync(join(site, file));
    const zipped = gzipSync(bytes, {level: 9}).length;
    if (!file.startsWith('engine_worker')) {
        raw += bytes.length;
        gz += zipped;
    }
    console.log(`  ${file.padEnd(20)} ${kb(bytes.length).padStart(10)} ${kb(zipped).padStart(10)} gzipped`);
}
console.log(`  ${'page in all'.padEnd(20)} ${kb(raw).padStart(10)} ${kb(gz).padStart(10)} gzipped`);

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

await waitFor('P R E S E N T S');
// Key to canvas: from the key's event to the next picture put on the canvas.
const keys = [];
for (let i = 0; i < 5; ++i) {
    await page.goto(base, {waitUntil: 'load'});
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstFrame != null, {polling: 5});
    await waitFor('P R E S E N T S');
    await new Promise((done) => setTimeout(done, 300));
    await page.evaluate(() => {
        window.keyAt = null;
        window.shownAt = null;
        window.addEventListener('keydown', () => {
            window.keyAt = performance.now();
        }, {capture: true});
        const show = Module.webShow;
        Module.webShow = function(...args) {
            show.apply(this, args);
            if (window.keyAt !== null && window.shownAt === null) window.shownAt = performance.now();
        };
    });
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.shownAt !== null, {polling: 5});
    keys.push(await page.evaluate(() => window.shownAt - window.keyAt));
}
console.log(`Key to canvas: ${median(keys).toFixed(1)} ms (median of ${keys.length}; Space at the ` +
            `title, the event to the new picture on the canvas)`);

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
