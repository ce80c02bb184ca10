// The installed page: Chromium finds it installable (manifest, icons of 192 and 512 pixels); after
// one visit the service worker's copy plays a game against the computer with no server at all;
// from a host that lets browsers keep its files for a while, a second visit asks it nothing; a
// new version of the site is taken on the next visit, whole (also where the HTTP cache still
// holds the old version's files as fresh), and a site half updated on the server is not taken.
import assert from 'node:assert/strict';
import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {createHash} from 'node:crypto';
import {after, before, test} from 'node:test';

import {serve} from '../../web/serve.mjs';
import * as web from './support.mjs';

let session;
before(async () => {
    session = await web.start();
});
after(async () => {
    await session.stop();
});

// Waits for the site's service worker to be active, and gives its cache's name and files.
async function installed(page) {
    return page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        const names = (await caches.keys()).filter((n) => n.startsWith('morvanta-'));
        const files = names.length === 1 ?
            (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname) : [];
        return {names, files: files.sort()};
    });
}

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
// The files the build lists in sw.js.
const listed = (sw) => [...sw.matchAll(/'([^']+)': '([0-9a-f]{64})'/g)].map((m) => m[1]);

test('Chromium finds the page installable, its icons the game\'s picture in squares',
     {skip: web.firefox && 'installability is Chromium\'s'}, async () => {
    const page = await web.open(session, '');
    await installed(page);
    const cdp = await page.createCDPSession();
    assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
    const manifest = (await cdp.send('Page.getAppManifest'));
    assert.deepEqual(manifest.errors, []);
    const icons = await page.evaluate(async () => Promise.all([192, 512].map(async (size) => {
        const image = new Image();
        image.src = `icon-${size}.png`;
        await image.decode();
        const canvas = new OffscreenCanvas(size, size);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        // The corner clear, the middle the picture's grey.
        const corner = Array.from(context.getImageData(0, 0, 1, 1).data);
        const middle = Array.from(context.getImageData(size / 2, size * 0.6, 1, 1).data);
        return [image.naturalWidth, image.naturalHeight, corner[3], middle.join(',')];
    })));
    assert.deepEqual(icons, [[192, 192, 0, '170,170,170,255'], [512, 512, 0, '170,170,170,255']]);
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('after one visit the page plays against the computer with the server gone', async () => {
    // A server of this test's own, so that it can be ended.
    const server = await serve(web.site);
    const base = `http://127.0.0.1:${server.address().port}/`;
    const context = await session.browser.createBrowserContext();
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(e.message));
    await page.setViewport({width: 1280, height: 900});
    await page.goto(base + '?computer&level=1');
    await web.waitForFrame(page);
    const sw = readFileSync(join(web.site, 'sw.js'), 'utf8');
    const kept = await installed(page);
    assert.equal(kept.names.length, 1);
    assert.deepEqual(kept.files, listed(sw).map((f) => '/' + f).sort());
    server.closeAllConnections();
    await new Promise((done) => server.close(done));
    if (!web.firefox) await page.setOfflineMode(true);
    await page.reload();
    await web.waitForFrame(page);
    await web.toOptionsMenu(page);
    await web.toTheNames(page, 'ann');
    const answered = await web.playAgainstComputer(page, 'ABCD', 30000);
    assert.ok(answered >= 3, `the computer answered ${answered} moves`);
    assert.deepEqual(page.errors, []);
    await context.close();
});

test('from a host that lets browsers keep its files, a second visit asks it nothing', async () => {
    const server = await serve(web.site, 0, () => ({'Cache-Control': 'max-age=600'}));
    const requests = [];
    server.on('request', (request) => requests.push(request.url));
    const base = `http://127.0.0.1:${server.address().port}/`;
    const context = await session.browser.createBrowserContext();
    try {
        const first = await context.newPage();
        first.errors = [];
        first.on('pageerror', (e) => first.errors.push(e.message));
        await first.goto(base + '?computer');
        await web.waitForFrame(first);
        assert.equal((await installed(first)).names.length, 1);
        await first.close();
        assert.ok(requests.includes('/sw.js'), requests.join(' '));
        requests.length = 0;
        const second = await context.newPage();
        second.errors = [];
        second.on('pageerror', (e) => second.errors.push(e.message));
        await second.goto(base + '?computer');
        await web.waitForFrame(second);
        await web.waitForText(second, 'P R E S E N T S');
        // Time for the browser's own check of the service worker, were it to ask.
        await new Promise((done) => setTimeout(done, 2000));
        assert.deepEqual(requests, []);
        assert.deepEqual(first.errors.concat(second.errors), []);
    } finally {
        await context.close();
        server.closeAllConnections();
        await new Promise((done) => server.close(done));
    }
});

// How the host lets browsers keep its files: asking again on every visit (no-cache), or keeping
// them all fresh for a while but sw.js, which has gone stale (max-age) while the HTTP cache still
// holds the old version's other files as fresh: the new version takes none of those.
const hosts = [
    {name: 'no-cache', headers: () => ({'Cache-Control': 'no-cache'})},
    {name: 'max-age, sw.js stale',
     headers: (name) => ({'Cache-Control': name === 'sw.js' ? 'no-cache' : 'max-age=600'})},
];
for (const host of hosts) {
    test(`a new version is taken on the next visit, whole; a half-updated site is not ` +
         `(${host.name})`, async () => {
        // A copy of the site whose files the test changes as a new build would.
        const dir = mkdtempSync(join(tmpdir(), 'morvanta-site-'));
        const server = await serve(dir, 0, host.headers);
        const context = await session.browser.createBrowserContext();
        try {
            let sw = readFileSync(join(web.site, 'sw.js'), 'utf8');
            for (const file of [...listed(sw), 'sw.js']) cpSync(join(web.site, file), join(dir, file));
            const base = `http://127.0.0.1:${server.address().port}/`;
            const visit = async () => {
                const page = await context.newPage();
                page.errors = [];
                page.on('pageerror', (e) => page.errors.push(e.message));
                await page.goto(base);
                await web.waitForFrame(page);
                return page;
            };
            const title = (page) => page.evaluate(() => document.title);
            // A new version: index.html changed, sw.js written again as the build writes it.
            const release = (text, {hashOf = text} = {}) => {
                const html = readFileSync(join(web.site, 'index.html'), 'utf8')
                    .replace(/<title>[^<]*<\/title>/, `<title>${text}</title>`);
                const version = sha256(text).slice(0, 16);
                sw = sw.replace(/var version = '[^']*'/, `var version = 'morvanta-${version}'`)
                    .replace(/'index.html': '[0-9a-f]{64}'/, `'index.html': '${sha256(
                        readFileSync(join(web.site, 'index.html'), 'utf8')
                            .replace(/<title>[^<]*<\/title>/, `<title>${hashOf}</title>`))}'`);
                writeFileSync(join(dir, 'index.html'), html);
                writeFileSync(join(dir, 'sw.js'), sw);
                return 'morvanta-' + version;
            };
            const first = await visit();
            const oldTitle = await title(first);
            const v1 = (await installed(first)).names;
            assert.equal(v1.length, 1);
            const v2 = release('version two');
            // The page open when the new version comes keeps the old one: its files from the old
            // cache, the new version waiting.
            const second = await visit();
            assert.equal(await title(second), oldTitle);
            await second.waitForFunction(async () => {
                const registration = await navigator.serviceWorker.getRegistration();
                return registration.waiting !== null;
            }, {polling: 100, timeout: 20000});
            assert.equal(await second.evaluate(async () => (await (await fetch('index.html')).text())
                .match(/<title>([^<]*)/)[1]), oldTitle);
            assert.deepEqual((await second.evaluate(() => caches.keys())).sort(), [...v1, v2].sort());
            await first.close();
            await second.close();
            // The next visit: the new version, its cache alone.
            const third = await visit();
            assert.equal(await title(third), 'version two');
            await third.waitForFunction(async (v) => {
                const names = await caches.keys();
                return names.length === 1 && names[0] === v;
            }, {polling: 100, timeout: 20000}, v2);
            // A site half updated: sw.js names an index.html the server does not have yet. The
            // version is not installed; the one before stays, whole.
            release('version three', {hashOf: 'version four'});
            await third.close();
            const fourth = await visit();
            assert.equal(await title(fourth), 'version two');
            const after = await fourth.evaluate(async () => {
                const registration = await navigator.serviceWorker.getRegistration();
                await registration.update().catch(() => {});
                while (registration.installing) await new Promise((done) => setTimeout(done, 50));
                return {waiting: registration.waiting, caches: await caches.keys()};
            });
            assert.deepEqual(after, {waiting: null, caches: [v2]});
            assert.deepEqual(third.errors.concat(fourth.errors), []);
        } finally {
            await context.close();
            server.closeAllConnections();
            await new Promise((done) => server.close(done));
            rmSync(dir, {recursive: true, force: true});
        }
    });
}
