// The browser driver as the web tests have it: puppeteer-core resolved from this folder, where
// npm ci puts it (tests/web/node_modules), for the programs outside it (bench/bench_web.mjs).
export {default} from 'puppeteer-core';
