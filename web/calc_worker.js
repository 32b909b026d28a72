// A module Web Worker that runs the calculation off the page's thread:
//   const worker = new Worker(new URL('calc_worker.js', import.meta.url), { type: 'module' });
//   worker.postMessage({ id: 1, op: 'runBreakEven', args: ['1000', '10', '24.93', '2.8'] });
//   worker.onmessage = ({ data }) => ...  // { id: 1, result: {...} } or { id: 1, error }
// The operations and answers are calc.js's answerMessage.
import { answerMessage, loadCalc } from './calc.js';

const ready = loadCalc();

self.onmessage = async ({ data }) => {
  let calc;
  try {
    calc = await ready;
  } catch (error) {
    self.postMessage({ id: data?.id, error: String(error?.message ?? error) });
    return;
  }
  const { message, transfer } = answerMessage(calc, data);
  self.postMessage(message, transfer);
};
