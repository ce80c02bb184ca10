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
const storedBytes = async (page, name) =>
    Buffer.from(await stored(page, name), 'base64').toString('latin1');
const line = (page) => page.evaluate(() => document.getElementById('line').textContent);

// From the options menu, a quick game: the first player's four in column A at move 7; then
// the end-of-game menu's `choice` ('m', 'q'), which shows the top ten first.
async function quickGame(page, first, second, choice) {
    await web.toTheNames(page, first);
    await web.waitForText(page, '2ND PLAYER\'S NAME');
    await web.type(page, second);
    await web.press(page, 'Enter');
    for (const [i, column] of [...'ABABABA'].entries()) {
        const name = (i % 2 ? second : first).toUpperCase();
        await web.waitForText(page, new RegExp(`\\? +${name} +\\?`));
        await web.press(page, column, 'Enter');
    }
    await web.waitForText(page, 'W I N N E R');
    await web.press(page, 'Space');
    await web.waitForText(page, '[ Q ]  QUIT');
    await web.press(page, choice);
    return web.waitForText(page, 'T H E   T O P   T E N');
}
const table = (...entries) => {
    let text = entries.join(',');
    for (let k = entries.length; k < 10; ++k) text += (k ? ',' : '') + '0,""';
    return text + '\r\n';
};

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
        // ANN's result entered in the top ten.
        await quickGame(page, 'ann', 'bob', 'q');
        await web.waitForText(page, /1ST +ANN +7/);
        assert.equal(await storedBytes(page, 'TOPSCORE.DAT'), table('7,"ANN"'));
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

// Two tabs of the page in one browser: each reads the stored files afresh when its game reads
// them, and a save of the top ten holds the storage's lock from the game's read to its write.
async function twoTabs() {
    const a = await web.open(session);
    await a.evaluate(() => localStorage.clear());
    await a.reload();
    await web.waitForFrame(a);
    await web.toOptionsMenu(a);
    const b = await web.open(session);
    await web.toOptionsMenu(b);
    return {a, b};
}

test('two tabs: a result entered in each is kept, and the sound setting written last', async () => {
    const {a, b} = await twoTabs();
    // B, opened later, wins, saves, and switches the sound off; then A, opened first, wins.
    await b.bringToFront();
    await quickGame(b, 'ann', 'bob', 'm');
    await web.press(b, 'Space');
    await web.waitForText(b, 'G A M E   O P T I O N S');
    await web.press(b, 'b');
    await web.waitForText(b, 'SOUND IS TURNED OFF');
    await a.bringToFront();
    await quickGame(a, 'cat', 'dan', 'm');
    await web.waitForText(a, /1ST +ANN +7[^]*2ND +CAT +7/);
    assert.equal(await storedBytes(a, 'TOPSCORE.DAT'), table('7,"ANN"', '7,"CAT"'));
    // The menu A comes back to reads the setting B wrote; A's switch is the one kept.
    await web.press(a, 'Space');
    await web.waitForText(a, 'TOGGLE SOUND TO ON');
    await web.press(a, 'b');
    await web.waitForText(a, 'SOUND IS TURNED ON');
    assert.equal(await storedBytes(a, 'SOUND.DAT'), '0,2\r\n');
    assert.deepEqual([...a.errors, ...b.errors], []);
    await a.close();
    await b.close();
});

test('two tabs saving at once take turns, and both results are kept', async () => {
    const {a, b} = await twoTabs();
    // A third tab of the page holds the lock, as one in the middle of its own save would, while
    // A and then B come to save their results: each waits.
    const holder = await session.browser.newPage();
    await holder.goto(session.base + 'no-page-here');
    await holder.evaluate(() => new Promise((held) => {
        navigator.locks.request('morvanta:files', () => new Promise((release) => {
            window.releaseFiles = release;
            held();
        }));
    }));
    const waiting = (count) => holder.waitForFunction(async (n) => (await navigator.locks.query())
        .pending.filter((lock) => lock.name === 'morvanta:files').length === n, {polling: 50},
                                                      count);
    await a.bringToFront();
    const shownA = quickGame(a, 'ann', 'bob', 'm');
    await waiting(1);
    await b.bringToFront();
    const shownB = quickGame(b, 'cat', 'dan', 'm');
    await waiting(2);
    for (const page of [a, b]) {
        assert.doesNotMatch((await web.screen(page)).lines.join('\n'), /T H E   T O P   T E N/);
    }
    await holder.evaluate(() => window.releaseFiles());
    // A asked first and saves first; B then reads what A saved.
    await shownA;
    await shownB;
    await web.waitForText(b, /1ST +ANN +7[^]*2ND +CAT +7/);
    assert.equal(await storedBytes(b, 'TOPSCORE.DAT'), table('7,"ANN"', '7,"CAT"'));
    assert.deepEqual([...a.errors, ...b.errors], []);
    await holder.close();
    await a.close();
    await b.close();
});
