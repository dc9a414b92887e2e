#!/usr/bin/python3
"""Writes the DXF fixtures of the background-drawing tests and, beside each, the
records the reader must make (expected_*.txt), computed with ezdxf's own math.

Run with the system python3 and python3-ezdxf:  /usr/bin/python3 make_fixtures.py

Record lines: kind x y z colour layer [text]   (drawing coordinates; the test
swaps x and y for the default axis mode). Curves are sampled at the reader's
step rule; the positions come from ezdxf (arcs, OCS, bulges, block inserts).
"""
import math
import ezdxf
from ezdxf.math import OCS, Vec3, bulge_to_arc

out = []


def rec(kind, p, colour, layer, text=""):
    out.append(f"{kind} {p[0]:.9f} {p[1]:.9f} {p[2]:.9f} {colour} {layer} {text}".rstrip())


def element(points, colour, layer):
    for i, p in enumerate(points):
        rec(0 if i == 0 else 1, p, colour, layer)


def arc_angles(a0, a1):
    if a0 > a1:
        a1 += 360
    span = a1 - a0
    step = 0.2 if span < 1 else 1 if span < 10 else 5 if span < 50 else 10
    n = max(1, math.ceil(span / step - 1e-9))
    return [a1 if i == n else a0 + i * step for i in range(n + 1)]


def arc_points(c, r, angles, extrusion=(0, 0, 1)):
    ocs = OCS(extrusion)
    return [ocs.to_wcs(Vec3(c[0] + r * math.cos(math.radians(a)), c[1] + r * math.sin(math.radians(a)), c[2]))
            for a in angles]


def bulge_points(vertices, elevation):
    """vertices: (x, y, bulge); the interior arc points the reader makes."""
    pts = []
    for i, (x, y, b) in enumerate(vertices):
        if i > 0 and vertices[i - 1][2] != 0:
            px, py, pb = vertices[i - 1]
            centre, sa, ea, r = bulge_to_arc((px, py), (x, y), pb)
            theta = 4 * math.atan(pb)
            per_turn = min(10000, 1 + int(math.pi / math.acos((r - 0.001) / r)))
            n = max(1, math.ceil(abs(theta) / (2 * math.pi) * per_turn - 1e-9))
            start = math.atan2(py - centre.y, px - centre.x)
            for k in range(1, n):
                t = start + theta * k / n
                pts.append((centre.x + r * math.cos(t), centre.y + r * math.sin(t), elevation))
        pts.append((x, y, elevation))
    return pts


def main_fixture():
    doc = ezdxf.new("R2000")
    doc.header["$DWGCODEPAGE"] = "ANSI_932"
    doc.layers.add("道路", color=3)
    doc.layers.add("ENTITIES", color=5)          # a layer named like a keyword
    hidden = doc.layers.add("HIDDEN", color=4)
    hidden.off()
    msp = doc.modelspace()
    # 0 is the layer "0" the document starts with (colour 7).
    msp.add_line((1, 2, 3), (4, 6, 8), dxfattribs={"layer": "道路"})
    rec(0, (1, 2, 3), 3, "道路"); rec(1, (4, 6, 8), 3, "道路")
    msp.add_point((10, 20, 5), dxfattribs={"layer": "ENTITIES", "color": 1})
    rec(2, (10, 20, 5), 1, "ENTITIES")
    msp.add_line((0, 0), (1, 1), dxfattribs={"layer": "HIDDEN"})   # dropped
    msp.add_3dface([(0, 0, 1), (5, 0, 2), (5, 5, 3), (0, 5, 4)], dxfattribs={"layer": "0"})
    element([(0, 0, 1), (5, 0, 2), (5, 5, 3), (0, 5, 4)], 7, "0")
    msp.add_solid([(10, 0), (15, 0), (10, 5), (15, 5)], dxfattribs={"layer": "0", "color": 2})
    element([(10, 0, 0), (15, 0, 0), (10, 5, 0), (15, 5, 0)], 2, "0")
    msp.add_arc((100, 100, 2), 10, 350, 10, dxfattribs={"layer": "0"})
    element(arc_points((100, 100, 2), 10, arc_angles(350, 10)), 7, "0")
    arc = msp.add_arc((50, 60, 0), 4, 0, 90, dxfattribs={"layer": "0", "extrusion": (0, 0, -1)})
    element(arc_points((50, 60, 0), 4, arc_angles(0, 90), (0, 0, -1)), 7, "0")
    msp.add_circle((200, 100, 1), 5, dxfattribs={"layer": "道路"})
    element(arc_points((200, 100, 1), 5, [i * 30 for i in range(12)] + [0]), 3, "道路")
    lw = [(0, 0, 1.0), (2, 0, 0), (2, 2, -1.0), (4, 2, 0)]
    p = msp.add_lwpolyline([(x, y, 0, 0, b) for x, y, b in lw], format="xyseb",
                           dxfattribs={"layer": "0", "elevation": 7})
    p.dxf.flags = 129
    element(bulge_points(lw + [lw[0]], 7), 7, "0")
    pl = msp.add_polyline3d([(0, 0, 1), (3, 0, 2), (3, 3, 3)], dxfattribs={"layer": "0"})
    pl.close(True)
    element([(0, 0, 1), (3, 0, 2), (3, 3, 3), (0, 0, 1)], 7, "0")
    pf = msp.add_polyface()
    pf.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    element([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)], 7, "0")
    msp.add_text("測点No.1", dxfattribs={"layer": "道路", "height": 2.5, "rotation": 30, "insert": (7, 8, 0)})
    rec(3, (7, 8, 0), 3, "道路", "測点No.1")
    msp.add_mtext("{\\fArial|b0;Road}\\P二行目", dxfattribs={"layer": "道路", "char_height": 1, "insert": (9, 9, 0)})
    rec(3, (9, 9, 0), 3, "道路", "Road 二行目")
    blk = doc.blocks.new("MARK", base_point=(1, 1, 0))
    blk.add_line((1, 1), (3, 1), dxfattribs={"layer": "0"})
    blk.add_text("T", dxfattribs={"layer": "0", "rotation": 30, "height": 1, "insert": (1, 2)})
    ins = msp.add_blockref("MARK", (300, 400, 0), dxfattribs={"layer": "道路", "rotation": 10,
                                                               "xscale": 2, "yscale": 3})
    for v in ins.virtual_entities():
        if v.dxftype() == "LINE":
            element([v.dxf.start, v.dxf.end], 3, "道路")   # layer 0 of a block: the INSERT's layer
        else:
            rec(3, v.dxf.insert, 3, "道路", "T")
    doc.saveas("entities.dxf")
    with open("expected_entities.txt", "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def utf8_fixture():
    out.clear()
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    msp.add_mtext("標高\\U+2460", dxfattribs={"layer": "文字", "char_height": 1, "insert": (5, 6, 0)})
    rec(3, (5, 6, 0), 256, "文字", "標高①")   # a layer missing from the table: by layer stays 256
    msp.add_line((1, 1), (2, 2), dxfattribs={"layer": "文字", "color": 4})
    rec(0, (1, 1, 0), 4, "文字"); rec(1, (2, 2, 0), 4, "文字")
    msp.add_line((500, 500), (600, 600))   # outside the extents
    doc.units = 4   # millimetres: the test reads it with the mm option
    doc.saveas("utf8_r2010.dxf")
    # ezdxf writes empty extents on saving; set the drawing's own afterwards.
    with open("utf8_r2010.dxf", encoding="utf-8") as f:
        text = f.read()
    text = text.replace("$EXTMIN\n 10\n1e+20\n 20\n1e+20\n 30\n1e+20", "$EXTMIN\n 10\n0\n 20\n0\n 30\n0")
    text = text.replace("$EXTMAX\n 10\n-1e+20\n 20\n-1e+20\n 30\n-1e+20", "$EXTMAX\n 10\n100\n 20\n100\n 30\n0")
    assert "$EXTMAX\n 10\n100" in text
    with open("utf8_r2010.dxf", "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    with open("expected_utf8_r2010.txt", "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


main_fixture()
utf8_fixture()


def spline_fixture():
    """A rational cubic B-spline with its knots; the expected file holds the curve
    densely sampled by ezdxf (one point a line), which the stored chords follow."""
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    ctrl = [(0, 0, 0), (10, 20, 1), (30, 25, 2), (40, 0, 3), (60, -10, 4), (70, 5, 5)]
    sp = msp.add_rational_spline(ctrl, weights=[1, 2, 0.5, 1, 3, 1], degree=3,
                                 knots=[0, 0, 0, 0, 1 / 3, 2 / 3, 1, 1, 1, 1])
    # knots 0..1: the whole domain is drawn whatever its range
    sp.dxf.knot_tolerance = 1e-10
    doc.saveas("spline.dxf")
    dense = list(sp.construction_tool().flattening(0.0001, segments=64))
    with open("expected_spline.txt", "w") as f:
        f.write("\n".join(f"{p.x:.9f} {p.y:.9f} {p.z:.9f}" for p in dense) + "\n")


spline_fixture()
