#!/usr/bin/python3
"""Reads a DXF file with ezdxf's recover and plain readers and ogrinfo, and prints
what they found, one fact per line, for the writer tests to compare. A second
argument names the encoding of a file without a header (else the file's own
$DWGCODEPAGE decides); "--colours" anywhere after the path adds each entity's
colour number to its line:
  audit <errors> <fixes>
  entity <type> <layer> <count>       (model space, by ezdxf.readfile)
  entity <type> <layer> <colour> <count>   (with --colours)
  text <utf-8 text>                   (TEXT values)
  ogr <layer> <count>                 (features per layer, by ogrinfo)
"""
import collections
import subprocess
import sys

import ezdxf
from ezdxf import recover

path = sys.argv[1]
colours = "--colours" in sys.argv[2:]
rest = [a for a in sys.argv[2:] if a != "--colours"]
encoding = rest[0] if rest else None
doc, auditor = recover.readfile(path)
auditor = doc.audit()
print("audit", len(auditor.errors), len(auditor.fixes))
for e in auditor.errors:
    print("audit-error", e.message, file=sys.stderr)

doc = ezdxf.readfile(path, encoding=encoding) if encoding else ezdxf.readfile(path)
counts = collections.Counter()
for e in doc.modelspace():
    key = (e.dxftype(), e.dxf.layer)
    if colours:
        key += (e.dxf.color,)
    counts[key] += 1
    if e.dxftype() == "TEXT":
        print("text", e.dxf.text)
for key, n in sorted(counts.items()):
    print("entity", *key, n)

config = ["--config", "DXF_ENCODING", encoding.upper()] if encoding else []
out = subprocess.run(["ogrinfo"] + config + ["-ro", "-al", "-q", path], capture_output=True, text=True,
                     encoding="utf-8", errors="replace").stdout
layers = collections.Counter()
for line in out.splitlines():
    line = line.strip()
    if line.startswith("Layer (String) = "):
        layers[line[len("Layer (String) = "):]] += 1
for layer, n in sorted(layers.items()):
    print("ogr", layer, n)
