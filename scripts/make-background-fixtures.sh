#!/usr/bin/env bash
# Writes the small raster fixtures of tests/background/data with ImageMagick,
# Pillow and the libtiff tools, and beside each the pixel values Pillow reads
# from it (name.pix: "mode width height", then the top-down rows; for palette
# images a last line with the palette). Run it again only to remake them:
#   apt-get install imagemagick python3-pil libtiff-tools img2pdf qpdf
set -euo pipefail
cd "$(dirname "$0")/../tests/background/data"
PY=/usr/bin/python3

# The picture every fixture is made from: 13 x 7 (an odd width pads every row).
$PY - <<'PYEOF'
from PIL import Image
w, h = 13, 7
im = Image.new("RGB", (w, h))
for y in range(h):
    for x in range(w):
        im.putpixel((x, y), ((x * 19 + y * 7) % 256, (y * 37) % 256, (x * y * 11 + 40) % 256))
im.save("src.png")
mono = Image.new("1", (w, h))
for y in range(h):
    for x in range(w):
        mono.putpixel((x, y), 255 if (x + 2 * y) % 3 == 0 or x == 0 else 0)
mono.save("src_mono.png")
PYEOF

# BMP: 1, 4, 8 and 24 bits; a top-down 8-bit one; an RLE one (refused).
convert src_mono.png -type bilevel BMP3:bmp1.bmp
convert src.png -colors 16 -type Palette -compress None BMP3:bmp4.bmp
convert src.png -colors 200 -type Palette -compress None BMP3:bmp8.bmp
convert src.png -type TrueColor BMP3:bmp24.bmp
convert src.png -colors 16 -type Palette -compress RLE BMP3:bmp_rle.bmp
$PY - <<'PYEOF'
import struct
d = bytearray(open("bmp8.bmp", "rb").read())
off = struct.unpack_from("<I", d, 10)[0]
w, h = struct.unpack_from("<ii", d, 18)
row = (w + 3) // 4 * 4
rows = [d[off + i * row: off + (i + 1) * row] for i in range(h)]
d[off:] = b"".join(reversed(rows))
struct.pack_into("<i", d, 22, -h)
open("bmp8_topdown.bmp", "wb").write(d)
PYEOF

# TIFF: bilevel min-is-white and min-is-black of one picture, palette, grey,
# float (values 50 and 150), 16-bit RGB, tiled, separate planes.
convert src_mono.png -type bilevel -depth 1 -compress None tif_minisblack.tif
convert src_mono.png -negate -type bilevel -depth 1 -compress None tif_miniswhite.tif
tiffset -s 262 0 tif_miniswhite.tif
$PY - <<'PYEOF'
from PIL import Image
src = Image.open("src.png")
src.quantize(40).save("tif_palette.tif")
src.convert("L").save("tif_grey.tif", compression="tiff_lzw")
f = Image.new("F", (13, 7))
for y in range(7):
    for x in range(13):
        f.putpixel((x, y), 50.0 if (x + y) % 2 else 150.0)
f.save("tif_float.tif")
src.save("tif_rgb8.tif")
PYEOF
convert src.png -depth 16 -compress None tif_rgb16.tif
tiffcp -t -w 16 -l 16 tif_rgb8.tif tif_tiled.tif
tiffcp -p separate tif_rgb8.tif tif_separate.tif
rm tif_rgb8.tif

# PNG: 1, 4, 8 (grey and palette), 24 and 32 bits; 48 bits (refused); interlaced.
$PY - <<'PYEOF'
from PIL import Image
src = Image.open("src.png")
Image.open("src_mono.png").save("png1.png")
src.quantize(16).save("png4.png", bits=4)
src.convert("L").save("png8_grey.png")
src.quantize(100).save("png8_palette.png")
src.save("png24.png")
rgba = src.convert("RGBA")
rgba.putalpha(Image.linear_gradient("L").resize(src.size))
rgba.save("png32.png")
PYEOF
convert src.png -depth 16 PNG48:png48.png
convert src.png -interlace PNG PNG24:png24_interlaced.png

# JPEG: grey, RGB, CMYK (Adobe, inverted).
convert src.png -colorspace Gray -quality 90 jpeg_grey.jpg
convert src.png -quality 90 jpeg_rgb.jpg
convert src.png -colorspace CMYK -quality 90 jpeg_cmyk.jpg

# Pillow's values of each fixture that must be read.
$PY - <<'PYEOF'
import glob
from PIL import Image
for name in sorted(glob.glob("*.bmp") + glob.glob("*.tif") + glob.glob("*.png") + glob.glob("*.jpg")):
    if name.startswith(("src", "g4_", "pdf_")) or name in ("bmp_rle.bmp", "png48.png", "tif_rgb16.tif"):
        continue
    im = Image.open(name)
    mode = im.mode
    if mode == "CMYK":
        im, mode = im.convert("RGB"), "RGB"
    if mode == "F":
        grey = Image.new("L", im.size)
        for y in range(im.height):
            for x in range(im.width):
                v = im.getpixel((x, y))
                grey.putpixel((x, y), int((v - 100 * (v // 100)) * 2.559))
        im, mode = grey, "L"
    lines = ["%s %d %d" % (mode, im.width, im.height)]
    for y in range(im.height):
        vals = []
        for x in range(im.width):
            p = im.getpixel((x, y))
            vals.extend(p if isinstance(p, tuple) else [p])
        lines.append(" ".join(str(v) for v in vals))
    if mode == "P":
        lines.append(" ".join(str(v) for v in im.getpalette()[:48]))
    open(name + ".pix", "w").write("\n".join(lines) + "\n")
PYEOF
# The 16-bit RGB file holds the source's values times 257: its high bytes are those of src.png.
$PY - <<'PYEOF'
from PIL import Image
im = Image.open("src.png")
rows = ["RGB %d %d" % im.size] + [" ".join(str(v) for x in range(im.width) for v in im.getpixel((x, y))) for y in range(im.height)]
open("tif_rgb16.tif.pix", "w").write("\n".join(rows) + "\n")
PYEOF
# PDF: a JPEG page by img2pdf, a CCITT Group 4 page and a Flate grey page by
# tiff2pdf, a Flate RGB page (PNG row filters) by img2pdf, the RGB one again with
# object streams by qpdf; and
# what pdfimages takes out of them.
img2pdf jpeg_rgb.jpg -o pdf_jpeg.pdf
convert -size 2400x3400 xc:white -fill black -draw "rectangle 100,100 2300,180" \
  -draw "circle 1200,1700 1200,2600" -draw "line 0,3399 2399,0" -monochrome -compress Group4 g4_source.tif
tiff2pdf -o pdf_g4.pdf g4_source.tif
convert src.png -colorspace Gray -depth 8 -compress None grey8.tif
convert src.png -depth 8 -compress None rgb8.tif
tiff2pdf -z -o pdf_flate_grey.pdf grey8.tif
img2pdf rgb8.tif -o pdf_flate_rgb.pdf
rm grey8.tif rgb8.tif
qpdf --object-streams=generate pdf_flate_rgb.pdf pdf_flate_rgb_objstm.pdf
for f in pdf_jpeg pdf_flate_grey pdf_flate_rgb; do
  pdfimages -all "$f.pdf" "$f.out"
  for g in "$f.out-000."*; do mv "$g" "$f.expected.${g##*.}"; done
done
rm src.png src_mono.png
