// The functions ASYNCIFY is to instrument in the page's program: those that can be on the stack
// when a sleep suspends it, found in the call graph of the program linked once with none of its
// own instrumented (PROGRAM.wat, the text wasm-dis makes of it, and PROGRAM.js, its glue). Its
// own analysis takes every indirect call, and every call through the exceptions' invoke_*
// wrappers, as a way to a sleep; here an invoke_* goes where its constant table index says (the
// glue's invoke_* call the table through the dynCall_* of the program, which are in the graph
// with the indirect calls), an indirect call to the table's functions of its type, and the
// functions NEVER names (patterns with '*', one a line) lead to no sleep. The sleeps are the
// imports whose glue suspends (Asyncify.handleSleep or handleAsync: EM_ASYNC_JS, fd_sync).
// Writes the names one a line, for -sASYNCIFY_ONLY=@ONLY.
//   node asyncify_only.mjs PROGRAM.wat PROGRAM.js NEVER ONLY
import {readFileSync, writeFileSync} from 'node:fs';

const [watFile, jsFile, neverFile, onlyFile] = process.argv.slice(2);
const wat = readFileSync(watFile, 'utf8');
const glue = readFileSync(jsFile, 'utf8');
const never = readFileSync(neverFile, 'utf8').split('\n').filter((line) => line !== '');

// The glue's functions that suspend, and the import names the program knows them by.
// A function's body: from its '{' to the brace that closes it (strings skipped).
const bodyAt = (open) => {
    let depth = 0;
    for (let i = open, quote = null; i < glue.length; ++i) {
        const c = glue[i];
        if (quote) {
            if (c === '\\') ++i;
            else if (c === quote) quote = null;
        } else if (c === '"' || c === "'" || c === '`') {
            quote = c;
        } else if (c === '{') {
            ++depth;
        } else if (c === '}' && --depth === 0) {
            return glue.slice(open, i + 1);
        }
    }
    throw new Error(`${jsFile}: a function that does not end`);
};
const suspending = new Set();
for (const m of glue.matchAll(/function ([\w$]+)\([^)]*\)\{/g)) {
    if (/Asyncify\.handle(Sleep|Async)\(/.test(bodyAt(m.index + m[0].length - 1))) suspending.add(m[1]);
}
const library = glue.match(/var asmLibraryArg=\{([^}]*)\}/);
if (!library || suspending.size === 0) throw new Error(`${jsFile}: no imports or none that suspends`);
const suspendingKeys = new Set();
for (const m of library[1].matchAll(/"([^"]+)":([\w$]+)/g)) if (suspending.has(m[2])) suspendingKeys.add(m[1]);
const sleeps = [];
for (const m of wat.matchAll(/^ \(import "[^"]*" "([^"]+)" \(func \$([^\s)]+)/gm)) {
    if (suspendingKeys.has(m[1])) sleeps.push(m[2]);
}
if (sleeps.length !== suspendingKeys.size) throw new Error(`${watFile}: the sleeps of ${jsFile} not all found`);

// Names as the name section spells them, with wasm-dis's escapes (\28 for '(') undone.
const human = (name) => name.replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
const pattern = (glob) => new RegExp('^' + glob.replace(/[.+?^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*') + '$');
const neverPatterns = never.map(pattern);

// A signature: the params and results of a function or type, as text.
const signature = (text) => {
    const params = [...text.matchAll(/\(param (?:\$\S+ )?([a-z0-9 ]+)\)/g)].map((m) => m[1]).join(' ');
    const results = [...text.matchAll(/\(result ([a-z0-9 ]+)\)/g)].map((m) => m[1]).join(' ');
    return `${params} -> ${results}`;
};
const types = new Map();
for (const m of wat.matchAll(/^ \(type \$(\S+) \(func(.*)\)\)$/gm)) types.set(m[1], signature(m[2]));

const bodies = new Map();  // function -> its text
const signatures = new Map();
let table = [];
for (const chunk of wat.split(/\n(?= \((?:func|import|elem|export|table|global|memory|data|type) )/)) {
    if (chunk.startsWith(' (func $')) {
        const header = chunk.split('\n', 1)[0];
        const name = header.split(' ')[2].slice(1);
        bodies.set(name, chunk);
        signatures.set(name, signature(header));
    } else if (chunk.startsWith(' (import ')) {
        const m = chunk.match(/\(func \$([^\s)]+)(.*)\)\)/);
        if (m) signatures.set(m[1], signature(m[2]));
    } else if (chunk.startsWith(' (elem ')) {
        const m = chunk.trim().match(/^\(elem \(i32\.const (\d+)\) (.*)\)$/);
        table = new Array(Number(m[1])).fill(null).concat(m[2].split(' ').map((n) => n.slice(1)));
    }
}
if (!bodies.has('main') || table.length === 0) throw new Error(`${watFile}: no main or no table`);
const tableOf = new Map();  // signature -> the table's functions of it
for (const name of table) {
    if (name === null) continue;
    const sig = signatures.get(name);
    if (!tableOf.has(sig)) tableOf.set(sig, new Set());
    tableOf.get(sig).add(name);
}
const allOf = (sig) => tableOf.get(sig) || new Set();

const callers = new Map();  // function -> the functions that call it
const calls = (from, to) => {
    if (!callers.has(to)) callers.set(to, new Set());
    callers.get(to).add(from);
};
for (const [name, body] of bodies) {
    if (neverPatterns.some((p) => p.test(human(name)))) continue;
    for (const m of body.matchAll(/\(call \$([^\s)]+)/g)) {
        const target = m[1];
        const invoke = target.match(/^(legalimport\$)?invoke_/);
        if (!invoke) {
            calls(name, target);
            continue;
        }
        const index = body.slice(m.index + m[0].length).match(/^\s*\(i32\.const (\d+)\)/);
        if (index) {
            calls(name, table[Number(index[1])]);
        } else if (invoke[1]) {
            for (const t of table) if (t !== null) calls(name, t);  // i64 legalised: any
        } else {
            // The wrapper's signature less its first parameter, the index.
            const [params, results] = signatures.get(target).split(' -> ');
            const sig = `${params.split(' ').slice(1).join(' ')} -> ${results}`;
            for (const t of allOf(sig)) calls(name, t);
        }
    }
    for (const m of body.matchAll(/\(call_indirect (?:\$\S+ )?\(type \$(\S+)\)/g)) {
        for (const t of allOf(types.get(m[1]))) calls(name, t);
    }
}

const on = new Set();
const work = [...sleeps];
while (work.length) {
    for (const caller of callers.get(work.pop()) || []) {
        if (!on.has(caller)) {
            on.add(caller);
            work.push(caller);
        }
    }
}
if (!on.has('main')) throw new Error(`${watFile}: main reaches no sleep`);
// emcc reads '.', '#' and '?' in these names as ' ', '&' and ','; '*' matches them.
writeFileSync(onlyFile, [...on].map(human).sort().map((name) => name.replace(/[.#?]/g, '*') + '\n').join(''));
