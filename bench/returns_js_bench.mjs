// Speed of what the policy returns through calc.js (WebAssembly) in Node: the table of
// horizons (12 horizons and a typed one, each rate searched with the calculation itself) and
// the table of rates (14 runs), for the window's defaults, for inputs under a hundred payment
// years of every kind (drawn at random: the slowest and the median), and for the slowest
// kinds found of thousands to billions of payment years (those of bench/returns_bench.cpp).
// Run by hand; milliseconds of processor time, each the median of a few calls after one
// that warms the module up:
//
//   node bench/returns_js_bench.mjs --wasm build/wasm/web/wasm/corvane_calc.wasm \
//        [--random 300] [--repetitions 3]
import path from 'node:path';
import process from 'node:process';
import { pathToFileURL } from 'node:url';

import { loadCalc } from '../web/calc.js';

// The kinds of bench/returns_bench.cpp past a hundred payment years.
const kLong = [
  ['46192', '332', '3383.359375'],
  ['1000', '10000', '80'],
  ['53877', '66922', '4489.66'],
  ['8699175', '76104', '724922'],
  ['90', '93217', '7.49962'],
  ['1000', '100000', '83.33'],
  ['1000', '1000000', '83.3'],
  ['3', '23862138', '0.249895'],
  ['365260734', '7240000', '30438398'],
  ['13', '2147483647', '1'],
];

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : fallback;
};
const calc = await loadCalc(pathToFileURL(path.resolve(option('wasm', 'build/wasm/web/wasm/corvane_calc.wasm'))));
const repetitions = Number(option('repetitions', '3'));
const randomInputs = Number(option('random', '300'));

const cpuMs = () => {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
};
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Milliseconds of both tables for one input: the median of `repetitions` calls of each.
function timeTables([premium, years, payout]) {
  calc.rateTable(premium, years, payout, '2.8');
  const horizons = [];
  const rates = [];
  for (let r = 0; r < repetitions; r++) {
    let t0 = cpuMs();
    calc.horizonTable(premium, years, payout, { horizon: Number(years) > 0 ? Number(years) * 12 + 246 : 246 });
    horizons.push(cpuMs() - t0);
    t0 = cpuMs();
    calc.rateTable(premium, years, payout, '2.8');
    rates.push(cpuMs() - t0);
  }
  return { horizons: median(horizons), rates: median(rates) };
}

const row = (name, t) => console.log(`${name.padEnd(44)} ${t.horizons.toFixed(2).padStart(9)} ` +
                                     `${t.rates.toFixed(2).padStart(9)} ${(t.horizons + t.rates).toFixed(2).padStart(9)}`);
console.log(`${'input (premium, years, payout)'.padEnd(44)} ${'horizons'.padStart(9)} ${'rates'.padStart(9)} ${'both ms'.padStart(9)}`);
row('defaults', timeTables(['1000', '10', '24.93']));

// Inputs under a hundred payment years, drawn from a fixed seed: policies as sold, and any
// signs, tiny and huge payouts.
let state = 12345;
const random = () => ((state = (state * 1103515245 + 12345) % 2147483648) / 2147483648);
const pick = (low, high) => Math.floor(low + random() * (high - low + 1));
const times = [];
let slowest = null;
for (let i = 0; i < randomInputs; i++) {
  const premium = i % 3 === 2 ? String(pick(-5000, 5000)) : String(pick(100, 200000));
  const years = String(pick(i % 5 === 0 ? -3 : 1, 99));
  const payout = i % 4 === 3 ? `${pick(1, 9)}e${pick(-45, 6)}`
                             : (Number(premium) * (0.002 + 0.1 * random())).toPrecision(6);
  const t = timeTables([premium, years, payout]);
  times.push(t.horizons + t.rates);
  if (!slowest || t.horizons + t.rates > slowest.both) slowest = { input: [premium, years, payout], both: t.horizons + t.rates, t };
}
console.log(`${randomInputs} inputs under 100 payment years: median ${median(times).toFixed(2)} ms, ` +
            `slowest ${slowest.both.toFixed(2)} ms (${slowest.input.join(' ')})`);
for (const input of kLong) row(input.join(' '), timeTables(input));
