// Speed of the calculation through calc.js (WebAssembly) in Node, against the native build
// with the portable Extended backend: the slowest kinds of drawdown_bench and the defaults;
// then what the page's worker does with an account: its schedule (a row for every month up
// to 1,200,000 months), the schedule's CSV, and the chart's columns.
// Run by hand (medians of repeated runs, in milliseconds of processor time, which other
// programs on the machine disturb less than the time on the clock):
//
//   node bench/calc_js_bench.mjs --wasm build/wasm/web/wasm/corvane_calc.wasm \
//        [--native build/soft/bench/drawdown_bench] [--repetitions 15]
//
// With --native, the same kinds run in that drawdown_bench (Google Benchmark) and the table
// gives the ratio WebAssembly / native.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import process from 'node:process';
import { pathToFileURL } from 'node:url';

import { loadCalc } from '../web/calc.js';

const kKinds = [
  { name: 'slow growth through every binade, 228086 years', input: ['0', '228086', '1e-45', '0.08'] },
  { name: 'slow growth over 100000 years, a step that changes each year', input: ['100000', '100000', '0.5', '0.05'] },
  { name: 'slow growth over 100000 years, subnormal payout', input: ['0', '100000', '-1e-45', '0.05'] },
  { name: 'defaults over 2147483647 years, grown to infinity', input: ['1000', '2147483647', '24.93', '2.8'] },
  { name: 'defaults', input: ['1000', '10', '24.93', '2.8'] },
];

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : fallback;
};
const wasm = option('wasm', 'build/wasm/web/wasm/corvane_calc.wasm');
const native = option('native', null);
const repetitions = Number(option('repetitions', '15'));

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// Processor milliseconds of this process (user and system).
const cpuMs = () => {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
};

// Milliseconds per call: the median of `repetitions` timings, each of as many calls as
// take at least 50 ms (after a warm-up call).
function timeCalls(call) {
  call();
  let calls = 1;
  for (let t0 = cpuMs(); cpuMs() - t0 < 50; calls++) call();
  const times = [];
  for (let r = 0; r < repetitions; r++) {
    const t0 = cpuMs();
    for (let i = 0; i < calls; i++) call();
    times.push((cpuMs() - t0) / calls);
  }
  return median(times);
}

const calc = await loadCalc(pathToFileURL(path.resolve(wasm)));
const nativeMs = new Map();
if (native) {
  const filter = kKinds.map(({ name }) => `^${name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`).join('|');
  const json = JSON.parse(execFileSync(native, [
    `--benchmark_filter=${filter}`, `--benchmark_repetitions=${repetitions}`,
    '--benchmark_report_aggregates_only=true', '--benchmark_format=json',
  ], { maxBuffer: 1 << 26 }).toString());
  for (const b of json.benchmarks) {
    if (b.aggregate_name === 'median') nativeMs.set(b.run_name, b.cpu_time * { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[b.time_unit]);
  }
}

console.log(`calc.js in Node ${process.version}${native ? ` against ${native}` : ''}, medians of ${repetitions}`);
for (const { name, input } of kKinds) {
  const ms = timeCalls(() => calc.runBreakEven(...input));
  const base = nativeMs.get(name);
  const ratio = base ? `  native ${base.toFixed(4)} ms  ratio ${(ms / base).toFixed(2)}` : '';
  console.log(`${ms.toFixed(4).padStart(10)} ms  ${name}${ratio}`);
}

// The worker's work for the page, on the accounts that make it longest.
const kPageWork = [
  { name: 'schedule of 1200 months (the hundred-year notice)', call: () => calc.runSchedule('1000', '10', '0', '2.8') },
  { name: 'schedule of 1200000 months', call: () => calc.runSchedule('100000', '100000', '0.5', '0.05') },
  { name: 'CSV of 1200000 rows (from its schedule)', setup: () => calc.runSchedule('100000', '100000', '0.5', '0.05'),
    call: (schedule) => { let bytes = 0; for (const piece of calc.scheduleCsvPieces(schedule)) bytes += piece.length; return bytes; } },
  { name: 'schedule of the slowest kind (2557609 rows)', call: () => calc.runSchedule('0', '228086', '1e-45', '0.08') },
  { name: 'chart of the slowest kind, 1080 columns', call: () => calc.chartOfAccount('0', '228086', '1e-45', '0.08', 1080) },
  { name: 'chart of two billion years, 1080 columns', call: () => calc.chartOfAccount('1000', '2147483647', '24.93', '2.8', 1080) },
  { name: 'chart of the defaults, 1080 columns', call: () => calc.chartOfAccount('1000', '10', '24.93', '2.8', 1080) },
];
console.log('The page\'s work in its worker:');
for (const { name, setup, call } of kPageWork) {
  const input = setup?.();
  const ms = timeCalls(() => call(input));
  console.log(`${ms.toFixed(4).padStart(10)} ms  ${name}`);
}
