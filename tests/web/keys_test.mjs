// The keys the game uses never scroll or navigate the page; the browser keeps its own (reload,
// the developer tools, its shortcuts with Ctrl); F11, Alt+Enter and the button are the page's full
// screen; the picture's size on the page.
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

test('the game\'s keys are kept from the page, the browser\'s left to it', async () => {
    const page = await web.open(session, '', {width: 900, height: 500});
    await web.waitForText(page, 'P R E S E N T S');
    // A page long enough to scroll, were the keys let through.
    await page.evaluate(() => {
        document.body.style.overflow = 'auto';
        const tall = document.createElement('div');
        tall.style.height = '5000px';
        document.body.appendChild(tall);
        window.seen = [];
        window.addEventListener('keydown', (e) => window.seen.push([e.key, e.defaultPrevented]));
    });
    const kept = ['ArrowDown', 'ArrowUp', 'ArrowLeft', 'ArrowRight', 'PageDown', 'PageUp', 'End',
                  'Home', ' ', 'Backspace', 'Tab', 'Enter', 'F1', 'F3', 'F7', 'F10', 'a', '/',
                  "'"];
    for (const key of kept) await page.keyboard.press(key);
    const seen = await page.evaluate(() => window.seen);
    assert.equal(seen.length, kept.length);
    for (const [key, prevented] of seen) assert.ok(prevented, `${key} reached the page`);
    assert.equal(await page.evaluate(() => window.scrollY), 0);
    assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
    await page.evaluate(() => {
        window.seen = [];
    });
    // The browser's own keys, dispatched as the page would see them (so that F5 reloads nothing).
    const left = await page.evaluate(() => [['F5', {}], ['F12', {}], ['l', {ctrlKey: true}],
                                            ['r', {metaKey: true}]].map(([key, more]) => {
        const event = new KeyboardEvent('keydown', {key, cancelable: true, bubbles: true, ...more});
        window.dispatchEvent(event);
        return [key, event.defaultPrevented];
    }));
    assert.deepEqual(left, [['F5', false], ['F12', false], ['l', false], ['r', false]]);
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('the picture is a whole multiple of 4:3 where one nearly fills the stage, else the largest ' +
     'that fits; without the desktop pointer', async () => {
    // The stage: the window less 4.2em (58.8 px) under it.
    for (const [width, height, size] of [[740, 700, [720, 540]], [800, 700, [800, 600]],
                                         [1480, 1300, [1440, 1080]], [1600, 1300, [1600, 1200]],
                                         [2300, 1800, [2300, 1725]]]) {
        const page = await web.open(session, '', {width, height});
        const box = await (await page.$('#picture')).boundingBox();
        assert.deepEqual([box.width, box.height], size, `${width} x ${height}`);
        assert.equal(await page.$eval('#picture', (c) => getComputedStyle(c).cursor), 'none');
        assert.equal(await page.$eval('#picture', (c) => getComputedStyle(c).imageRendering),
                     'pixelated');
        await page.close();
    }
});

test('F11, Alt+Enter and the button take the picture to full screen and back', async () => {
    const page = await web.open(session, '', {width: 1000, height: 700});
    await web.waitForText(page, 'P R E S E N T S');
    const full = () => page.evaluate(() => document.fullscreenElement?.id ?? null);
    const settle = () => new Promise((done) => setTimeout(done, 300));
    await page.keyboard.press('F11');
    await settle();
    assert.equal(await full(), 'stage');
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
    await settle();
    assert.equal(await full(), null);
    await page.click('#full');
    await settle();
    assert.equal(await full(), 'stage');
    // The button gives the keys back to the game: Space is not a press of it again.
    assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
    await web.press(page, 'Space');
    await web.waitForText(page, 'S = START NOW');
    assert.equal(await full(), 'stage');
    assert.deepEqual(page.errors, []);
    await page.close();
});
