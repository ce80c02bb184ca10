// The page on a phone (390 x 844 at three device pixels a CSS pixel, touch, no keyboard): a
// whole game by taps and text committed as a phone's keyboard commits it, from the title to the
// top ten, the closing screen and a new run; the keyboard's column entry and Esc by the row of
// buttons; and on screens from a small phone to a large desktop the picture fills the stage
// on whole device pixels, showing nothing but the VGA palette's colours, each device pixel a
// picture pixel under it.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {inflateSync} from 'node:zlib';

import * as web from './support.mjs';

let session;
before(async () => {
    session = await web.start();
});
after(async () => {
    await session.stop();
});

const kPhone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const noTouch = web.firefox &&
    'Firefox takes no touch emulation or IME commit through WebDriver BiDi';

// The site on the phone (in Firefox its screen only: no touch, no CDP).
async function openPhone(query = '') {
    const page = await session.browser.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(e.message));
    if (web.firefox) {
        await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3});
    } else {
        await page.emulate({viewport: kPhone, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile'});
    }
    await page.goto(session.base + query);
    await web.waitForFrame(page);
    if (!web.firefox) page.cdp = await page.createCDPSession();
    // The tones asked for: a refusal beep (1260 and 1530 Hz) tells of input a screen refused.
    await page.evaluate(() => {
        const tone = Module.webTone;
        window.refusals = 0;
        Module.webTone = function(now, start, frequency, seconds) {
            if (frequency > 1200 && frequency < 1600) ++window.refusals;
            return tone.apply(this, arguments);
        };
    });
    return page;
}

// The middle of a cell on the page (row, column from 1).
async function cellPoint(page, row, column) {
    const {rows} = await web.screen(page);
    const box = await page.$eval('#picture', (c) => {
        const r = c.getBoundingClientRect();
        return {x: r.x, y: r.y, width: r.width, height: r.height};
    });
    return {x: box.x + (column - 0.5) * 9 * box.width / 720,
            y: box.y + (row - 0.5) * (rows > 25 ? 8 : 16) * box.height / 400};
}

// A tap on a cell once the game reads input (a click while time passes, a tone or a fall, is
// the driver's alone, and a screen's first mouse reset forgets it, as on the PC).
async function tapCell(page, row, column) {
    await page.waitForFunction(() => document.documentElement.dataset.input !== 'busy');
    const {x, y} = await cellPoint(page, row, column);
    await page.touchscreen.tap(x, y);
}

// The middle of a button of the row under the picture, by the key it gives.
async function buttonPoint(page, key) {
    return page.$eval(`#touchkeys button[data-key="${key}"]`, (b) => {
        const r = b.getBoundingClientRect();
        return {x: r.x + r.width / 2, y: r.y + r.height / 2};
    });
}

async function tapButton(page, key) {
    const {x, y} = await buttonPoint(page, key);
    await page.touchscreen.tap(x, y);
}

// Text as a phone's keyboard commits it into the focused element.
async function commit(page, text) {
    await page.cdp.send('Input.insertText', {text});
}

const typingFocused = (page) =>
    page.evaluate(() => document.activeElement === document.getElementById('typing'));

// The screen stays as it is for a while: nothing more came of the last input.
async function staysShowing(page, text, what) {
    await new Promise((done) => setTimeout(done, 400));
    assert.match((await web.screen(page)).lines.join('\n'), text, what);
}

const kMoves = 'DEEFFGFGGCG';  // the first player's diagonal D1 E2 F3 G4 at move 11
const letterColumn = (letter) => 34 + 4 * (letter.charCodeAt(0) - 65);

test('a whole game on a phone by taps and its keyboard alone', {skip: noTouch}, async () => {
    const page = await openPhone();
    await web.waitForText(page, 'P R E S E N T S');
    assert.equal(await page.$eval('#touchkeys', (r) => getComputedStyle(r).display), 'flex');
    // A tap anywhere goes on where the game takes a click on its label.
    await tapCell(page, 12, 40);
    await web.waitForText(page, 'S = START NOW');
    await tapCell(page, 24, 30);
    await web.waitForText(page, 'S H A R E W A R E');
    await tapCell(page, 23, 40);
    await web.waitForText(page, 'G A M E   O P T I O N S');
    // The sound off (the banner then waits at once), then PLAY.
    await tapCell(page, 12, 29);
    await web.waitForText(page, 'SOUND IS TURNED OFF');
    await tapCell(page, 9, 29);
    await web.waitForText(page, 'Y = YES      N = NO');
    assert.equal(await typingFocused(page), false);
    await tapCell(page, 44, 5);
    // The name asked for after the tap: the phone's keyboard comes up by itself.
    await web.waitForText(page, '1ST PLAYER\'S NAME');
    await page.waitForFunction(() => document.activeElement?.id === 'typing');
    await commit(page, 'an');
    await commit(page, 'n');
    await tapButton(page, 'Enter');
    await web.waitForText(page, '2ND PLAYER\'S NAME');
    // The keyboard put away, a tap on the field brings it back.
    await page.evaluate(() => document.getElementById('typing').blur());
    await tapCell(page, 44, 16);
    assert.equal(await typingFocused(page), true);
    // An autocorrection replaces the word typed: the game's line follows, then a line break
    // is Enter.
    await commit(page, 'bib');
    await page.evaluate(() => document.getElementById('typing').setSelectionRange(0, 3));
    await commit(page, 'bob');
    await web.waitForText(page, /1S: BOB /);
    await commit(page, '\n');
    await web.waitForText(page, 'CLICK ON A COLUMN');
    await page.waitForFunction(() => document.activeElement?.id !== 'typing');
    assert.match((await web.screen(page)).lines.join('\n'), /\? +ANN +\?/);
    for (let i = 0; i < kMoves.length; ++i) {
        await tapCell(page, 7, letterColumn(kMoves[i]));
        if (i + 1 < kMoves.length) {
            await web.waitForText(page, new RegExp(`\\? +${i % 2 === 0 ? 'BOB' : 'ANN'} +\\?`));
        }
    }
    await web.waitForText(page, '(HIT SPACE BAR)');
    // The banner takes no click: the tap is the space bar, and only that (the menu stays).
    await tapCell(page, 42, 10);
    await web.waitForText(page, '[ Q ]  QUIT');
    await staysShowing(page, /\[ Q \]  QUIT/, 'the tap did one thing');
    await tapCell(page, 42, 10);
    await web.waitForText(page, 'T H E   T O P   T E N');
    await staysShowing(page, /ANN +11/, 'the tap on QUIT was no key for the top ten');
    await tapCell(page, 22, 77);
    await web.waitForText(page, 'T H E   E N D');
    await tapCell(page, 24, 40);
    await page.waitForFunction(() => document.getElementById('line').textContent.includes(
        'Press a key or click to start again'));
    await tapCell(page, 12, 40);
    await web.waitForText(page, 'P R E S E N T S');
    // No tap was refused (one sent as a key and a click would have been, on a screen that
    // takes either), and nothing scrolled or zoomed on the way.
    assert.equal(await page.evaluate(() => window.refusals), 0);
    assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY,
                                                window.visualViewport.scale]), [0, 0, 1]);
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('columns typed on the phone\'s keyboard, Esc from the row of buttons during a fall',
     {skip: noTouch}, async () => {
    const page = await openPhone();
    await web.waitForText(page, 'P R E S E N T S');
    await tapCell(page, 12, 40);
    await web.waitForText(page, 'S = START NOW');
    await tapCell(page, 24, 50);
    await web.waitForText(page, 'S H A R E W A R E');
    await tapCell(page, 23, 40);
    await web.waitForText(page, 'I N F O R M A T I O N');
    await tapCell(page, 23, 40);
    await web.waitForText(page, 'G A M E   O P T I O N S');
    await tapCell(page, 9, 29);
    await web.waitForText(page, 'Y = YES      N = NO');
    await tapButton(page, 'n');
    await web.waitForText(page, '1ST PLAYER\'S NAME');
    await page.waitForFunction(() => document.activeElement?.id === 'typing');
    // A composition shows nothing final until it is committed; its letters are the line's.
    await page.cdp.send('Input.imeSetComposition', {text: 'am', selectionStart: 2,
                                                     selectionEnd: 2});
    await page.cdp.send('Input.imeSetComposition', {text: 'ann', selectionStart: 3,
                                                     selectionEnd: 3});
    await commit(page, 'ann');
    await tapButton(page, 'Enter');
    await web.waitForText(page, '2ND PLAYER\'S NAME');
    // A key of a hardware keyboard reaches the game once, the typing element focused or not.
    await page.keyboard.type('bo');
    await commit(page, 'b');
    await web.waitForText(page, /1S: BOB /);
    await page.keyboard.press('Enter');
    await web.waitForText(page, 'ENTER A SELECTION');
    // The keyboard's column entry keeps the phone's keyboard up; a tap keeps it there.
    assert.equal(await typingFocused(page), true);
    await tapCell(page, 42, 14);
    assert.equal(await typingFocused(page), true);
    await commit(page, 'f');
    await web.waitForText(page, /SELECTION[^]*F {4}/);
    // Enter and Esc by two fingers at once, so that Esc comes while the piece falls, as the one
    // look for it between two turns needs.
    const enter = await buttonPoint(page, 'Enter');
    const escape = await buttonPoint(page, 'Escape');
    await page.cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [
        {...enter, id: 1}, {...escape, id: 2}]});
    await page.cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await page.waitForFunction(() => document.getElementById('line').textContent.includes(
        'Press a key or click to start again'));
    assert.match((await web.screen(page)).lines.join('\n'), /ENTER A SELECTION/);
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('the page takes no zoom, scroll, selection or callout from a finger', {skip: noTouch},
     async () => {
    const page = await openPhone();
    const styles = await page.evaluate(() => {
        const of = (id, name) => getComputedStyle(document.getElementById(id))[name];
        return {
            stage: [of('stage', 'touchAction'), of('stage', 'userSelect')],
            keys: [of('touchkeys', 'touchAction'), of('touchkeys', 'userSelect')],
            typing: parseFloat(of('typing', 'fontSize')),
            viewport: document.querySelector('meta[name=viewport]').content,
        };
    });
    assert.deepEqual(styles.stage, ['none', 'none']);
    assert.deepEqual(styles.keys, ['none', 'none']);
    assert.ok(styles.typing >= 16, `the typing element's font is ${styles.typing}px`);
    assert.match(styles.viewport, /width=device-width/);
    // A double tap and a long press on the picture: the page neither zooms nor scrolls, and
    // the events that would are cancelled.
    await web.waitForText(page, 'P R E S E N T S');
    const {x, y} = await cellPoint(page, 3, 10);
    await page.evaluate(() => {
        window.seen = [];
        for (const type of ['touchstart', 'touchend', 'mousedown', 'click', 'contextmenu']) {
            window.addEventListener(type, (e) => window.seen.push([type, e.defaultPrevented]));
        }
    });
    await page.touchscreen.tap(x, y);
    await page.touchscreen.tap(x, y);
    await page.touchscreen.touchStart(x, y);
    await new Promise((done) => setTimeout(done, 900));
    await page.touchscreen.touchEnd();
    const seen = await page.evaluate(() => window.seen);
    assert.ok(seen.length >= 6, JSON.stringify(seen));
    for (const [type, prevented] of seen) {
        assert.ok(['touchstart', 'touchend'].includes(type), `a ${type} came of a finger`);
        assert.ok(prevented, `${type} was left to the browser`);
    }
    assert.deepEqual(await page.evaluate(() => [window.scrollY, window.visualViewport.scale,
                                                String(window.getSelection())]), [0, 1, '']);
    assert.deepEqual(page.errors, []);
    await page.close();
});

// ---- The picture's size and its pixels.

const kPalette = new Set([0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500,
                          0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF,
                          0xFFFF55, 0xFFFFFF]);

// A PNG's pixels as 0xRRGGBB numbers (8-bit RGB or RGBA, not interlaced: what browsers write).
function decodePng(png) {
    let at = 8, width = 0, height = 0, channels = 0;
    const data = [];
    while (at < png.length) {
        const length = png.readUInt32BE(at);
        const type = png.toString('latin1', at + 4, at + 8);
        const body = png.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            assert.equal(body[8], 8, 'eight bits a channel');
            assert.equal(body[12], 0, 'not interlaced');
            channels = {2: 3, 6: 4}[body[9]];
            assert.ok(channels, `colour type ${body[9]}`);
        } else if (type === 'IDAT') {
            data.push(body);
        }
        at += 12 + length;
    }
    const raw = inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const pixels = new Uint32Array(width * height);
    let previous = new Uint8Array(stride), line = new Uint8Array(stride);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let i = 0; i < stride; ++i) {
            const a = i >= channels ? line[i - channels] : 0;
            const b = previous[i];
            const c = i >= channels ? previous[i - channels] : 0;
            let predictor = 0;
            if (filter === 1) predictor = a;
            else if (filter === 2) predictor = b;
            else if (filter === 3) predictor = (a + b) >> 1;
            else if (filter === 4) {
                const p = a + b - c;
                const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            line[i] = (row[i] + predictor) & 0xFF;
        }
        for (let x = 0; x < width; ++x) {
            const i = x * channels;
            pixels[y * width + x] = (line[i] << 16) | (line[i + 1] << 8) | line[i + 2];
        }
        [previous, line] = [line, previous];
    }
    return {width, height, pixels};
}

// The rectangle of device pixels (x, y, width, height) of a picture.
function crop(picture, x, y, width, height) {
    [x, y, width, height] = [x, y, width, height].map(Math.round);
    const pixels = new Uint32Array(width * height);
    for (let row = 0; row < height; ++row) {
        const from = (y + row) * picture.width + x;
        pixels.set(picture.pixels.subarray(from, from + width), row * width);
    }
    return {width, height, pixels};
}

// Phones (portrait and landscape), a tablet, laptops and desktops, at one, two and three
// device pixels a CSS pixel.
const kScreens = [
    [360, 640, 3, true], [390, 844, 3, true], [844, 390, 3, true], [640, 360, 2, true],
    [768, 1024, 2, true], [1024, 768, 1, false], [1366, 768, 1, false], [800, 700, 1, false],
    [1920, 1080, 1, false], [1920, 1080, 2, false], [2560, 1440, 1, false],
    [1440, 900, 3, false],
];

test('on every screen the picture fills the stage with nothing but palette colours', async () => {
    for (const [width, height, deviceScaleFactor, mobile] of kScreens) {
        const what = `${width} x ${height} at ${deviceScaleFactor}`;
        const page = await session.browser.newPage();
        page.errors = [];
        page.on('pageerror', (e) => page.errors.push(e.message));
        await page.setViewport({width, height, deviceScaleFactor, isMobile: mobile && !web.firefox,
                                hasTouch: mobile && !web.firefox});
        await page.goto(session.base);
        await web.waitForFrame(page);
        // The options menu: its shade of light dots is where a blended pixel would show.
        await web.toOptionsMenu(page);
        const got = await page.evaluate(() => {
            const stage = document.getElementById('stage');
            const s = stage.getBoundingClientRect();
            const c = document.getElementById('picture').getBoundingClientRect();
            return {ratio: devicePixelRatio, stage: [s.left + stage.clientLeft,
                                                     s.top + stage.clientTop,
                                                     stage.clientWidth, stage.clientHeight],
                    canvas: [c.left, c.top, c.width, c.height]};
        });
        assert.equal(got.ratio, deviceScaleFactor, what);
        const [sx, sy, sw, sh] = got.stage.map((v) => v * got.ratio);
        const [cx, cy, cw, ch] = got.canvas.map((v) => v * got.ratio);
        for (const v of [cx, cy, cw, ch]) {
            assert.ok(Math.abs(v - Math.round(v)) < 0.05,
                      `${what}: ${got.canvas} is on device pixels`);
        }
        const boxWidth = Math.min(sw, sh * 4 / 3);
        const share = (cw * ch) / (boxWidth * boxWidth * 3 / 4);
        assert.ok(share >= 0.9, `${what}: the picture takes ${share} of the largest 4:3 box`);
        assert.ok(Math.abs(cw * 3 / 4 - ch) <= 1, `${what}: ${cw} x ${ch} is 4:3`);
        assert.ok(cx >= sx - 0.02 && cy >= sy - 0.02 && cx + cw <= sx + sw + 0.02 &&
                  cy + ch <= sy + sh + 0.02, `${what}: the picture lies in the stage`);
        // The picture on the screen, pixel for pixel against the canvas's own 720 x 400.
        // (The whole viewport: a clip is rounded to CSS pixels.)
        const shot = crop(decodePng(Buffer.from(await page.screenshot())), cx, cy, cw, ch);
        const source = await page.evaluate(() => Array.from(document.getElementById('picture')
            .getContext('2d').getImageData(0, 0, 720, 400).data));
        const sourceAt = (x, y) => {
            if (x < 0 || y < 0 || x >= 720 || y >= 400) return -1;
            const i = 4 * (y * 720 + x);
            return (source[i] << 16) | (source[i + 1] << 8) | source[i + 2];
        };
        assert.deepEqual([shot.width, shot.height], [Math.round(cw), Math.round(ch)], what);
        let foreign = 0, misplaced = 0, first = '';
        for (let y = 0; y < shot.height; ++y) {
            for (let x = 0; x < shot.width; ++x) {
                const p = shot.pixels[y * shot.width + x];
                if (!kPalette.has(p)) {
                    if (!foreign++) first = `(${x}, ${y}) ${p.toString(16)}`;
                    continue;
                }
                // The picture pixel under the device pixel's centre, or a neighbour of it
                // (either way of rounding).
                const px = Math.floor((x + 0.5) * 720 / shot.width);
                const py = Math.floor((y + 0.5) * 400 / shot.height);
                let near = false;
                for (let dy = -1; dy <= 1 && !near; ++dy) {
                    for (let dx = -1; dx <= 1 && !near; ++dx) {
                        near = sourceAt(px + dx, py + dy) === p;
                    }
                }
                if (!near && !misplaced++) first ||= `(${x}, ${y}) ${p.toString(16)} not near`;
            }
        }
        assert.equal(foreign, 0, `${what}: ${foreign} outside the palette, the first ${first}`);
        assert.equal(misplaced, 0, `${what}: ${misplaced} from elsewhere, the first ${first}`);
        assert.deepEqual(page.errors, [], what);
        await page.close();
    }
});

test('the picture follows the stage: rotation, a smaller box, a keyboard over the page',
     async () => {
    const page = await openPhone();
    const canvasBox = () => page.$eval('#picture', (c) => {
        const r = c.getBoundingClientRect();
        return [r.x, r.y, r.width, r.height].map((v) => Math.round(v * devicePixelRatio));
    });
    assert.deepEqual((await canvasBox()).slice(2), [1170, 878]);
    const phone = web.firefox ? {width: 390, height: 844, deviceScaleFactor: 3} : kPhone;
    await page.setViewport({...phone, width: 844, height: 390});
    // Its height now the stage's, near enough (and never more).
    await page.waitForFunction(() => {
        const stage = document.getElementById('stage');
        const tall = document.getElementById('picture').getBoundingClientRect().height;
        return window.innerWidth === 844 && tall <= stage.clientHeight &&
            tall >= 0.95 * stage.clientHeight;
    }, {timeout: 5000});
    // The stage made smaller by the page around it.
    await page.setViewport(phone);
    await page.evaluate(() => {
        document.getElementById('stage').style.setProperty('width', '300px');
    });
    await page.waitForFunction(() => document.getElementById('picture')
        .getBoundingClientRect().width === 300);
    // A phone's keyboard over the lower half: the picture fits above it.
    await page.evaluate(() => {
        document.getElementById('stage').style.removeProperty('width');
        const view = {scale: 1, offsetLeft: 0, offsetTop: 0, width: 390, height: 400,
                      addEventListener() {}};
        Object.defineProperty(window, 'visualViewport', {value: view, configurable: true});
        window.dispatchEvent(new Event('resize'));
    });
    const [, top, , height] = await canvasBox();
    assert.ok(top + height <= 400 * 3, `the picture ends at ${(top + height) / 3}`);
    assert.ok(height >= 0.9 * 878, `the picture's height ${height}`);
    assert.deepEqual(page.errors, []);
    await page.close();
});
