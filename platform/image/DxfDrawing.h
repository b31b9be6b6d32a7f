#pragma once

// What the DXF reader keeps of a drawing: its layers, line types, text
// styles and blocks, and the entities turned into outlines, fills and texts
// ("items"), placed through the blocks that hold them into one list in
// drawing units. DxfMetafile writes that list as an enhanced metafile.

#include "platform/base/Geometry.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace Dxf {

struct Pt {
    double x = 0, y = 0;
};

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Pt Map(Pt p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    Pt MapVector(Pt v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // This transform, then outer.
    Affine Then(const Affine& outer) const
    {
        return {outer.a * a + outer.c * b, outer.b * a + outer.d * b, outer.a * c + outer.c * d,
                outer.b * c + outer.d * d, outer.a * e + outer.c * f + outer.e, outer.b * e + outer.d * f + outer.f};
    }
    double Scale() const { return std::sqrt(std::abs(a * d - b * c)); }
    static Affine Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine Rotate(double radians)
    {
        const double cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }
    static Affine Scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
};

// The object coordinate system of an extrusion direction, seen from above.
Affine OcsToWcs(double nx, double ny, double nz);

// Outlines are kept as a stream of numbers: a move [0 x y], a line [1 x y],
// or an elliptical arc [2 cx cy ux uy vx vy t0 t1], the points c + u cos t +
// v sin t for t from t0 to t1 (affine transforms keep an arc an arc).
enum Op { kMove = 0, kLine = 1, kArc = 2 };
constexpr int kOpSize[3] = {3, 3, 9};

struct Look {
    int layer = 0;        // index into the layers
    int aci = 256;        // 256 by layer, 0 by block, else the colour index
    int32_t rgb = -1;     // true colour 0xRRGGBB, or -1
    int linetype = -1;    // -1 by layer, -2 by block, else index (0 continuous)
    double ltscale = 1;
};

struct TextRun {
    std::u16string text;
    Pt at;                // the alignment point, drawing units
    double height = 1;    // cap height
    double rotation = 0;  // radians, counter-clockwise
    double widthFactor = 1;
    int halign = 0;       // 0 left, 1 centre, 2 right
    int valign = 0;       // 0 baseline, 1 bottom, 2 middle, 3 top
    bool mincho = false;
};

struct Item {
    enum Kind : uint8_t { Stroke, Fill, Text, Dot, Insert };
    Kind kind = Stroke;
    Look look;
    double width = 0;     // Stroke: constant width in drawing units, 0 thin
    uint32_t first = 0;   // Stroke/Fill: range of the outline stream; Text:
    uint32_t count = 0;   // index of its run; Insert: index of its placement
};

struct Placement {
    int block = -1;
    std::vector<Affine> transforms; // one per cell of an array
};

// Items and what they refer to: a block's content, or a drawing's whole list.
struct ItemList {
    std::vector<Item> items;
    std::vector<double> outline;
    std::vector<TextRun> texts;
    std::vector<Placement> placements;

    void Clear() { *this = ItemList(); }
    // Empty, keeping what was allocated.
    void Reuse()
    {
        items.clear();
        outline.clear();
        texts.clear();
        placements.clear();
    }
    size_t Bytes() const
    {
        return items.size() * sizeof(Item) + outline.size() * sizeof(double) + texts.size() * sizeof(TextRun) +
               placements.size() * sizeof(Placement);
    }
};

struct Layer {
    int aci = 7;
    int32_t rgb = -1;
    int linetype = 0;
    bool hidden = false; // off or frozen
    bool frozen = false;
};

struct TextStyle {
    double widthFactor = 1;
    bool mincho = false;
};

struct Block {
    Pt base;
    ItemList content;
    bool busy = false; // being placed: a block that holds itself stops there
};

// Picture items, resolved: colour, dash pattern and width known.
struct Resolved {
    Item::Kind kind;
    COLORREF color;
    int linetype;         // 0 solid
    double patternScale;  // drawing units per unit of the pattern
    double width;
    uint32_t first, count;
};

struct Drawing {
    std::vector<Layer> layers;
    std::map<std::string, int> layerIndex;  // upper-case names
    std::vector<std::vector<double>> linetypes{{}};
    std::map<std::string, int> linetypeIndex{{"CONTINUOUS", 0}};
    std::map<std::string, TextStyle> styles;
    std::deque<Block> blocks; // items of a block being read point into it
    std::map<std::string, int> blockIndex;
    int insunits = 0;
    double ltscale = 1;
    bool utf8 = false;
    bool cp932 = false;

    int LayerOf(const std::string& upperName);
    int BlockOf(const std::string& upperName);

    // The picture: every visible item, resolved, in drawing units.
    std::vector<Resolved> picture;
    ItemList pictureData;
};

COLORREF AciColor(int aci);

} // namespace Dxf
