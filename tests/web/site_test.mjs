// The site folder (what the README says to copy to a web server) holds only what a browser
// fetches: index.html and the files it names, and the files those name, and so on (a script
// names its WebAssembly, the page its worker); nothing of the build that made it.
import assert from 'node:assert/strict';
import {readdirSync, readFileSync, statSync} from 'node:fs';
import {extname, join, relative} from 'node:path';
import {test} from 'node:test';

const site = process.env.MORVANTA_WEB_SITE;
const textTypes = new Set(['.html', '.js', '.mjs', '.css', '.json', '.webmanifest', '.svg']);

function filesUnder(folder) {
    return readdirSync(folder).flatMap((name) => {
        const path = join(folder, name);
        return statSync(path).isDirectory() ? filesUnder(path) : [relative(site, path)];
    });
}

test('the site holds nothing of the build', () => {
    const build = /(^|\/)(CMake[^/]*|Makefile|CMakeFiles|cmake_install\.cmake|[^/]*\.(cpp|h|o|a|cmake|txt|make|ninja))(\/|$)/;
    const files = filesUnder(site);
    assert.ok(files.includes('index.html'), `no index.html in ${site}`);
    assert.deepEqual(files.filter((f) => build.test(f)), []);
});

test('every file of the site is index.html or named by a file the browser reaches from it', () => {
    const files = filesUnder(site);
    const reached = new Set(['index.html']);
    for (let grew = true; grew;) {
        grew = false;
        for (const from of [...reached].filter((f) => textTypes.has(extname(f)))) {
            const text = readFileSync(join(site, from), 'utf8');
            for (const file of files) {
                if (reached.has(file)) continue;
                // Named by its path from the site's top or from the file that names it.
                const near = relative(join(site, from, '..'), join(site, file));
                if (text.includes(file) || text.includes(near)) {
                    reached.add(file);
                    grew = true;
                }
            }
        }
    }
    assert.deepEqual(files.filter((f) => !reached.has(f)), [], 'files no page fetches');
});
