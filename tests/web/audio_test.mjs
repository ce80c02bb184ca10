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
                                     start: when});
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
        if (i > 0) assert.ok(Math.abs(tone.start - warble[i - 1].stop) < 1e-6, `tone ${i} joins`);
    });
    assert.deepEqual(page.errors, []);
    await page.close();
});
