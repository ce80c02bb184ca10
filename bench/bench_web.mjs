// The browser version's figures, printed: the bytes of a first visit (raw and gzipped), load to
// the first frame, a full frame's render, key to canvas, tap to canvas on an emulated phone, and
// the page's callbacks a second on a
// still and on a blinking screen. Headless Chromium (Debian's) through puppeteer-core; the site
// as scripts/web.sh --build makes it, served on 127.0.0.1 here.
//   node bench/bench_web.mjs [SITE]      (SITE: build-web/site unless given)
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
for (const file of ['index.html', 'touch.js', 'page.js', 'morvanta.js', 'morvanta.wasm', 'engine_worker.js',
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
    const at = await phone.evaluate(() => {
        window.tapAt = null;
        window.shownAt = null;
        window.addEventListener('touchstart', () => {
            window.tapAt = performance.now();
        }, {capture: true});
        const show = Module.webShow;
        Module.webShow = function(...args) {
            show.apply(this, args);
            if (window.tapAt !== null && window.shownAt === null) window.shownAt = performance.now();
        };
        const r = document.getElementById('picture').getBoundingClientRect();
        return {x: r.x + r.width / 2, y: r.y + r.height / 2};
    });
    await phone.touchscreen.tap(at.x, at.y);
    await phone.waitForFunction(() => window.shownAt !== null, {polling: 5});
    taps.push(await phone.evaluate(() => window.shownAt - window.tapAt));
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

await browser.close();
server.close();
