// The page in headless Chromium: a whole game by key presses and clicks from the title to the
// closing screen, every screen on the way read back from the canvas and compared pixel for
// pixel with the window renderer's picture of the same cells; the top ten and the sound setting
// in the origin's storage; the last screen as the game left it with the line under it, and a
// key starting again from the title without a reload.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import * as web from './support.mjs';

let session;
before(async () => {
    session = await web.start();
});
after(async () => {
    await session.stop();
});

// The pictured game: the first player's diagonal D1 E2 F3 G4 at move 11.
const kMoves = 'DEEFFGFGGCG';
const kLetterRow = 7;
const letterColumn = (letter) => 34 + 4 * (letter.charCodeAt(0) - 65);

async function assertCanvasIsTheRenderers(page, what) {
    const result = web.compareWithRenderer(await web.canvasAndDump(page));
    assert.ok(result.size, `${what}: the canvas is 720 x 400`);
    assert.equal(result.differ, 0, `${what}: ${result.differ} pixels differ, the first ${result.first}`);
}

async function storedFile(page, name) {
    return page.evaluate((n) => {
        const item = localStorage.getItem('morvanta:' + n);
        return item === null ? null : atob(item);
    }, name);
}

test('a whole game by keys and clicks, each screen as the window renderer draws it', async () => {
    const page = await web.open(session, '', {width: 960, height: 680});
    await web.waitForText(page, 'P R E S E N T S');
    await assertCanvasIsTheRenderers(page, 'the title');
    // No click first: the keys go to the game.
    await web.press(page, 'Space');
    await web.waitForText(page, 'S = START NOW');
    await web.press(page, 's');
    await web.waitForText(page, 'S H A R E W A R E');
    await web.press(page, 'Space');
    await web.waitForText(page, 'G A M E   O P T I O N S');
    await assertCanvasIsTheRenderers(page, 'the options menu');
    await web.clickCell(page, 9, 28);
    await web.waitForText(page, 'Y = YES      N = NO');
    await web.clickCell(page, 44, 5);
    await web.waitForText(page, '1ST PLAYER\'S NAME');
    await web.type(page, 'ann');
    await web.press(page, 'Enter');
    await web.waitForText(page, '2ND PLAYER\'S NAME');
    await web.type(page, 'bob');
    await web.press(page, 'Enter');
    await web.waitForText(page, 'CLICK ON A COLUMN');
    for (let i = 0; i < kMoves.length; ++i) {
        await web.clickCell(page, kLetterRow, letterColumn(kMoves[i]));
        if (i + 1 < kMoves.length) {
            // The turn passes once the piece has fallen: the other player's name in the box.
            const next = i % 2 === 0 ? 'BOB' : 'ANN';
            await web.waitForText(page, new RegExp(`\\? +${next} +\\?`));
        }
    }
    await web.waitForText(page, 'W I N N E R');
    await assertCanvasIsTheRenderers(page, 'the winner banner on the board');
    // The README's picture of the page (scripts/screenshots.sh asks for it).
    if (process.env.MORVANTA_WEB_PICTURE) {
        await page.screenshot({path: process.env.MORVANTA_WEB_PICTURE});
    }
    await web.press(page, 'Space');
    await web.waitForText(page, '[ Q ]  QUIT');
    await web.clickCell(page, 42, 10);
    await web.waitForText(page, 'T H E   T O P   T E N');
    await assertCanvasIsTheRenderers(page, 'the top ten');
    let scores = '11,"ANN"';
    for (let k = 1; k < 10; ++k) scores += ',0,""';
    scores += '\r\n';
    assert.equal(await storedFile(page, 'TOPSCORE.DAT'), scores);
    await web.clickCell(page, 22, 77);
    await web.waitForText(page, 'T H E   E N D');
    await web.clickCell(page, 24, 40);
    // The end: the screen as the closing screen left it, cleared light grey on blue with no
    // pointer, and the line under it says how to start again.
    await page.waitForFunction(() => document.getElementById('line').textContent.includes(
        'Press a key or click to start again'));
    const last = await web.canvasAndDump(page);
    const header = new Int32Array(Uint8Array.from(last.dump.slice(0, 36)).buffer);
    assert.equal(header[0], 25, 'the last screen\'s rows');
    assert.equal(header[5], 0, 'the pointer on the last screen');
    const cells = last.dump.slice(36);
    const cleared = cells.findIndex((b, i) => b !== (i % 2 ? 0x17 : 0x20));
    assert.equal(cleared, -1, `the last screen is cleared: cell ${cleared >> 1} is not`);
    await assertCanvasIsTheRenderers(page, 'the last screen');
    assert.equal(await storedFile(page, 'SOUND.DAT'), '0,0\r\n');
    assert.equal(await storedFile(page, 'TOPSCORE.DAT'), scores);
    await web.press(page, 'x');
    await web.waitForText(page, 'P R E S E N T S');
    assert.equal(await page.evaluate(() => document.getElementById('line').textContent), '');
    assert.deepEqual(page.errors, []);
});

test('Esc during a fall ends the game there; a click starts it again from the title', async () => {
    const page = await web.open(session, '?no-mouse');
    await web.toOptionsMenu(page);
    // Without a mouse driver the game asks no mouse question.
    await web.press(page, 'a');
    await web.waitForText(page, '1ST PLAYER\'S NAME');
    await web.type(page, 'ann');
    await web.press(page, 'Enter');
    await web.waitForText(page, '2ND PLAYER\'S NAME');
    await web.type(page, 'bob');
    await web.press(page, 'Enter');
    await web.waitForText(page, 'ENTER A SELECTION');
    await web.press(page, 'f', 'Enter', 'Escape');
    await page.waitForFunction(() => document.getElementById('line').textContent.includes(
        'Press a key or click to start again'));
    const last = await web.screen(page);
    assert.match(last.lines.join('\n'), /ENTER A SELECTION/);
    await assertCanvasIsTheRenderers(page, 'the screen the game ended on');
    await web.clickCell(page, 10, 40);
    await web.waitForText(page, 'P R E S E N T S');
    assert.deepEqual(page.errors, []);
    await page.close();
});
