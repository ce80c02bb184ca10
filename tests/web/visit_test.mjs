// A first visit: the page's column (title, how to play, the opponent's controls) and the
// controls setting what the address sets: the address follows them, New game starts a new run
// with them from the title without a reload, from any screen (the game ends as it ends itself),
// and keys typed into a control are the control's while the game's go to the game.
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

const search = (page) => page.evaluate(() => window.location.search);
const focusedIsBody = (page) => page.evaluate(() => document.activeElement === document.body);
// A mark on the page's window: gone if the page were loaded again.
const mark = (page) => page.evaluate(() => {
    window.visitMark = performance.getEntriesByType('navigation').length;
});
const marked = (page) => page.evaluate(() => window.visitMark === 1 &&
                                       performance.getEntriesByType('navigation').length === 1);

// A choice in a control, made as a person makes it: the control has the focus first.
async function choose(page, id, value) {
    await page.focus(`#${id}`);
    await page.select(`#${id}`, value);
    assert.equal(await focusedIsBody(page), true, `the keys back to the game after #${id}`);
}

// From the title to the board, the mouse refused, the person's name typed when the game asks
// for the `which` (1ST, 2ND) player's; the computer's is typed by itself.
async function toTheBoard(page, name, which) {
    await web.toOptionsMenu(page);
    await web.toTheNames(page, name, which);
}

test('the page says what the game is and how to play it, its address\'s options shown',
     async () => {
    const page = await web.open(session, '?computer=first&level=5&shapes&seed=4',
                                {width: 1920, height: 1080});
    assert.equal(await page.$eval('h1', (h) => h.textContent), 'MORVANTA');
    const howTo = await page.$eval('#howto', (d) => ({open: d.open, text: d.textContent}));
    assert.equal(howTo.open, true, 'How to play open beside the picture');
    for (const words of ['then Enter', 'click (or tap) the column\'s letter', 'Esc',
                         'switches the sound off or on', 'this browser\'s storage for this page\'s address']) {
        assert.ok(howTo.text.replace(/\s+/g, ' ').includes(words), words);
    }
    const controls = await page.evaluate(() => ['opponent', 'level', 'first'].map(
        (id) => document.getElementById(id).value).concat(document.getElementById('shapes').checked));
    assert.deepEqual(controls, ['computer', '5', 'computer', true]);
    // The column beside the picture leaves it the largest 4:3 box of the page's height.
    const picture = await (await page.$('#picture')).boundingBox();
    assert.deepEqual([picture.width, picture.height], [1440, 1080]);
    await page.close();
    // A small screen: the parts closed, a bar above the picture.
    const small = await web.open(session, '', {width: 360, height: 640});
    assert.deepEqual(await small.evaluate(() => [howto.open, choices.open]), [false, false]);
    const bar = await (await small.$('#panel')).boundingBox();
    assert.ok(bar.height < 120, `the bar is ${bar.height} pixels tall`);
    assert.deepEqual(small.errors, []);
    await small.close();
});

test('the controls start a computer game without a reload, the address following them',
     async () => {
    const page = await web.open(session, '?seed=7');
    await mark(page);
    await web.waitForText(page, 'P R E S E N T S');
    await web.press(page, 'Space');
    await web.waitForText(page, 'S = START NOW');
    await page.click('#choices summary');
    assert.equal(await focusedIsBody(page), true);
    assert.deepEqual(await page.$$eval('#level, #first', (s) => s.map((c) => c.disabled)),
                     [true, true]);
    await choose(page, 'opponent', 'computer');
    await choose(page, 'level', '2');
    await choose(page, 'first', 'computer');
    await page.click('#shapes');
    assert.equal(await focusedIsBody(page), true);
    assert.equal(await search(page), '?seed=7&computer=first&level=2&shapes');
    // Keys typed into a control are the control's: S, which the title takes, stays there.
    await page.focus('#level');
    await web.press(page, 's');
    await new Promise((done) => setTimeout(done, 300));
    assert.ok((await web.screen(page)).lines.join('\n').includes('S = START NOW'));
    await web.press(page, 'ArrowDown');
    assert.equal(await page.$eval('#level', (s) => s.value), '3');
    assert.equal(await search(page), '?seed=7&computer=first&level=3&shapes');
    await page.focus('#level');
    await web.press(page, 'Escape');
    assert.equal(await focusedIsBody(page), true);
    await web.waitForText(page, 'S = START NOW');
    await page.click('#newgame');
    assert.equal(await focusedIsBody(page), true);
    // A new run from the title, with the new options: the computer moves first.
    await web.waitForText(page, 'P R E S E N T S');
    await toTheBoard(page, 'ann', '2ND');
    await web.waitForText(page, /\? +COMPUTER +\?/);
    await web.waitForText(page, /\? +ANN +\?/, 60000);
    assert.equal(await marked(page), true, 'the page was not loaded again');
    assert.equal(await search(page), '?seed=7&computer=first&level=3&shapes');
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('a new game from the middle of a game, the computer thinking, ends it cleanly', async () => {
    const page = await web.open(session, '?computer&level=5');
    await mark(page);
    await toTheBoard(page, 'bob', '1ST');
    await web.waitForText(page, /\? +BOB +\?/);
    await web.press(page, 'f', 'Enter');
    await web.waitForText(page, /\? +COMPUTER +\?/);
    // Two players now, asked for while level 5 thinks.
    await page.click('#choices summary');
    await choose(page, 'opponent', 'people');
    assert.equal(await search(page), '');
    await page.click('#newgame');
    await web.waitForText(page, 'P R E S E N T S');
    await web.toOptionsMenu(page);
    await web.toTheNames(page, 'ann');
    // The second name is typed by a person again.
    await web.waitForText(page, '2ND PLAYER\'S NAME');
    await web.type(page, 'cy');
    await web.press(page, 'Enter');
    await web.waitForText(page, /\? +ANN +\?/);
    assert.equal(await marked(page), true);
    assert.deepEqual(page.errors, []);
    await page.close();
});
