// The speaker through Web Audio, read from a recording stand-in for AudioContext: nothing before
// the first key (browsers refuse sound earlier), then the refusal warble's seven tones at the
// PC timer's frequencies, one tick each, back to back.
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

// A stand-in AudioContext that records each oscillator's type, frequency, start and stop.
function recordingAudio() {
    window.audioRecord = {contexts: 0, tones: [], stops: 0};
    class Param {
        constructor(value) {
            this.value = value;
        }
    }
    class Node {
        connect() {}
    }
    window.AudioContext = class {
        constructor() {
            ++window.audioRecord.contexts;
            this.state = 'running';
            this.destination = new Node();
            this.started = performance.now();
        }
        get currentTime() {
            return (performance.now() - this.started) / 1000;
        }
        resume() {
            return Promise.resolve();
        }
        createGain() {
            const gain = new Node();
            gain.gain = new Param(1);
            return gain;
        }
        createOscillator() {
            const oscillator = new Node();
            oscillator.frequency = new Param(440);
            const tone = {};
            oscillator.start = (when) => {
                Object.assign(tone, {type: oscillator.type, frequency: oscillator.frequency.value,
                                     start: when, handed: this.currentTime});
                window.audioRecord.tones.push(tone);
            };
            oscillator.stop = (when) => {
                if (when === undefined) ++window.audioRecord.stops;
                else tone.stop = when;
            };
            return oscillator;
        }
    };
}

const timer = (hz) => 1193182 / Math.round(1193182 / hz);
const tick = 65536 / 1193182;

test('tones as the PC timer makes them, only once a key has been pressed', async () => {
    const page = await web.open(session, '', {before: (p) => p.evaluateOnNewDocument(recordingAudio)});
    await web.waitForText(page, 'P R E S E N T S');
    assert.deepEqual(await page.evaluate(() => window.audioRecord),
                     {contexts: 0, tones: [], stops: 0});
    await web.press(page, 'Space');
    await web.waitForText(page, 'S = START NOW');
    await web.press(page, 's');
    await web.waitForText(page, 'S H A R E W A R E');
    await web.press(page, 'Space');
    await web.waitForText(page, 'G A M E   O P T I O N S');
    await web.press(page, 'a');
    await web.waitForText(page, 'Y = YES      N = NO');
    const before = (await page.evaluate(() => window.audioRecord.tones)).length;
    // A key that is no answer: the refusal warble. (A key pressed while the question is still
    // being drawn is dropped with the keys before it, so it is pressed again until heard.)
    const first = (tones) => tones.findIndex((t, i) => i >= before &&
                                             Math.abs(t.frequency - 1193182 / 947) < 1e-6);
    for (let attempt = 0;; ++attempt) {
        await web.press(page, 'x');
        const heard = await page.waitForFunction((n) => {
            const tones = window.audioRecord.tones;
            const i = tones.findIndex((t, k) => k >= n && Math.abs(t.frequency - 1193182 / 947) < 1e-6);
            return i >= 0 && tones.length >= i + 7;
        }, {timeout: 5000}, before).then(() => true, () => false);
        if (heard) break;
        assert.ok(attempt < 5, 'no warble after a key that is no answer');
    }
    const record = await page.evaluate(() => window.audioRecord);
    assert.equal(record.contexts, 1);
    const at = first(record.tones);
    const warble = record.tones.slice(at, at + 7);
    warble.forEach((tone, i) => {
        assert.equal(tone.type, 'square');
        assert.ok(Math.abs(tone.frequency - timer(i % 2 ? 1530 : 1260)) < 1e-6, `tone ${i}`);
        assert.ok(Math.abs(tone.stop - tone.start - tick) < 1e-6, `tone ${i} lasts a tick`);
        // (One handed over only after the one before it stopped, on a machine that held the
        // page up that long, starts afresh.)
        if (i > 0 && tone.handed < warble[i - 1].stop) {
            assert.ok(Math.abs(tone.start - warble[i - 1].stop) < 1e-6, `tone ${i} joins`);
        }
    });
    assert.deepEqual(page.errors, []);
    await page.close();
});

// The main thread kept busy `busy` ms out of every `every`, between the program's own tasks.
function busyPage(busy, every) {
    setInterval(() => {
        const end = performance.now() + busy;
        while (performance.now() < end) {}
    }, every);
}

test('the winner fanfare reaches Web Audio back to back on a busy page', async () => {
    const page = await web.open(session, '?no-mouse',
                                {before: (p) => p.evaluateOnNewDocument(recordingAudio)});
    await web.toOptionsMenu(page);
    await web.press(page, 'a');
    await web.waitForText(page, '1ST PLAYER\'S NAME');
    await web.type(page, 'ann');
    await web.press(page, 'Enter');
    await web.waitForText(page, '2ND PLAYER\'S NAME');
    await web.type(page, 'bob');
    await web.press(page, 'Enter');
    await web.waitForText(page, 'ENTER A SELECTION');
    const landing = timer(12000);
    const landings = () => page.evaluate((f) => window.audioRecord.tones.filter(
        (t) => Math.abs(t.frequency - f) < 1e-6).length, landing);
    // A in turn with B: the first player's four in column A at the seventh move, made with the
    // page's thread busy.
    for (const [i, column] of ['a', 'b', 'a', 'b', 'a', 'b', 'a'].entries()) {
        if (i === 6) await page.evaluate(busyPage, 20, 30);
        await web.press(page, column, 'Enter');
        await page.waitForFunction((f, n) => window.audioRecord.tones.filter(
            (t) => Math.abs(t.frequency - f) < 1e-6).length > n, {timeout: 20000}, landing, i);
        if (i < 6) await web.waitForText(page, 'ENTER A SELECTION');
    }
    assert.equal(await landings(), 7);
    const fanfare = [];
    for (let sweep = 0; sweep < 3; ++sweep) {
        for (let f = 550; f <= 2000; f += 10) fanfare.push(f);
    }
    // The last landing tone and every tone handed over after it.
    await page.evaluate(() => {
        window.sinceLanding = (f) => {
            const tones = window.audioRecord.tones;
            return tones.slice(tones.findLastIndex((t) => Math.abs(t.frequency - f) < 1e-6));
        };
    });
    await page.waitForFunction((f, n) => window.sinceLanding(f).length >= n, {timeout: 30000},
                               landing, fanfare.length + 1);
    const tones = (await page.evaluate((f) => window.sinceLanding(f), landing))
                      .slice(0, fanfare.length + 1);
    // The landing tone, then the fanfare: each tone its PC duration, each one starting exactly
    // where the one before it stops on the audio clock.
    const planned = [[landing, 2], ...fanfare.map((f) => [timer(f), 300 / f])];
    let hole = 0, overlap = 0;
    tones.forEach((tone, i) => {
        const [frequency, ticks] = planned[i];
        assert.ok(Math.abs(tone.frequency - frequency) < 1e-6, `tone ${i}: ${tone.frequency} Hz`);
        assert.ok(Math.abs(tone.stop - tone.start - ticks * tick) < 1e-9, `tone ${i}'s length`);
        if (i === 0) return;
        hole = Math.max(hole, tone.start - tones[i - 1].stop);
        overlap = Math.max(overlap, tones[i - 1].stop - tone.start);
    });
    // A tone handed over while the one before it still sounds joins it exactly. One handed over
    // after the one before it has stopped (the page's thread held up past the whole lead, as a
    // loaded machine can) cannot, and starts afresh, never in the past.
    let joined = 0, late = 0;
    tones.slice(1).forEach((tone, i) => {
        if (tone.handed < tones[i].stop) {
            assert.equal(tone.start, tones[i].stop, `tone ${i + 1} starts where tone ${i} stops`);
            ++joined;
        } else {
            assert.ok(tone.start >= tone.handed, `tone ${i + 1}, handed over late, starts ahead`);
            ++late;
        }
    });
    console.log(`largest hole ${(hole * 1000).toFixed(3)} ms, largest overlap ` +
                `${(overlap * 1000).toFixed(3)} ms, ${joined} tones joined, ${late} handed late`);
    assert.ok(joined >= fanfare.length / 2, `only ${joined} tones handed over in time`);
    assert.deepEqual(page.errors, []);
    await page.close();
});
