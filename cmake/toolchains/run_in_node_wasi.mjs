// Runs a WebAssembly program built for wasm32-wasi under Node's WASI, as a native program
// runs: its arguments, standard input and output, the environment, the file system (the
// host's root opened as the program's root, so absolute paths name the same files; WASI's
// C library takes the root as the working folder) and its exit status as this process's.
// The test runner's emulator for the WebAssembly build.
//
//   node run_in_node_wasi.mjs PROGRAM.wasm [ARGUMENTS...]
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import process from 'node:process';
import { WASI } from 'node:wasi';

const [program, ...args] = process.argv.slice(2);
if (!program) {
  process.stderr.write('usage: node run_in_node_wasi.mjs PROGRAM.wasm [ARGUMENTS...]\n');
  process.exit(2);
}

const wasi = new WASI({
  version: 'preview1',
  args: [program, ...args],
  env: process.env,
  preopens: { '/': '/' },
  returnOnExit: true,
});

const module = await WebAssembly.compile(await readFile(path.resolve(program)));
const instance = await WebAssembly.instantiate(module, {
  wasi_snapshot_preview1: wasi.wasiImport,
});
process.exitCode = wasi.start(instance);
