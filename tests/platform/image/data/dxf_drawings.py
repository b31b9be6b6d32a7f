#!/usr/bin/python3
"""Writes DXF drawings with ezdxf, one per kind of entity, and what ezdxf
itself reads back from them: the extents of the visible content, points on
each visible outline with the colour ezdxf gives it, points where nothing may
be drawn, and the texts. The DXF reader's tests draw each file and hold the
picture against these.

    dxf_drawings.py FOLDER      writes FOLDER/*.dxf and FOLDER/expect.json
"""
import json
import math
import os
import sys

import ezdxf
from ezdxf import bbox, colors, disassemble, path
from ezdxf.render import hatching

out = sys.argv[1]
expect = {}


def resolve(entity, layer_colors, ctx):
    """The layer and colour an entity is drawn in, inside the block
    reference ctx = (layer, rgb) or at the top."""
    layer = entity.dxf.layer
    if layer == "0" and ctx is not None:
        layer = ctx[0]
    if entity.dxf.hasattr("true_color"):
        return layer, list(colors.int2rgb(entity.dxf.true_color))
    aci = entity.dxf.color
    if aci == 0:
        return layer, ctx[1] if ctx is not None else [0, 0, 0]
    if aci == 256:
        aci = layer_colors.get(layer, 7)
    return layer, [0, 0, 0] if aci == 7 else list(colors.aci2rgb(aci))


def samples(entity, every=1.0):
    """Points along an entity's outline, about `every` drawing units apart."""
    try:
        p = path.make_path(entity)
    except TypeError:
        return []
    pts = [(v.x, v.y) for v in p.flattening(distance=every / 50)]
    picked, last = [], None
    for pt in pts:
        if last is None or math.dist(pt, last) >= every:
            picked.append(pt)
            last = pt
    return picked


def expand(e, layer_colors, ctx=None):
    """Every drawn entity, block references taken apart cell by cell, with
    its colour."""
    layer, rgb = resolve(e, layer_colors, ctx)
    if e.dxftype() == "INSERT":
        cells = list(e.multi_insert()) if e.mcount > 1 else [e]
        for cell in cells:
            for v in cell.virtual_entities():
                yield from expand(v, layer_colors, (layer, rgb))
    elif e.dxftype() == "DIMENSION":
        for v in e.virtual_entities():
            yield from expand(v, layer_colors, (layer, rgb))
    else:
        yield e, layer, rgb


def save(doc, name, every=1.0, hidden_layers=(), blank=(), extra_ink=(), texts=(), binary=False, mm=None):
    msp = doc.modelspace()
    layer_colors = {l.dxf.name: abs(l.dxf.color) for l in doc.layers}
    ink, visible = [], []
    for top in msp:
        for e, layer, rgb in expand(top, layer_colors):
            if layer in hidden_layers:
                continue
            visible.append(e)
            kind = e.dxftype()
            if kind in ("TEXT", "MTEXT", "ATTRIB", "POINT", "SOLID", "TRACE"):
                continue
            if kind == "HATCH":
                for start, end in hatching.hatch_entity(e):
                    if start.distance(end) > 1:
                        mid = start.lerp(end)
                        ink.append([mid.x, mid.y] + rgb)
                continue
            for x, y in samples(e, every):
                ink.append([x, y] + rgb)
    ext = bbox.extents(visible)
    entry = {
        "extents": [ext.extmin.x, ext.extmin.y, ext.extmax.x, ext.extmax.y],
        "ink": ink + [list(p) for p in extra_ink],
        "blank": [list(p) for p in blank],
        "texts": list(texts),
        "insunits": doc.header.get("$INSUNITS", 0),
    }
    if mm:
        entry["mm"] = list(mm)
    file = os.path.join(out, name + ".dxf")
    if binary:
        doc.saveas(file, fmt="bin")
    else:
        doc.saveas(file)
    expect[name] = entry


def new(version="R2010", units=0):
    doc = ezdxf.new(version)
    doc.header["$INSUNITS"] = units
    return doc


# Lines in index and true colours.
doc = new()
msp = doc.modelspace()
msp.add_line((0, 0), (100, 0), dxfattribs={"color": 1})
msp.add_line((0, 10), (100, 60), dxfattribs={"color": 5})
e = msp.add_line((0, 60), (50, 30))
e.rgb = (10, 160, 40)
save(doc, "line", every=4)

# Light-weight polylines: bulges, a constant width, a taper.
doc = new()
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (40, 0, 0, 0, 0), (40, 30, 0, 0, -1), (0, 30, 0, 0, 0)],
                   format="xyseb", close=True, dxfattribs={"color": 3})
msp.add_lwpolyline([(60, 0), (90, 0), (90, 30)], dxfattribs={"const_width": 2, "color": 1})
msp.add_lwpolyline([(60, 45, 0, 6), (100, 45, 6, 0)], format="xyse", dxfattribs={"color": 5})
save(doc, "lwpolyline", every=3, extra_ink=[(95, 45, 0, 0, 255), (60, 0, 255, 0, 0)], blank=[(61, 48), (61, 42)])

# Old-style polylines with bulges, as release 12 writes them.
doc = new("R12")
msp = doc.modelspace()
p = msp.add_polyline2d([(0, 0), (50, 0), (50, 40), (0, 40)], close=True, dxfattribs={"color": 6})
for i, b in enumerate([0, 0.4, 0, 0]):
    p.vertices[i].dxf.bulge = b
msp.add_polyline3d([(60, 0, 0), (90, 20, 5), (70, 40, 10)], dxfattribs={"color": 1})
save(doc, "polyline", every=3)

# Circles, arcs and an arc under a mirrored extrusion.
doc = new()
msp = doc.modelspace()
msp.add_circle((20, 20), 20, dxfattribs={"color": 1})
msp.add_arc((70, 20), 15, 30, 240, dxfattribs={"color": 5})
msp.add_arc((110, 20), 15, 0, 120, dxfattribs={"color": 3, "extrusion": (0, 0, -1)})
save(doc, "circle_arc", every=3)

# Ellipses: whole and part, turned.
doc = new()
msp = doc.modelspace()
msp.add_ellipse((30, 20), major_axis=(25, 10), ratio=0.4, dxfattribs={"color": 1})
msp.add_ellipse((90, 20), major_axis=(0, 20), ratio=0.5, start_param=0.3, end_param=4.0, dxfattribs={"color": 5})
save(doc, "ellipse", every=3)

# Splines by their control points, plain and rational.
doc = new()
msp = doc.modelspace()
msp.add_open_spline([(0, 0), (20, 40), (50, -10), (80, 30), (100, 0)], degree=3, dxfattribs={"color": 1})
msp.add_rational_spline([(0, 50), (30, 90), (60, 50), (90, 90)], weights=[1, 3, 0.5, 1], degree=3,
                        dxfattribs={"color": 5})
save(doc, "spline", every=3)

# Fills: a solid, a trace, a solid hatch with a hole and a bulge, a
# patterned hatch.
doc = new()
msp = doc.modelspace()
msp.add_solid([(0, 0), (30, 0), (0, 30), (30, 30)], dxfattribs={"color": 1})
msp.add_trace([(40, 0), (70, 0), (40, 10), (70, 10)], dxfattribs={"color": 5})
h = msp.add_hatch(color=3)
h.paths.add_polyline_path([(0, 40, 0), (40, 40, 0.3), (40, 80, 0), (0, 80, 0)], is_closed=True)
h.paths.add_polyline_path([(10, 50), (20, 50), (20, 60), (10, 60)], is_closed=True)
h2 = msp.add_hatch(color=6)
h2.set_pattern_fill("ANSI31", scale=0.5)
edges = h2.paths.add_edge_path()
edges.add_line((60, 40), (100, 40))
edges.add_arc((100, 60), 20, -90, 90)
edges.add_line((100, 80), (60, 80))
edges.add_line((60, 80), (60, 40))
save(doc, "fills", every=3,
     extra_ink=[(10, 5, 255, 0, 0), (20, 25, 255, 0, 0), (55, 5, 0, 0, 255), (5, 45, 0, 255, 0),
                (30, 70, 0, 255, 0), (42, 60, 0, 255, 0)],
     blank=[(15, 55), (35, 20), (50, 25)])

# Blocks: scaled and turned references, an array, blocks within blocks,
# colours and layers taken from the reference.
doc = new()
doc.layers.add("PARTS", color=4)
leaf = doc.blocks.new("LEAF", base_point=(5, 5))
leaf.add_line((0, 0), (10, 10), dxfattribs={"color": 0})
leaf.add_circle((5, 5), 4)
twig = doc.blocks.new("TWIG")
twig.add_blockref("LEAF", (0, 0), dxfattribs={"xscale": 2, "yscale": 2})
twig.add_line((0, 0), (20, 0), dxfattribs={"color": 1})
msp = doc.modelspace()
msp.add_blockref("LEAF", (10, 10), dxfattribs={"color": 5})
msp.add_blockref("LEAF", (40, 10), dxfattribs={"rotation": 45, "xscale": 1.5, "yscale": 0.5, "color": 6})
msp.add_blockref("TWIG", (70, 10), dxfattribs={"rotation": 30, "layer": "PARTS"})
m = msp.add_blockref("LEAF", (10, 50), dxfattribs={"color": 3})
m.grid(size=(2, 3), spacing=(20, 15))
save(doc, "blocks", every=2)

# A dimension, drawn through the block it makes.
doc = new()
msp = doc.modelspace()
msp.add_line((0, 0), (80, 0))
dim = msp.add_linear_dim(base=(0, 20), p1=(0, 0), p2=(80, 0), dimstyle="EZDXF")
dim.render()
save(doc, "dimension", every=2)

# Layers: colours by layer, a layer off, a frozen one, a dashed line type.
doc = new()
doc.layers.add("RED", color=1)
doc.layers.add("OFF", color=3).off()
frozen = doc.layers.add("FROZEN", color=5)
frozen.freeze()
doc.linetypes.add("MYDASH", pattern=[15, 10, -5], description="dash")
doc.layers.add("DASHED", color=6, linetype="MYDASH")
msp = doc.modelspace()
msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "RED"})
msp.add_line((0, 40), (100, 40), dxfattribs={"layer": "OFF"})
msp.add_line((0, 60), (100, 60), dxfattribs={"layer": "FROZEN"})
msp.add_line((0, 20), (100, 20), dxfattribs={"layer": "DASHED"})
msp.add_line((0, 80), (100, 80), dxfattribs={"color": 2})
save(doc, "layers", every=5, hidden_layers=("OFF", "FROZEN", "DASHED"),
     extra_ink=[(5, 20, 255, 0, 255), (20, 20, 255, 0, 255), (35, 20, 255, 0, 255)],
     blank=[(50, 40), (50, 60), (12.5, 20), (27.5, 20), (42.5, 20)])

# Units: a drawing in metres is as large as it says, in millimetres.
doc = new(units=6)
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (0.12, 0), (0.12, 0.05), (0, 0.05)], close=True)
save(doc, "metres", every=0.005, mm=(120, 50))
doc = new(units=4)
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (80, 0), (80, 30), (0, 30)], close=True, dxfattribs={"color": 1})
save(doc, "millimetres", every=2, mm=(80, 30))
doc = new(units=1)
msp = doc.modelspace()
msp.add_circle((0, 0), 1, dxfattribs={"color": 5})
save(doc, "inches", every=0.1, mm=(50.8, 50.8))

# The same drawing as a binary file.
doc = new()
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (40, 0), (40, 30)], format="xyseb", dxfattribs={"color": 1})
msp.add_circle((70, 15), 12, dxfattribs={"color": 5})
save(doc, "binary", every=3, binary=True)

# Texts: Japanese in a text and in a formatted multi-line text, special
# characters, attributes of a block reference.
doc = new()
msp = doc.modelspace()
msp.add_text("桜ヶ丘 3LDK", dxfattribs={"height": 5, "color": 1}).set_placement((0, 0))
msp.add_text("%%c50 %%d", dxfattribs={"height": 4, "rotation": 90}).set_placement((80, 0))
msp.add_mtext("{\\fMS Gothic|b0|i0;間取り図}\\P洋室\\~6帖\\Pａｂ\\S1^2;", dxfattribs={"char_height": 4, "color": 5}).set_location((0, 40))
tag = doc.blocks.new("TAG")
tag.add_attdef("ROOM", (0, 0), dxfattribs={"height": 3})
ref = msp.add_blockref("TAG", (40, 20))
ref.add_attrib("ROOM", "和室", (40, 20), dxfattribs={"height": 3})
save(doc, "texts", every=5, texts=["桜ヶ丘 3LDK", "φ50 °", "間取り図", "洋室 6帖", "ａｂ1/2", "和室"])

# Release 12 in code page 932.
doc = ezdxf.new("R12")
doc.header["$DWGCODEPAGE"] = "ANSI_932"
doc.encoding = "cp932"
msp = doc.modelspace()
msp.add_text("南向き　角地", dxfattribs={"height": 5})
msp.add_line((0, -5), (60, -5))
save(doc, "cp932", every=5, texts=["南向き　角地"])

expect["aci"] = [list(colors.aci2rgb(i)) for i in range(1, 256)]
with open(os.path.join(out, "expect.json"), "w", encoding="utf-8") as f:
    json.dump(expect, f, ensure_ascii=False)
