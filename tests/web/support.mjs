// The web tests' helpers: the built site served on 127.0.0.1 by the test itself, Debian's
// chromium driven by puppeteer-core, the PC's screen read back from the page (the frame its
// device shows) and clicks on cells through the canvas's place on the page.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import puppeteer from 'puppeteer-core';

import {serve} from '../../web/serve.mjs';

export const site = process.env.MORVANTA_WEB_SITE;
export const renderFrame = process.env.MORVANTA_RENDER_FRAME;
// The browser: Debian's chromium, or with MORVANTA_WEB_BROWSER=firefox Debian's firefox-esr
// (through WebDriver BiDi).
export const firefox = process.env.MORVANTA_WEB_BROWSER === 'firefox';
export const chromium = process.env.MORVANTA_CHROMIUM || '/usr/bin/chromium';

// A browser and the site; stop() ends both.
export async function start() {
    const server = await serve(site);
    const browser = await puppeteer.launch(firefox ? {
        browser: 'firefox',
        executablePath: process.env.MORVANTA_FIREFOX || '/usr/bin/firefox-esr',
        headless: true,
    } : {
        executablePath: chromium,
        headless: true,
        args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
    });
    const base = `http://127.0.0.1:${server.address().port}/`;
    return {
        server, browser, base,
        async stop() {
            await browser.close();
            await new Promise((done) => server.close(done));
        },
    };
}

// A page of the site at `query` ("?computer"), its errors collected; `before(page)` runs before
// the page loads (stubs, storage).
export async function open(session, query = '', {width = 1280, height = 900, before} = {}) {
    const page = await session.browser.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(e.message));
    await page.setViewport({width, height});
    if (before) await before(page);
    await page.goto(session.base + query);
    await waitForFrame(page);
    return page;
}

// Waits for the program's first picture on the canvas. (Its exports are not called before: one
// called before the module is instantiated throws, and the wait would never end.)
export async function waitForFrame(page) {
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstFrame != null,
                               {polling: 20});
}

// The screen's rows as text (CP437 codes below 128 as they are, others as '?'), and its rows.
export async function screen(page) {
    return page.evaluate(() => {
        const at = Module._WebFrameDump();
        if (!at) return {rows: 0, lines: []};
        const rows = HEAP32[at >> 2];
        const lines = [];
        for (let r = 0; r < rows; ++r) {
            let line = '';
            for (let c = 0; c < 80; ++c) {
                const code = HEAPU8[at + 36 + 2 * (r * 80 + c)];
                line += code >= 32 && code < 127 ? String.fromCharCode(code) : code === 0 ? ' ' : '?';
            }
            lines.push(line);
        }
        return {rows, lines};
    });
}

// Waits until the screen shows `text` somewhere (a string or a RegExp).
export async function waitForText(page, text, timeout = 20000) {
    const until = Date.now() + timeout;
    let last;
    for (;;) {
        last = await screen(page);
        const joined = last.lines.join('\n');
        if (typeof text === 'string' ? joined.includes(text) : text.test(joined)) return last;
        if (Date.now() > until) {
            throw new Error(`the screen never showed ${text}:\n${joined}\n(errors: ${page.errors})`);
        }
        await new Promise((done) => setTimeout(done, 50));
    }
}

// Clicks the middle of a cell (row, column from 1) on the canvas.
export async function clickCell(page, row, column) {
    const {rows} = await screen(page);
    const box = await (await page.$('#picture')).boundingBox();
    const x = box.x + (column - 0.5) * 9 * box.width / 720;
    const y = box.y + (row - 0.5) * (rows > 25 ? 8 : 16) * box.height / 400;
    await page.mouse.click(x, y);
}

export async function press(page, ...keys) {
    // ' ' is the space bar's name in either protocol ("Space" in Chromium's alone).
    for (const key of keys) await page.keyboard.press(key === 'Space' ? ' ' : key);
}

export async function type(page, text) {
    await page.keyboard.type(text);
}

// The canvas against the window renderer's picture of the same frame: the number of pixels
// that differ (0: identical), the first difference described.
export function compareWithRenderer(canvasAndDump) {
    const dir = mkdtempSync(join(tmpdir(), 'morvanta-web-'));
    try {
        writeFileSync(join(dir, 'frame'), Buffer.from(canvasAndDump.dump));
        execFileSync(renderFrame, [join(dir, 'frame'), join(dir, 'picture')]);
        const expected = readFileSync(join(dir, 'picture'));
        const got = Buffer.from(canvasAndDump.canvas);
        let differ = 0, first = '';
        for (let i = 0; i < expected.length; i += 4) {
            if (expected.readUInt32BE(i) === got.readUInt32BE(i)) continue;
            if (!differ) {
                first = `pixel (${(i / 4) % 720}, ${Math.floor(i / 4 / 720)}): ` +
                    `canvas ${got.readUInt32BE(i).toString(16)}, ` +
                    `renderer ${expected.readUInt32BE(i).toString(16)}`;
            }
            ++differ;
        }
        return {differ, first, size: got.length === expected.length};
    } finally {
        rmSync(dir, {recursive: true, force: true});
    }
}

// The canvas's pixels and the frame behind them, read in one go (nothing runs between).
export async function canvasAndDump(page) {
    return page.evaluate(() => {
        const at = Module._WebFrameDump();
        const rows = HEAP32[at >> 2];
        const dump = Array.from(HEAPU8.subarray(at, at + 36 + rows * 160));
        const context = document.getElementById('picture').getContext('2d');
        const canvas = Array.from(context.getImageData(0, 0, 720, 400).data);
        return {dump, canvas};
    });
}

// From the title to the options menu by keys, as a person goes: the title's two stages and the
// shareware page.
export async function toOptionsMenu(page) {
    await waitForText(page, 'P R E S E N T S');
    await press(page, 'Space');
    await waitForText(page, 'S = START NOW');
    await press(page, 's');
    await waitForText(page, 'S H A R E W A R E');
    await press(page, 'Space');
    return waitForText(page, 'G A M E   O P T I O N S');
}

// From the options menu to the names by keys: A plays, N refuses the mouse, then `name` typed
// when the game asks for the `which` (1ST, 2ND) player's name (the computer types its own).
export async function toTheNames(page, name, which = '1ST') {
    await press(page, 'a');
    await waitForText(page, 'Y = YES      N = NO');
    await press(page, 'n');
    await waitForText(page, `${which} PLAYER'S NAME`);
    await type(page, name);
    await press(page, 'Enter');
}

// A game against the computer, the person (ANN) playing `columns` in turn, each answered by the
// computer's move, until the winner's banner: how many moves the computer answered.
export async function playAgainstComputer(page, columns, timeout) {
    let answered = 0;
    for (const column of columns) {
        const shown = await waitForText(page, /\? +ANN +\?|W I N N E R/, timeout);
        if (shown.lines.join('\n').includes('W I N N E R')) break;
        await press(page, column.toLowerCase(), 'Enter');
        await waitForText(page, /\? +COMPUTER +\?|W I N N E R/, timeout);
        ++answered;
    }
    await waitForText(page, /\? +ANN +\?|W I N N E R/, timeout);
    return answered;
}
