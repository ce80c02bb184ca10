// The page told to a screen reader: the picture's name in the accessibility tree, and the polite
// live region's words at each screen of a game by keys, after each move and at the win.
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

// The first player's diagonal D1 E2 F3 G4 at move 11.
const kMoves = 'DEEFFGFGGCG';
const kTyped = '\'s turn: type a column letter and press Enter.';

// Waits until the live region says exactly `text`.
async function said(page, text) {
    try {
        await page.waitForFunction(
            (t) => document.getElementById('narration').textContent === t, {timeout: 20000}, text);
    } catch (e) {
        const now = await page.evaluate(() => document.getElementById('narration').textContent);
        throw new Error(`the live region never said "${text}"; it says "${now}"`);
    }
}

// The nodes of the accessibility tree, flattened.
function nodes(tree) {
    return tree ? [tree, ...(tree.children || []).flatMap(nodes)] : [];
}

test('the picture is named and the live region tells each screen, move and the winner', async () => {
    const page = await web.open(session, '?no-mouse');
    // The region is in the tree, polite, and hidden only from sight.
    const region = await page.evaluate(() => {
        const r = document.getElementById('narration');
        const style = getComputedStyle(r);
        const box = r.getBoundingClientRect();
        return {live: r.getAttribute('aria-live'), display: style.display,
                visibility: style.visibility, width: box.width, height: box.height};
    });
    assert.equal(region.live, 'polite');
    assert.notEqual(region.display, 'none');
    assert.notEqual(region.visibility, 'hidden');
    assert.ok(region.width <= 1 && region.height <= 1, `seen at ${region.width} x ${region.height}`);

    await said(page, 'RORAZUVI PRESENTS. Press the space bar.');
    let tree = null;
    try {
        tree = await page.accessibility.snapshot();
    } catch (e) {
        // The driver reads the tree over Chromium's own protocol only: in Firefox the
        // attributes stand in.
        if (!web.firefox) throw e;
    }
    if (tree) {
        const all = nodes(tree);
        // Chromium calls the role "image".
        assert.ok(all.some((n) => ['img', 'image'].includes(n.role) &&
                                  n.name === 'MORVANTA game screen'),
                  'the picture is named in the accessibility tree');
        assert.ok(all.some((n) => n.name === 'RORAZUVI PRESENTS. Press the space bar.'),
                  'the live region\'s words are in the accessibility tree');
        assert.ok(all.some((n) => n.role === 'button' && n.name === 'Full screen'),
                  'the full-screen button is still there');
    } else {
        assert.deepEqual(await page.$eval('#picture', (c) => [c.getAttribute('role'),
                                                               c.getAttribute('aria-label')]),
                         ['img', 'MORVANTA game screen']);
    }

    await web.press(page, 'Space');
    await said(page, 'MORVANTA VERSION 1.0. Press S to start now or I for information.');
    await web.press(page, 's');
    await said(page, 'PROFESSIONAL SHAREWARE. PLEASE GIVE ALL OF YOUR FRIENDS A COPY OF ' +
               'MORVANTA. THANK YOU FOR YOUR ANTICIPATED HELP. Press the space bar.');
    await web.press(page, 'Space');
    await said(page, 'GAME OPTIONS. A: PLAY MORVANTA. B: TOGGLE SOUND TO OFF. C: DELETE TOP ' +
               'TEN SCORES. D: EXIT THIS PROGRAM. Press A, B, C or D.');
    await web.press(page, 'a');
    await said(page, 'The board: columns A to K, rows 1 to 9 from the bottom. 1ST PLAYER\'S ' +
               'NAME: type it and press Enter.');
    await web.type(page, 'ann');
    await web.press(page, 'Enter');
    await said(page, '1ST PLAYER: ANN. 2ND PLAYER\'S NAME: type it and press Enter.');
    await web.type(page, 'bob');
    await web.press(page, 'Enter');
    await said(page, 'ANN' + kTyped);

    const heights = {};
    for (let i = 0; i < kMoves.length; ++i) {
        const column = kMoves[i];
        heights[column] = (heights[column] || 0) + 1;
        const mover = i % 2 === 0 ? 'ANN' : 'BOB';
        const next = i % 2 === 0 ? 'BOB' : 'ANN';
        await web.press(page, column.toLowerCase(), 'Enter');
        const where = `${mover}: column ${column}, row ${heights[column]}.`;
        // A person's pace: the piece lands and the turn passes, told together.
        await said(page, i + 1 < kMoves.length ? `${where} ${next}${kTyped}` :
            `${where} MORVANTA WINNER: ANN. Press the space bar.`);
    }
    const words = await page.evaluate(() => document.getElementById('narration').textContent);
    assert.doesNotMatch(words, /[\u0000-\u001f\u007f]/);
    assert.deepEqual(page.errors, []);
    await page.close();
});
