// The computer's worker failing while the computer thinks: its script not loading, every worker
// ended as it is asked (no answer, no error: only the wait's limit notices), or only the first
// one ended. The game goes on with the computer's moves either way: from a fresh worker, else
// simple moves chosen by the page itself (no engine in it), the line under the picture saying so.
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

// Stands in for the page's Worker before the page loads: `how` says what becomes of each worker
// made (counted in window.workersMade).
function failingWorkers(how) {
    const RealWorker = window.Worker;
    window.workersMade = 0;
    window.Worker = class extends RealWorker {
        constructor(url, options) {
            const made = ++window.workersMade;
            super(how === 'no script' ? 'no-such-engine.js' : url, options);
            this.ended = how === 'all ended' || (how === 'first ended' && made === 1);
        }
        postMessage(message) {
            // Ended from outside as the question reaches it: nothing more comes from it.
            if (this.ended && message.position) {
                this.terminate();
                return;
            }
            super.postMessage(message);
        }
    };
}

const kLost = 'The computer\'s engine stopped and did not start again: the computer now plays ' +
    'simple moves.';
const cases = [
    {how: 'no script', line: kLost, workers: 2},
    {how: 'all ended', line: kLost, workers: 2},
    {how: 'first ended', line: '', workers: 2},
];

for (const c of cases) {
    test(`the computer's worker fails (${c.how}): the game goes on`, async () => {
        const page = await web.open(session, '?computer&level=1&seed=5',
                                    {before: (p) => p.evaluateOnNewDocument(failingWorkers, c.how)});
        await web.toOptionsMenu(page);
        await web.toTheNames(page, 'ann');
        await web.waitForText(page, 'ENTER A SELECTION');
        // Two moves each: the second of the computer's comes as the first did.
        for (const column of 'FG') {
            await web.waitForText(page, /\? +ANN +\?/);
            await web.press(page, column.toLowerCase(), 'Enter');
            await web.waitForText(page, /\? +COMPUTER +\?/);
            await web.waitForText(page, /\? +ANN +\?/, 40000);
        }
        assert.equal(await page.evaluate(() => document.getElementById('line').textContent),
                     c.line);
        assert.equal(await page.evaluate(() => window.workersMade), c.workers);
        // Firefox reports the missing script itself as an error of the page.
        assert.deepEqual(page.errors.filter((e) => !e.includes('no-such-engine.js')), []);
        await page.close();
    });
}
