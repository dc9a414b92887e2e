// Decodes every point of a LAZ file with the laz-perf package (one thread) and
// prints "<points> <seconds>", for the benchmark to set beside our decoder:
//   node lazrate.mjs <file>
import {readFileSync} from 'fs';
import lazPerf from 'laz-perf';

const bytes = readFileSync(process.argv[2]);
const LazPerf = await lazPerf.createLazPerf();
const data = LazPerf._malloc(bytes.length);
LazPerf.HEAPU8.set(bytes, data);
const file = new LazPerf.LASZip();
file.open(data, bytes.length);
const count = file.getCount();
const point = LazPerf._malloc(file.getPointLength());
let check = 0;
const start = process.hrtime.bigint();
for (let i = 0; i < count; ++i) {
  file.getPoint(point);
  check ^= LazPerf.HEAP32[point >> 2];
}
const seconds = Number(process.hrtime.bigint() - start) / 1e9;
file.delete();
process.stdout.write(`${count} ${seconds} ${check}\n`);
