// What ASYNCIFY instruments in the page's program (web/asyncify_only.mjs), on a small program
// with every kind of way to its sleep: through an invoke_* (to the function its constant table
// index names), an indirect call (to the table's functions of its type), a dynCall_* (the glue's
// invoke_* call the table through them), and a library function that is taken as leading to no
// sleep. The program is assembled and disassembled again by binaryen's own tools, so the script
// reads the text it reads in the build.
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, test} from 'node:test';

const script = new URL('../../web/asyncify_only.mjs', import.meta.url).pathname;
const binaryen = spawnSync('wasm-as', ['--version']).status === 0 &&
    spawnSync('wasm-dis', ['--version']).status === 0;
const folder = mkdtempSync(join(tmpdir(), 'asyncify-only-'));
after(() => rmSync(folder, {recursive: true, force: true}));

const program = `(module
 (type $v (func))
 (type $vi (func (param i32)))
 (import "a" "a" (func $Sleep))
 (import "a" "b" (func $invoke_v (param i32)))
 (import "a" "c" (func $Draw (param i32)))
 (table $0 4 4 funcref)
 (elem (i32.const 1) $waits $draws $library_callback)
 (func $main (call $invoke_v (i32.const 1)) (call $draws))
 (func $waits (call $Sleep))
 (func $waits.1 (call $Sleep))
 (func $draws (call $Draw (i32.const 0)))
 (func $invokes_draws (call $invoke_v (i32.const 2)))
 (func $virtual (param $0 i32) (call_indirect (type $v) (local.get $0)))
 (func $virtual_other_type (param $0 i32) (call_indirect (type $vi) (i32.const 0) (local.get $0)))
 (func $std::sort (param $0 i32) (call_indirect (type $v) (local.get $0)))
 (func $calls_library (call $std::sort (i32.const 3)))
 (func $library_callback)
 (func $dynCall_v (param $0 i32) (call_indirect (type $v) (local.get $0)))
 (export "main" (func $main))
 (export "a" (func $waits.1))
 (export "b" (func $invokes_draws))
 (export "c" (func $virtual))
 (export "d" (func $virtual_other_type))
 (export "e" (func $calls_library))
 (export "f" (func $dynCall_v))
)`;
// The glue: the sleep suspends; the drawing and the invoke wrapper do not.
const glue = 'var asmLibraryArg={"a":__asyncjs__Sleep,"b":invoke_v,"c":Draw};' +
    'function __asyncjs__Sleep(){return Asyncify.handleAsync(async()=>{await Module.sleep()})}' +
    'function invoke_v(index){var sp=stackSave();try{dynCall_v(index)}catch(e){throw e}}' +
    'function Draw(x){Module.draw("}{",x)}';

// The names the script writes for the program and glue given.
function instrumented(glueText) {
    writeFileSync(join(folder, 'p.wat'), program);
    execFileSync('wasm-as', ['-g', join(folder, 'p.wat'), '-o', join(folder, 'p.wasm')]);
    execFileSync('wasm-dis', [join(folder, 'p.wasm'), '-o', join(folder, 'dis.wat')]);
    writeFileSync(join(folder, 'p.js'), glueText);
    writeFileSync(join(folder, 'never.txt'), 'std::*\n');
    const run = spawnSync('node', [script, join(folder, 'dis.wat'), join(folder, 'p.js'),
                                   join(folder, 'never.txt'), join(folder, 'only.txt')], {encoding: 'utf8'});
    if (run.status !== 0) return {error: run.stderr};
    return {names: readFileSync(join(folder, 'only.txt'), 'utf8').split('\n').filter((n) => n)};
}

test('the functions that can be on the stack at the sleep, and only those', {skip: !binaryen && 'no wasm-as'}, () => {
    // main reaches the sleep through invoke_v's table index 1; `virtual` and dynCall_v by an
    // indirect call of the sleeping function's type; waits.1 written as emcc reads it.
    assert.deepEqual(instrumented(glue).names, ['dynCall_v', 'main', 'virtual', 'waits', 'waits*1']);
});

test('a program whose glue suspends nowhere is refused', {skip: !binaryen && 'no wasm-as'}, () => {
    const result = instrumented(glue.replace('Asyncify.handleAsync', 'Promise.resolve'));
    assert.match(result.error, /none that suspends/);
});
