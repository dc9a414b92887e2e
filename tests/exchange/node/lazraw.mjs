// Writes the point records of LAZ files as two outside decoders give them, for
// the tests to compare byte by byte with our library's records:
//   node lazraw.mjs <decoder>=<file.laz>=<out> ...
// decoder: "perf" the laz-perf package, "rs" the laz-rs decoder of @loaders.gl/las.
// Each out file receives the records one after another; on a failure it gets
// nothing and the line "failed <file> <reason>" is printed.
import {readFileSync, writeFileSync} from 'fs';
import {createRequire} from 'module';
import {dirname, join} from 'path';
import {pathToFileURL} from 'url';
import lazPerf from 'laz-perf';

let perf = null;
async function viaPerf(bytes) {
  if (!perf) perf = await lazPerf.createLazPerf();
  const data = perf._malloc(bytes.length);
  perf.HEAPU8.set(bytes, data);
  const file = new perf.LASZip();
  try {
    file.open(data, bytes.length);
    const count = file.getCount(), length = file.getPointLength();
    const out = new Uint8Array(count * length);
    const point = perf._malloc(length);
    for (let i = 0; i < count; ++i) {
      file.getPoint(point);
      out.set(perf.HEAPU8.subarray(point, point + length), i * length);
    }
    perf._free(point);
    return out;
  } finally {
    file.delete();
    perf._free(data);
  }
}

let rs = null;
async function viaRs(bytes) {
  if (!rs) {
    // The module fetches its WebAssembly by URL, which node cannot do for files.
    const require = createRequire(import.meta.url);
    const wasm = join(dirname(require.resolve('@loaders.gl/las')), 'libs/laz-rs-wasm');
    rs = await import(pathToFileURL(join(wasm, 'laz_rs_wasm.js')));
    rs.initSync({module: readFileSync(join(wasm, 'laz_rs_wasm_bg.wasm'))});
  }
  // (a failed decoder is left to the collector: freeing it then fails too)
  const decoder = new rs.WasmLasZipDecompressor(bytes);
  const header = decoder.header;
  const out = new Uint8Array(Number(header.num_points) * header.point_size);
  header.free();
  if (out.length) decoder.decompress_many(out);
  decoder.free();
  return out;
}

for (const job of process.argv.slice(2)) {
  const [decoder, file, out] = job.split('=');
  try {
    const bytes = new Uint8Array(readFileSync(file));
    writeFileSync(out, decoder === 'rs' ? await viaRs(bytes) : await viaPerf(bytes));
  } catch (e) {
    process.stdout.write(`failed ${file} ${String(e).split('\n')[0]}\n`);
  }
}
