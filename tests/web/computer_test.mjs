// The computer opponent chosen by the address (?computer&level=5&seed=N): its moves come from
// the engine's worker while the page's own thread stays free: no task on it longer than 50 ms
// (the browser's long-task reports) from the first turn to the end of the test's game.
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

function watchLongTasks() {
    window.longTasks = [];
    new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) {
            window.longTasks.push({start: entry.startTime, duration: entry.duration});
        }
    }).observe({type: 'longtask', buffered: true});
}

test('a level-5 game against the computer keeps the page\'s thread free', async () => {
    const page = await web.open(session, '?computer&level=5&seed=3',
                                {before: (p) => p.evaluateOnNewDocument(watchLongTasks)});
    await web.toOptionsMenu(page);
    await web.toTheNames(page, 'ann');
    // The second name is the computer's, typed by itself.
    await web.waitForText(page, 'ENTER A SELECTION');
    const from = await page.evaluate(() => performance.now());
    const moves = await web.playAgainstComputer(page, 'FEGDHCIB', 60000);
    const tasks = await page.evaluate((t) => window.longTasks.filter((task) => task.start >= t),
                                      from);
    assert.ok(moves >= 4, `the computer answered ${moves} moves`);
    assert.deepEqual(tasks, [], 'tasks over 50 ms on the page\'s thread');
    // The watch itself sees a task that is long.
    await page.evaluate(() => setTimeout(() => {
        const start = performance.now();
        while (performance.now() - start < 80) {}
    }, 0));
    await page.waitForFunction((t) => window.longTasks.some((task) => task.start >= t), {}, from);
    assert.deepEqual(page.errors, []);
    await page.close();
});
