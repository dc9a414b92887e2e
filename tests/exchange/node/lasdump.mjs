// Prints the points of LAS files as outside readers see them, for the tests to
// compare with our library:
//   node lasdump.mjs <reader>=<file> ...
// reader: "perf"  @loaders.gl/las's default loader (LAS up to 1.3, formats 0-3)
//         "rs"    @loaders.gl/las's laz-rs loader (every format)
//         "plain" the short reader below, written from the LAS 1.4 record layouts
// Output per file: a first line "points <count> format <id>" (or "failed" and
// the reason), then one line a point: X Y Z (the file's axes: X is the easting),
// intensity, and red green blue as 8-bit values ("-" when the format has no
// colour).
import {readFileSync} from 'fs';
import {createRequire} from 'module';
import {dirname, join} from 'path';
import {pathToFileURL} from 'url';

function read(file) {
  const bytes = readFileSync(file);
  return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
}

function print(count, format, positions, intensities, colours) {
  const out = [`points ${count} format ${format}`];
  for (let i = 0; i < count; ++i) {
    const c = colours ? `${colours[4 * i]} ${colours[4 * i + 1]} ${colours[4 * i + 2]}` : '- - -';
    out.push(`${positions[3 * i]} ${positions[3 * i + 1]} ${positions[3 * i + 2]} ${intensities[i]} ${c}`);
  }
  return out.join('\n') + '\n';
}

// Where the colour channels start in each point format's record.
const RGB_AT = {2: 20, 3: 28, 5: 28, 7: 30, 8: 30, 10: 30};

function plain(buffer) {
  const v = new DataView(buffer);
  const minor = v.getUint8(25);
  const dataAt = v.getUint32(96, true);
  const format = v.getUint8(104) & 0x3f;
  const length = v.getUint16(105, true);
  const count = minor >= 4 && format >= 6 ? Number(v.getBigUint64(247, true)) : v.getUint32(107, true);
  const scale = [0, 1, 2].map((a) => v.getFloat64(131 + 8 * a, true));
  const offset = [0, 1, 2].map((a) => v.getFloat64(155 + 8 * a, true));
  const positions = new Float64Array(3 * count);
  const intensities = new Uint16Array(count);
  const rgbAt = RGB_AT[format];
  const raw = rgbAt === undefined ? null : new Uint16Array(3 * count);
  for (let i = 0; i < count; ++i) {
    const r = dataAt + i * length;
    for (let a = 0; a < 3; ++a) positions[3 * i + a] = v.getInt32(r + 4 * a, true) * scale[a] + offset[a];
    intensities[i] = v.getUint16(r + 12, true);
    if (raw) for (let c = 0; c < 3; ++c) raw[3 * i + c] = v.getUint16(r + rgbAt + 2 * c, true);
  }
  // 16-bit channels give their high byte unless no channel passes 255.
  let colours = null;
  if (raw) {
    const wide = raw.some((c) => c > 255);
    colours = new Uint8Array(4 * count);
    for (let i = 0; i < count; ++i)
      for (let c = 0; c < 3; ++c) colours[4 * i + c] = wide ? raw[3 * i + c] >> 8 : raw[3 * i + c];
  }
  return print(count, format, positions, intensities, colours);
}

let las = null;
async function loaders(name, buffer) {
  if (!las) {
    las = {core: await import('@loaders.gl/core'), las: await import('@loaders.gl/las')};
    // The laz-rs module fetches its WebAssembly by URL, which node cannot do for
    // files: hand it the bytes first.
    const require = createRequire(import.meta.url);
    const wasm = join(dirname(require.resolve('@loaders.gl/las')), 'libs/laz-rs-wasm');
    const rs = await import(pathToFileURL(join(wasm, 'laz_rs_wasm.js')));
    rs.initSync({module: readFileSync(join(wasm, 'laz_rs_wasm_bg.wasm'))});
  }
  const loader = name === 'rs' ? las.las.LAZRsLoader : las.las.LASLoader;
  const mesh = await las.core.parse(buffer, loader, {worker: false, las: {fp64: true, colorDepth: 'auto'}});
  return print(mesh.header.vertexCount, mesh.loaderData.pointsFormatId, mesh.attributes.POSITION.value,
               mesh.attributes.intensity.value, mesh.attributes.COLOR_0 ? mesh.attributes.COLOR_0.value : null);
}

for (const job of process.argv.slice(2)) {
  const at = job.indexOf('=');
  const reader = job.slice(0, at);
  try {
    const buffer = read(job.slice(at + 1));
    process.stdout.write(reader === 'plain' ? plain(buffer) : await loaders(reader, buffer));
  } catch (e) {
    process.stdout.write(`failed ${String(e).split('\n')[0]}\n`);
  }
}
