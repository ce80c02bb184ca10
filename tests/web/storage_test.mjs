// SOUND.DAT and TOPSCORE.DAT in the origin's storage: kept across a reload; stored contents
// that are damaged read by the game's own rules (as a damaged file on disk); storage that is
// refused playing on as a read-only disk does, with a line saying nothing is kept.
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

const stored = (page, name) => page.evaluate((n) => localStorage.getItem('morvanta:' + n), name);
const line = (page) => page.evaluate(() => document.getElementById('line').textContent);

test('the sound setting is kept across a reload', async () => {
    const page = await web.open(session);
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await web.waitForFrame(page);
    await web.toOptionsMenu(page);
    await web.press(page, 'b');
    await web.waitForText(page, 'SOUND IS TURNED OFF');
    assert.equal(Buffer.from(await stored(page, 'SOUND.DAT'), 'base64').toString('latin1'),
                 '-1,1\r\n');
    await page.reload();
    await web.waitForFrame(page);
    await web.toOptionsMenu(page);
    await web.waitForText(page, 'TOGGLE SOUND TO ON');
    assert.equal(await line(page), '');
    assert.deepEqual(page.errors, []);
    await page.close();
});

// Damaged contents: not base64 at all, and base64 of bytes that are no table.
const damaged = [
    {name: 'not base64', sound: '%%% not base64 %%%', score: '\u0000\u00ff garbage'},
    {name: 'bytes of no table', sound: btoa('\xff\xfe\r\n,,,'), score: btoa('"unterminated')},
];

for (const c of damaged) {
    test(`damaged stored files (${c.name}) read as damaged files are, then replaced whole`,
         async () => {
        const page = await web.open(session);
        await page.evaluate((sound, score) => {
            localStorage.setItem('morvanta:SOUND.DAT', sound);
            localStorage.setItem('morvanta:TOPSCORE.DAT', score);
        }, c.sound, c.score);
        await page.reload();
        await web.waitForFrame(page);
        // The sound setting of a file that is no setting: sound on.
        await web.toOptionsMenu(page);
        await web.waitForText(page, 'TOGGLE SOUND TO OFF');
        // A quick game: ANN's four in column A at move 7, entered in the top ten.
        await web.press(page, 'a');
        await web.waitForText(page, 'Y = YES      N = NO');
        await web.press(page, 'n');
        await web.waitForText(page, '1ST PLAYER\'S NAME');
        await web.type(page, 'ann');
        await web.press(page, 'Enter');
        await web.waitForText(page, '2ND PLAYER\'S NAME');
        await web.type(page, 'bob');
        await web.press(page, 'Enter');
        for (const [i, column] of [...'ABABABA'].entries()) {
            await web.waitForText(page, new RegExp(`\\? +${i % 2 ? 'BOB' : 'ANN'} +\\?`));
            await web.press(page, column, 'Enter');
        }
        await web.waitForText(page, 'W I N N E R');
        await web.press(page, 'Space');
        await web.waitForText(page, '[ Q ]  QUIT');
        await web.press(page, 'q');
        await web.waitForText(page, 'T H E   T O P   T E N');
        await web.waitForText(page, /1ST +ANN +7/);
        let scores = '7,"ANN"';
        for (let k = 1; k < 10; ++k) scores += ',0,""';
        assert.equal(Buffer.from(await stored(page, 'TOPSCORE.DAT'), 'base64').toString('latin1'),
                     scores + '\r\n');
        assert.deepEqual(page.errors, []);
        await page.close();
    });
}

test('refused storage: the game plays on, says nothing is kept, and keeps nothing', async () => {
    const refuse = async (page) => page.evaluateOnNewDocument(() => {
        localStorage.clear();
        Storage.prototype.setItem = function() {
            throw new DOMException('refused', 'QuotaExceededError');
        };
    });
    const page = await web.open(session, '', {before: refuse});
    await page.waitForFunction(() => document.getElementById('line').textContent.includes(
        'keeps nothing'));
    await web.toOptionsMenu(page);
    await web.press(page, 'b');
    await web.waitForText(page, 'SOUND IS TURNED OFF');
    await web.press(page, 'd');
    await web.waitForText(page, 'T H E   E N D');
    await web.press(page, 'Space');
    await page.waitForFunction(() => document.getElementById('line').textContent.includes(
        'start again'));
    assert.match(await line(page), /could not save SOUND\.DAT/);
    assert.equal(await stored(page, 'SOUND.DAT'), null);
    assert.deepEqual(page.errors, []);
    await page.close();
});
