#include "platform/image/DxfReader.h"

#include "platform/image/DxfGroups.h"

#include <algorithm>
#include <numbers>

namespace Dxf {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;

// What one drawing may take: enough for a site plan of a million
// entities, not for a file whose counts or blocks multiply without end.
constexpr size_t kMaxGroupsPerEntity = size_t(4) << 20;
constexpr size_t kMaxKeptBytes = size_t(256) << 20;
constexpr size_t kMaxPlacements = size_t(1) << 20;
constexpr size_t kMaxArrayCells = size_t(1) << 20;
constexpr int kMaxDepth = 32;
constexpr size_t kMaxHatchWork = size_t(256) << 20; // pattern lines x boundary edges
constexpr size_t kMaxPatternLines = 20000;
constexpr int kSplineStepsPerSpan = 16;
constexpr size_t kMaxCurvePoints = size_t(1) << 20;

std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    while (!out.empty() && (out.back() == ' ' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// The groups of one entity, read by code.
class Entity {
public:
    std::string_view type;
    std::vector<Group> groups;

    const Group* Find(int code) const
    {
        for (const Group& g : groups)
            if (g.code == code)
                return &g;
        return nullptr;
    }
    double Num(int code, double fallback = 0) const
    {
        const Group* g = Find(code);
        return g ? g->num : fallback;
    }
    std::string_view Str(int code) const
    {
        const Group* g = Find(code);
        return g ? g->str : std::string_view();
    }
    Pt Point(int code, Pt fallback = {}) const
    {
        const Group* gx = Find(code);
        if (!gx)
            return fallback;
        return {gx->num, Num(code + 10)};
    }
    Affine Ocs() const { return OcsToWcs(Num(210, 0), Num(220, 0), Num(230, 1)); }
};

// A true colour, 0xRRGGBB, of a 32-bit value as the file writes it.
int32_t TrueColor(double value)
{
    return int32_t(uint32_t(int64_t(value)) & 0xFFFFFF);
}

double Finite(double v, double fallback = 0)
{
    return std::isfinite(v) ? v : fallback;
}

// Writes items into a list: outlines, fills, texts, dots and placements.
class ItemWriter {
public:
    explicit ItemWriter(ItemList& out) : m_out(out) {}

    void Begin(Item::Kind kind, const Look& look, double width = 0)
    {
        m_item = Item{};
        m_item.kind = kind;
        m_item.look = look;
        m_item.width = width;
        m_item.first = uint32_t(m_out.outline.size());
    }
    void Move(Pt p) { Put({kMove, p.x, p.y}); }
    void Line(Pt p) { Put({kLine, p.x, p.y}); }
    void Arc(Pt c, Pt u, Pt v, double t0, double t1) { Put({kArc, c.x, c.y, u.x, u.y, v.x, v.y, t0, t1}); }
    void End()
    {
        m_item.count = uint32_t(m_out.outline.size() - m_item.first);
        if (m_item.count)
            m_out.items.push_back(m_item);
    }
    void Text(const Look& look, TextRun run)
    {
        Add(Item::Text, look, m_out.texts.size());
        m_out.texts.push_back(std::move(run));
    }
    void Dot(const Look& look, Pt p)
    {
        Begin(Item::Dot, look);
        Move(p);
        End();
    }
    void Insert(const Look& look, Placement placement)
    {
        Add(Item::Insert, look, m_out.placements.size());
        m_out.placements.push_back(std::move(placement));
    }

private:
    // An item that refers to an entry of its own list by index.
    void Add(Item::Kind kind, const Look& look, size_t index)
    {
        Item item;
        item.kind = kind;
        item.look = look;
        item.first = uint32_t(index);
        m_out.items.push_back(item);
    }
    void Put(std::initializer_list<double> values)
    {
        for (double v : values)
            m_out.outline.push_back(Finite(v));
    }
    ItemList& m_out;
    Item m_item;
};

// The angles of an arc from t0 counter-clockwise to t1, within one turn:
// t1 - t0 in (0, 2 pi], t0 within a turn of zero.
void CounterClockwise(double& t0, double& t1)
{
    t0 = std::remainder(t0, 2 * kPi);
    t1 = std::remainder(t1, 2 * kPi);
    if (t1 <= t0)
        t1 += 2 * kPi;
}

// A polyline vertex: position, widths, bulge.
struct Vertex {
    Pt p;
    double startWidth = 0, endWidth = 0, bulge = 0;
};

// The arc of a bulge from a to b, as centre and angles.
bool BulgeArc(Pt a, Pt b, double bulge, Pt& c, double& r, double& t0, double& sweep)
{
    if (std::abs(bulge) < 1e-9)
        return false;
    const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
    if (chord < 1e-12)
        return false;
    sweep = 4 * std::atan(bulge);
    const double k = (1 - bulge * bulge) / (4 * bulge);
    c = {(a.x + b.x) / 2 - dy * k, (a.y + b.y) / 2 + dx * k};
    r = std::hypot(a.x - c.x, a.y - c.y);
    t0 = std::atan2(a.y - c.y, a.x - c.x);
    return std::isfinite(r) && std::isfinite(t0);
}

void AppendSegment(ItemWriter& w, Pt a, Pt b, double bulge)
{
    Pt c;
    double r, t0, sweep;
    if (BulgeArc(a, b, bulge, c, r, t0, sweep))
        w.Arc(c, {r, 0}, {0, r}, t0, t0 + sweep);
    else
        w.Line(b);
}

// Points along a bulge segment, for outlines of varying width.
void SegmentPoints(Pt a, Pt b, double bulge, std::vector<Pt>& out)
{
    Pt c;
    double r, t0, sweep;
    if (!BulgeArc(a, b, bulge, c, r, t0, sweep)) {
        out.push_back(b);
        return;
    }
    const int n = std::clamp(int(std::ceil(std::abs(sweep) / (5 * kDeg))), 1, 72);
    for (int i = 1; i <= n; ++i) {
        const double t = t0 + sweep * i / n;
        out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
}

// B-spline points by de Boor's rule, weights for rational curves.
void SplinePoints(int degree, const std::vector<double>& knots, const std::vector<Pt>& control,
                  const std::vector<double>& weights, std::vector<Pt>& out)
{
    const int n = int(control.size());
    if (degree < 1 || degree > 11 || n <= degree || int(knots.size()) != n + degree + 1)
        return;
    const bool rational = weights.size() == control.size();
    std::vector<double> wx(size_t(degree) + 1), wy(size_t(degree) + 1), ww(size_t(degree) + 1);
    auto eval = [&](int span, double t) {
        for (int j = 0; j <= degree; ++j) {
            const size_t i = size_t(span - degree + j);
            const double w = rational ? weights[i] : 1;
            wx[size_t(j)] = control[i].x * w;
            wy[size_t(j)] = control[i].y * w;
            ww[size_t(j)] = w;
        }
        for (int r = 1; r <= degree; ++r)
            for (int j = degree; j >= r; --j) {
                const size_t i = size_t(span - degree + j);
                const double den = knots[i + size_t(degree) - size_t(r) + 1] - knots[i];
                const double alpha = den != 0 ? (t - knots[i]) / den : 0;
                wx[size_t(j)] = (1 - alpha) * wx[size_t(j) - 1] + alpha * wx[size_t(j)];
                wy[size_t(j)] = (1 - alpha) * wy[size_t(j) - 1] + alpha * wy[size_t(j)];
                ww[size_t(j)] = (1 - alpha) * ww[size_t(j) - 1] + alpha * ww[size_t(j)];
            }
        const double w = ww[size_t(degree)] != 0 ? ww[size_t(degree)] : 1;
        return Pt{wx[size_t(degree)] / w, wy[size_t(degree)] / w};
    };
    bool first = true;
    const int steps = int(std::clamp<size_t>(kMaxCurvePoints / size_t(n), 1, kSplineStepsPerSpan));
    for (int span = degree; span < n; ++span) {
        const double a = knots[size_t(span)], b = knots[size_t(span) + 1];
        if (!(b > a))
            continue;
        for (int s = first ? 0 : 1; s <= steps; ++s)
            out.push_back(eval(span, a + (b - a) * s / steps));
        first = false;
    }
}

// A smooth curve through fit points (Catmull-Rom), where a spline has no
// control points.
void FitPoints(const std::vector<Pt>& fit, bool closed, std::vector<Pt>& out)
{
    const size_t n = fit.size();
    if (n < 2)
        return;
    auto at = [&](long i) {
        if (closed)
            return fit[size_t((i % long(n) + long(n)) % long(n))];
        return fit[size_t(std::clamp<long>(i, 0, long(n) - 1))];
    };
    out.push_back(fit[0]);
    const long segments = closed ? long(n) : long(n) - 1;
    const int steps = int(std::clamp<size_t>(kMaxCurvePoints / n, 1, 8));
    for (long i = 0; i < segments; ++i) {
        const Pt p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        for (int s = 1; s <= steps; ++s) {
            const double t = double(s) / steps, t2 = t * t, t3 = t2 * t;
            out.push_back({0.5 * (2 * p1.x + (-p0.x + p2.x) * t + (2 * p0.x - 5 * p1.x + 4 * p2.x - p3.x) * t2 +
                                  (-p0.x + 3 * p1.x - 3 * p2.x + p3.x) * t3),
                           0.5 * (2 * p1.y + (-p0.y + p2.y) * t + (2 * p0.y - 5 * p1.y + 4 * p2.y - p3.y) * t2 +
                                  (-p0.y + 3 * p1.y - 3 * p2.y + p3.y) * t3)});
        }
    }
}

// Text with its formatting taken out: MTEXT's codes, TEXT's %% codes.
std::u16string PlainMText(const std::u16string& s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c == u'{' || c == u'}')
            continue;
        if (c != u'\\' || i + 1 >= s.size()) {
            out.push_back(c);
            continue;
        }
        const char16_t k = s[++i];
        switch (k) {
        case u'P': out.push_back(u'\n'); break;
        case u'~': out.push_back(u' '); break;
        case u'\\': case u'{': case u'}': out.push_back(k); break;
        case u'L': case u'l': case u'O': case u'o': case u'K': case u'k': break;
        case u'S': {
            // Stacked text a^b, a/b or a#b up to ';'.
            size_t end = s.find(u';', i + 1);
            if (end == std::u16string::npos)
                end = s.size();
            for (size_t j = i + 1; j < end; ++j)
                out.push_back(s[j] == u'^' || s[j] == u'#' ? u'/' : s[j]);
            i = end;
            break;
        }
        case u'f': case u'F': case u'H': case u'W': case u'Q': case u'T': case u'A': case u'C': case u'c':
        case u'p': {
            const size_t end = s.find(u';', i + 1);
            i = end == std::u16string::npos ? s.size() : end;
            break;
        }
        default: out.push_back(k); break;
        }
    }
    return out;
}

std::u16string PlainText(const std::u16string& s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'%' && i + 2 < s.size() && s[i + 1] == u'%') {
            const char16_t k = s[i + 2];
            if (k == u'd' || k == u'D') {
                out.push_back(u'°');
            } else if (k == u'p' || k == u'P') {
                out.push_back(u'±');
            } else if (k == u'c' || k == u'C') {
                // The diameter sign as Japanese drawings write it, a sign
                // every font of ours has.
                out.push_back(u'φ');
            } else if (k == u'%') {
                out.push_back(u'%');
            } else if (k >= u'0' && k <= u'9') {
                int code = 0;
                size_t j = i + 2;
                while (j < s.size() && j < i + 5 && s[j] >= u'0' && s[j] <= u'9')
                    code = code * 10 + (s[j++] - u'0');
                out.push_back(char16_t(code));
                i = j - 1;
                continue;
            }
            i += 2;
            continue;
        }
        out.push_back(s[i]);
    }
    return out;
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size, Drawing& d) : m_groups(data, size), m_d(d) {}

    bool Run();

private:
    bool Fail() { return m_ok = false; }
    bool ReadHeader();
    bool ReadTables();
    bool ReadBlocks();
    bool ReadEntities();
    void SkipSection();
    bool ReadEntity(const Group& start, Entity& e);
    // The entity that starts with start, turned into items of out; in a
    // block or in the model (out == nullptr: placed at once).
    bool Convert(const Group& start, ItemList* out);
    void ConvertOne(const Entity& e, ItemWriter& w, const std::vector<Entity>& children);
    Look LookOf(const Entity& e);
    std::u16string Text(std::string_view raw) const { return DecodeText(raw, m_d.utf8, m_d.cp932); }

    void Polyline(const std::vector<Vertex>& v, bool closed, const Look& look, const Affine& ocs, ItemWriter& w);
    void Hatch(const Entity& e, const Look& look, ItemWriter& w);
    void TextEntity(const Entity& e, const Look& look, ItemWriter& w, bool attribute);
    void MText(const Entity& e, const Look& look, ItemWriter& w);

    // Placing items into the picture.
    void Place(const ItemList& src, const Affine& m, const Look* parent, int depth);
    Look Resolve(const Look& look, const Look* parent) const;

    GroupReader m_groups;
    Drawing& m_d;
    bool m_ok = true;
    size_t m_placements = 0;
    size_t m_hatchWork = 0;
    size_t m_blockBytes = 0;
    ItemList m_scratch;
    Entity m_entity;
};

bool Reader::Run()
{
    Group g;
    bool sawSection = false;
    while (m_ok && m_groups.Next(g)) {
        if (g.code == 0 && Upper(g.str) == "EOF")
            break;
        if (g.code != 0 || Upper(g.str) != "SECTION")
            continue;
        Group name;
        if (!m_groups.Next(name) || name.code != 2)
            return false;
        sawSection = true;
        const std::string section = Upper(name.str);
        if (section == "HEADER")
            ReadHeader();
        else if (section == "TABLES")
            ReadTables();
        else if (section == "BLOCKS")
            ReadBlocks();
        else if (section == "ENTITIES")
            ReadEntities();
        else
            SkipSection();
    }
    return m_ok && sawSection && !m_groups.Failed();
}

void Reader::SkipSection()
{
    Group g;
    while (m_groups.Next(g))
        if (g.code == 0 && Upper(g.str) == "ENDSEC")
            return;
}

bool Reader::ReadHeader()
{
    Group g;
    std::string variable;
    while (m_groups.Next(g)) {
        if (g.code == 0 && Upper(g.str) == "ENDSEC")
            return true;
        if (g.code == 9) {
            variable = Upper(g.str);
            continue;
        }
        if (variable == "$ACADVER" && g.code == 1) {
            // AC1021 (release 2007) and later write UTF-8.
            const std::string v = Upper(g.str);
            m_d.utf8 = v.size() >= 6 && v.compare(0, 2, "AC") == 0 && v.substr(2) >= "1021";
        } else if (variable == "$DWGCODEPAGE" && g.code == 3) {
            const std::string v = Upper(g.str);
            m_d.cp932 = v == "ANSI_932" || v == "DOS932";
        } else if (variable == "$INSUNITS" && g.code == 70) {
            m_d.insunits = int(g.num);
        } else if (variable == "$LTSCALE" && g.code == 40) {
            m_d.ltscale = g.num > 0 && std::isfinite(g.num) ? g.num : 1;
        }
    }
    return Fail();
}

bool Reader::ReadTables()
{
    Group g;
    std::string table;
    Entity e;
    if (!m_groups.Next(g))
        return Fail();
    while (true) {
        if (g.code != 0) {
            if (!m_groups.Next(g))
                return Fail();
            continue;
        }
        const std::string what = Upper(g.str);
        if (what == "ENDSEC")
            return true;
        if (!ReadEntity(g, e))
            return Fail();
        if (what == "TABLE") {
            table = Upper(e.Str(2));
        } else if (what == "LAYER" && table == "LAYER") {
            const int index = m_d.LayerOf(Upper(e.Str(2)));
            Layer& layer = m_d.layers[size_t(index)];
            const int color = int(e.Num(62, 7));
            const int flags = int(e.Num(70));
            layer.aci = std::clamp(std::abs(color), 1, 255);
            layer.hidden = color < 0 || (flags & 1);
            layer.frozen = flags & 1;
            if (e.Find(420))
                layer.rgb = TrueColor(e.Num(420));
            const std::string lt = Upper(e.Str(6));
            auto it = m_d.linetypeIndex.find(lt);
            layer.linetype = it == m_d.linetypeIndex.end() ? 0 : it->second;
        } else if (what == "LTYPE" && table == "LTYPE") {
            std::vector<double> pattern;
            for (const Group& p : e.groups)
                if (p.code == 49 && pattern.size() < 64)
                    pattern.push_back(Finite(p.num));
            double total = 0;
            for (double v : pattern)
                total += std::abs(v);
            if (!(total > 0))
                pattern.clear();
            const std::string name = Upper(e.Str(2));
            auto it = m_d.linetypeIndex.find(name);
            if (it != m_d.linetypeIndex.end()) {
                m_d.linetypes[size_t(it->second)] = pattern;
            } else {
                m_d.linetypeIndex[name] = int(m_d.linetypes.size());
                m_d.linetypes.push_back(pattern);
            }
        } else if (what == "STYLE" && table == "STYLE") {
            TextStyle style;
            const double wf = e.Num(41, 1);
            style.widthFactor = wf > 0 && std::isfinite(wf) ? wf : 1;
            std::string font = Upper(e.Str(3)) + " " + Upper(e.Str(4));
            for (const Group& x : e.groups)
                if (x.code == 1000)
                    font += " " + Upper(x.str);
            style.mincho = font.find("MIN") != std::string::npos || font.find("\xE6\x98\x8E\xE6\x9C\x9D") != std::string::npos;
            m_d.styles[Upper(e.Str(2))] = style;
        }
        if (!m_groups.Next(g))
            return Fail();
    }
}

bool Reader::ReadEntity(const Group& start, Entity& e)
{
    e.type = start.str;
    e.groups.clear();
    Group g;
    while (m_groups.Peek(g) && g.code != 0) {
        m_groups.Next(g);
        if (e.groups.size() >= kMaxGroupsPerEntity)
            return Fail();
        e.groups.push_back(g);
    }
    return !m_groups.Failed();
}

bool Reader::ReadBlocks()
{
    Group g;
    int current = -1;
    while (m_ok && m_groups.Next(g)) {
        if (g.code != 0)
            continue;
        const std::string what = Upper(g.str);
        if (what == "ENDSEC")
            return true;
        if (what == "BLOCK") {
            Entity e;
            if (!ReadEntity(g, e))
                return Fail();
            current = m_d.BlockOf(Upper(e.Str(2)));
            Block& block = m_d.blocks[size_t(current)];
            block.content.Clear();
            // Blocks of other drawings (xrefs) are not in this file.
            if (int(e.Num(70)) & 4)
                current = -1;
            else
                block.base = e.Point(10);
            continue;
        }
        if (what == "ENDBLK") {
            Entity e;
            ReadEntity(g, e);
            current = -1;
            continue;
        }
        if (current < 0) {
            Entity skipped;
            if (!ReadEntity(g, skipped))
                return Fail();
            continue;
        }
        if (!Convert(g, &m_d.blocks[size_t(current)].content))
            return false;
    }
    return Fail();
}

bool Reader::ReadEntities()
{
    Group g;
    while (m_ok && m_groups.Next(g)) {
        if (g.code != 0)
            continue;
        if (Upper(g.str) == "ENDSEC")
            return true;
        if (!Convert(g, nullptr))
            return false;
    }
    return Fail();
}

Look Reader::LookOf(const Entity& e)
{
    Look look;
    look.layer = m_d.LayerOf(Upper(e.Find(8) ? e.Str(8) : "0"));
    look.aci = int(e.Num(62, 256));
    if (e.Find(420))
        look.rgb = TrueColor(e.Num(420));
    const std::string lt = Upper(e.Str(6));
    if (lt.empty() || lt == "BYLAYER") {
        look.linetype = -1;
    } else if (lt == "BYBLOCK") {
        look.linetype = -2;
    } else {
        auto it = m_d.linetypeIndex.find(lt);
        look.linetype = it == m_d.linetypeIndex.end() ? 0 : it->second;
    }
    const double s = e.Num(48, 1);
    look.ltscale = s > 0 && std::isfinite(s) ? s : 1;
    return look;
}

bool Reader::Convert(const Group& start, ItemList* out)
{
    // One entity's groups at a time, in a list kept for the next.
    Entity& e = m_entity;
    if (!ReadEntity(start, e))
        return Fail();
    const std::string type = Upper(e.type);
    // Entities that bring their vertices or attributes after them.
    std::vector<Entity> children;
    const bool hasChildren = type == "POLYLINE" || (type == "INSERT" && int(e.Num(66)) == 1);
    if (hasChildren) {
        Group g;
        while (m_groups.Peek(g) && g.code == 0) {
            const std::string next = Upper(g.str);
            if (next != "VERTEX" && next != "ATTRIB" && next != "SEQEND")
                break;
            m_groups.Next(g);
            Entity child;
            if (!ReadEntity(g, child))
                return Fail();
            if (next == "SEQEND")
                break;
            if (children.size() >= kMaxGroupsPerEntity)
                return Fail();
            children.push_back(std::move(child));
        }
    }
    // Invisible entities (60 = 1) and paper-space ones (67 = 1) are not
    // part of the model's picture.
    if (int(e.Num(60)) == 1 || int(e.Num(67)) == 1)
        return true;
    ItemList& target = out ? *out : m_scratch;
    const size_t before = out ? out->Bytes() : 0;
    if (!out)
        m_scratch.Reuse();
    ItemWriter w(target);
    ConvertOne(e, w, children);
    if (!out) {
        Place(m_scratch, Affine(), nullptr, 0);
        m_scratch.Reuse();
    }
    if (out) {
        m_blockBytes += out->Bytes() - before;
        if (m_blockBytes > kMaxKeptBytes)
            return Fail();
    }
    return m_ok;
}

void Reader::Polyline(const std::vector<Vertex>& v, bool closed, const Look& look, const Affine& ocs, ItemWriter& w)
{
    if (v.empty())
        return;
    bool varying = false;
    const double w0 = v[0].startWidth;
    for (const Vertex& x : v)
        varying = varying || x.startWidth != w0 || x.endWidth != w0;
    const size_t segments = closed ? v.size() : v.size() - 1;
    auto mapped = [&](Pt p) { return ocs.Map(p); };
    if (!varying) {
        // One outline, the arcs of its bulges kept as arcs.
        w.Begin(Item::Stroke, look, w0 * ocs.Scale());
        w.Move(mapped(v[0].p));
        if (v.size() == 1)
            w.Line(mapped(v[0].p));
        for (size_t i = 0; i < segments; ++i) {
            const Vertex& a = v[i];
            const Vertex& b = v[(i + 1) % v.size()];
            Pt c;
            double r, t0, sweep;
            if (BulgeArc(a.p, b.p, a.bulge, c, r, t0, sweep))
                w.Arc(ocs.Map(c), ocs.MapVector({r, 0}), ocs.MapVector({0, r}), t0, t0 + sweep);
            else
                w.Line(mapped(b.p));
        }
        w.End();
        return;
    }
    // Tapering segments: each a band filled between its two sides.
    for (size_t i = 0; i < segments; ++i) {
        const Vertex& a = v[i];
        const Vertex& b = v[(i + 1) % v.size()];
        std::vector<Pt> pts{a.p};
        SegmentPoints(a.p, b.p, a.bulge, pts);
        const size_t n = pts.size();
        if (n < 2)
            continue;
        std::vector<Pt> left, right;
        for (size_t k = 0; k < n; ++k) {
            const Pt p = pts[k];
            const Pt q = k + 1 < n ? pts[k + 1] : pts[k];
            const Pt o = k + 1 < n ? pts[k] : pts[k - 1];
            double dx = (k + 1 < n ? q.x - p.x : p.x - o.x), dy = (k + 1 < n ? q.y - p.y : p.y - o.y);
            const double len = std::hypot(dx, dy);
            if (len > 0)
                dx /= len, dy /= len;
            const double half = (a.startWidth + (a.endWidth - a.startWidth) * double(k) / double(n - 1)) / 2;
            left.push_back({p.x - dy * half, p.y + dx * half});
            right.push_back({p.x + dy * half, p.y - dx * half});
        }
        w.Begin(Item::Fill, look);
        w.Move(mapped(left[0]));
        for (size_t k = 1; k < n; ++k)
            w.Line(mapped(left[k]));
        for (size_t k = n; k-- > 0;)
            w.Line(mapped(right[k]));
        w.End();
    }
}

void Reader::ConvertOne(const Entity& e, ItemWriter& w, const std::vector<Entity>& children)
{
    const std::string type = Upper(e.type);
    const Look look = LookOf(e);
    if (type == "LINE") {
        w.Begin(Item::Stroke, look);
        w.Move(e.Point(10));
        w.Line(e.Point(11));
        w.End();
    } else if (type == "POINT") {
        w.Dot(look, e.Point(10));
    } else if (type == "CIRCLE" || type == "ARC") {
        const Affine ocs = e.Ocs();
        const Pt c = e.Point(10);
        const double r = std::abs(Finite(e.Num(40)));
        double t0 = 0, t1 = 2 * kPi;
        if (type == "ARC") {
            t0 = Finite(e.Num(50)) * kDeg;
            t1 = Finite(e.Num(51)) * kDeg;
            CounterClockwise(t0, t1);
        }
        w.Begin(Item::Stroke, look);
        w.Move(ocs.Map({c.x + r * std::cos(t0), c.y + r * std::sin(t0)}));
        w.Arc(ocs.Map(c), ocs.MapVector({r, 0}), ocs.MapVector({0, r}), t0, t1);
        w.End();
    } else if (type == "ELLIPSE") {
        const Pt c = e.Point(10), major = e.Point(11);
        const double ratio = Finite(e.Num(40, 1), 1);
        double t0 = Finite(e.Num(41)), t1 = Finite(e.Num(42, 2 * kPi));
        CounterClockwise(t0, t1);
        // The minor axis turns from the major one about the extrusion.
        const double nz = e.Num(230, 1);
        const Pt minor = nz < 0 ? Pt{major.y * ratio, -major.x * ratio} : Pt{-major.y * ratio, major.x * ratio};
        w.Begin(Item::Stroke, look);
        w.Move({c.x + major.x * std::cos(t0) + minor.x * std::sin(t0), c.y + major.y * std::cos(t0) + minor.y * std::sin(t0)});
        w.Arc(c, major, minor, t0, t1);
        w.End();
    } else if (type == "LWPOLYLINE") {
        std::vector<Vertex> v;
        const double constant = Finite(e.Num(43));
        for (const Group& g : e.groups) {
            if (g.code == 10) {
                Vertex x;
                x.p.x = g.num;
                x.startWidth = x.endWidth = constant;
                v.push_back(x);
            } else if (!v.empty() && g.code == 20) {
                v.back().p.y = g.num;
            } else if (!v.empty() && g.code == 40 && !e.Find(43)) {
                v.back().startWidth = std::abs(Finite(g.num));
            } else if (!v.empty() && g.code == 41 && !e.Find(43)) {
                v.back().endWidth = std::abs(Finite(g.num));
            } else if (!v.empty() && g.code == 42) {
                v.back().bulge = Finite(g.num);
            }
        }
        Polyline(v, int(e.Num(70)) & 1, look, e.Ocs(), w);
    } else if (type == "POLYLINE") {
        const int flags = int(e.Num(70));
        // Meshes and polyface meshes are 3D bodies, not drawn here.
        if (flags & (16 | 64))
            return;
        const double sw = std::abs(Finite(e.Num(40))), ew = std::abs(Finite(e.Num(41)));
        std::vector<Vertex> v;
        for (const Entity& child : children) {
            if (Upper(child.type) != "VERTEX" || (int(child.Num(70)) & 16))
                continue;
            Vertex x;
            x.p = child.Point(10);
            x.startWidth = child.Find(40) ? std::abs(Finite(child.Num(40))) : sw;
            x.endWidth = child.Find(41) ? std::abs(Finite(child.Num(41))) : ew;
            x.bulge = Finite(child.Num(42));
            v.push_back(x);
        }
        Polyline(v, flags & 1, look, (flags & 8) ? Affine() : e.Ocs(), w);
    } else if (type == "SOLID" || type == "TRACE" || type == "3DFACE") {
        const Pt p0 = e.Point(10), p1 = e.Point(11), p2 = e.Point(12), p3 = e.Point(13, p2);
        if (type == "3DFACE") {
            const int hidden = int(e.Num(70));
            const Pt pts[4] = {p0, p1, p2, p3};
            for (int i = 0; i < 4; ++i) {
                if (hidden & (1 << i))
                    continue;
                w.Begin(Item::Stroke, look);
                w.Move(pts[i]);
                w.Line(pts[(i + 1) % 4]);
                w.End();
            }
            return;
        }
        // The third and fourth corners are written crossed.
        const Affine ocs = e.Ocs();
        w.Begin(Item::Fill, look);
        w.Move(ocs.Map(p0));
        w.Line(ocs.Map(p1));
        w.Line(ocs.Map(p3));
        w.Line(ocs.Map(p2));
        w.End();
    } else if (type == "SPLINE") {
        std::vector<double> knots, weights;
        std::vector<Pt> control, fit;
        for (const Group& g : e.groups) {
            if (g.code == 40)
                knots.push_back(Finite(g.num));
            else if (g.code == 41)
                weights.push_back(Finite(g.num, 1));
            else if (g.code == 10)
                control.push_back({Finite(g.num), 0});
            else if (g.code == 20 && !control.empty())
                control.back().y = Finite(g.num);
            else if (g.code == 11)
                fit.push_back({Finite(g.num), 0});
            else if (g.code == 21 && !fit.empty())
                fit.back().y = Finite(g.num);
        }
        std::vector<Pt> pts;
        if (!control.empty())
            SplinePoints(int(e.Num(71, 3)), knots, control, weights, pts);
        else
            FitPoints(fit, int(e.Num(70)) & 1, pts);
        if (pts.size() < 2)
            return;
        w.Begin(Item::Stroke, look);
        w.Move(pts[0]);
        for (size_t i = 1; i < pts.size(); ++i)
            w.Line(pts[i]);
        w.End();
    } else if (type == "LEADER") {
        std::vector<Pt> pts;
        for (const Group& g : e.groups) {
            if (g.code == 10)
                pts.push_back({Finite(g.num), 0});
            else if (g.code == 20 && !pts.empty())
                pts.back().y = Finite(g.num);
        }
        if (pts.size() < 2)
            return;
        w.Begin(Item::Stroke, look);
        w.Move(pts[0]);
        for (size_t i = 1; i < pts.size(); ++i)
            w.Line(pts[i]);
        w.End();
    } else if (type == "HATCH") {
        Hatch(e, look, w);
    } else if (type == "TEXT") {
        TextEntity(e, look, w, false);
    } else if (type == "MTEXT") {
        MText(e, look, w);
    } else if (type == "INSERT" || type == "DIMENSION") {
        Placement placement;
        placement.block = m_d.BlockOf(Upper(e.Str(2)));
        if (type == "DIMENSION") {
            // Its picture is a block drawn where it stands.
            placement.transforms.push_back(Affine());
        } else {
            const Pt at = e.Point(10);
            const double sx = Finite(e.Num(41, 1), 1), sy = Finite(e.Num(42, 1), 1);
            const double rotation = Finite(e.Num(50)) * kDeg;
            const int cols = std::max(1, int(e.Num(70, 1))), rows = std::max(1, int(e.Num(71, 1)));
            const double colStep = Finite(e.Num(44)), rowStep = Finite(e.Num(45));
            if (size_t(cols) * size_t(rows) > kMaxArrayCells) {
                Fail();
                return;
            }
            const Affine ocs = e.Ocs();
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    placement.transforms.push_back(Affine::Scaling(sx, sy)
                                                       .Then(Affine::Translate(c * colStep, r * rowStep))
                                                       .Then(Affine::Rotate(rotation))
                                                       .Then(Affine::Translate(at.x, at.y))
                                                       .Then(ocs));
        }
        w.Insert(look, std::move(placement));
        for (const Entity& child : children)
            if (Upper(child.type) == "ATTRIB" && !(int(child.Num(70)) & 1))
                TextEntity(child, LookOf(child), w, true);
    }
}

void Reader::TextEntity(const Entity& e, const Look& look, ItemWriter& w, bool)
{
    TextRun run;
    run.text = PlainText(Text(e.Str(1)));
    if (run.text.empty())
        return;
    auto style = m_d.styles.find(Upper(e.Find(7) ? e.Str(7) : "STANDARD"));
    const TextStyle ts = style == m_d.styles.end() ? TextStyle() : style->second;
    run.height = std::abs(Finite(e.Num(40, 1), 1));
    run.rotation = Finite(e.Num(50)) * kDeg;
    run.widthFactor = e.Find(41) ? std::abs(Finite(e.Num(41, 1), 1)) : ts.widthFactor;
    run.mincho = ts.mincho;
    const int h = int(e.Num(72)), v = int(e.Num(74, e.Num(73)));
    Pt at = e.Point(10);
    if (h != 0 || v != 0)
        at = e.Point(11, at);
    if (h == 3 || h == 5) {
        // Aligned and fitted text run from the first point to the second.
        const Pt a = e.Point(10), b = e.Point(11, a);
        run.rotation = std::atan2(b.y - a.y, b.x - a.x);
        at = a;
        run.halign = 0;
    } else {
        run.halign = h == 1 || h == 4 ? 1 : h == 2 ? 2 : 0;
    }
    run.valign = h == 4 ? 2 : std::clamp(v, 0, 3);
    const Affine ocs = e.Ocs();
    run.at = ocs.Map(at);
    const Pt dir = ocs.MapVector({std::cos(run.rotation), std::sin(run.rotation)});
    run.rotation = std::atan2(dir.y, dir.x);
    w.Text(look, std::move(run));
}

void Reader::MText(const Entity& e, const Look& look, ItemWriter& w)
{
    std::string raw;
    for (const Group& g : e.groups)
        if (g.code == 3)
            raw += g.str;
    raw += e.Str(1);
    const std::u16string plain = PlainMText(Text(raw));
    auto style = m_d.styles.find(Upper(e.Find(7) ? e.Str(7) : "STANDARD"));
    const TextStyle ts = style == m_d.styles.end() ? TextStyle() : style->second;
    const double height = std::abs(Finite(e.Num(40, 1), 1));
    double rotation = Finite(e.Num(50)) * kDeg;
    if (e.Find(11))
        rotation = std::atan2(e.Num(21), e.Num(11));
    const int attach = std::clamp(int(e.Num(71, 1)), 1, 9);
    const double spacing = height * 5.0 / 3.0 * std::clamp(Finite(e.Num(44, 1), 1), 0.25, 4.0);
    std::vector<std::u16string> lines(1);
    for (char16_t c : plain) {
        if (c == u'\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    const double n = double(lines.size());
    const int row = (attach - 1) / 3; // 0 top, 1 middle, 2 bottom
    double first;
    if (row == 0)
        first = -height;
    else if (row == 1)
        first = (height + (n - 1) * spacing) / 2 - height;
    else
        first = (n - 1) * spacing;
    const Affine ocs = e.Ocs();
    const Pt at = e.Point(10);
    const Pt down{std::sin(rotation), -std::cos(rotation)};
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        TextRun run;
        run.text = lines[i];
        run.height = height;
        run.rotation = rotation;
        run.widthFactor = ts.widthFactor;
        run.mincho = ts.mincho;
        run.halign = (attach - 1) % 3;
        const double offset = -(first - double(i) * spacing);
        run.at = ocs.Map({at.x + down.x * offset, at.y + down.y * offset});
        const Pt dir = ocs.MapVector({std::cos(rotation), std::sin(rotation)});
        run.rotation = std::atan2(dir.y, dir.x);
        w.Text(look, std::move(run));
    }
}

void Reader::Hatch(const Entity& e, const Look& look, ItemWriter& w)
{
    const auto& g = e.groups;
    size_t i = 0;
    auto find = [&](int code, size_t from) {
        for (size_t k = from; k < g.size(); ++k)
            if (g[k].code == code)
                return k;
        return g.size();
    };
    // The boundary paths, each flattened into a loop.
    std::vector<std::vector<Pt>> loops;
    i = find(91, 0);
    const size_t pathCount = i < g.size() ? size_t(std::max(0.0, g[i].num)) : 0;
    ++i;
    auto next = [&](int code, double fallback = 0) {
        // The next group if it has this code; hatches write their fields
        // in a fixed order.
        if (i < g.size() && g[i].code == code)
            return g[i++].num;
        return fallback;
    };
    for (size_t p = 0; p < pathCount && i < g.size(); ++p) {
        while (i < g.size() && g[i].code != 92)
            ++i;
        const int flags = int(next(92));
        std::vector<Pt> loop;
        if (flags & 2) {
            const bool bulges = next(72) != 0;
            next(73);
            const size_t count = size_t(std::max(0.0, next(93)));
            std::vector<Vertex> v;
            for (size_t k = 0; k < count && i < g.size(); ++k) {
                Vertex x;
                x.p.x = next(10);
                x.p.y = next(20);
                if (bulges)
                    x.bulge = next(42);
                v.push_back(x);
            }
            for (size_t k = 0; k < v.size(); ++k) {
                loop.push_back(v[k].p);
                const Vertex& b = v[(k + 1) % v.size()];
                std::vector<Pt> pts;
                SegmentPoints(v[k].p, b.p, v[k].bulge, pts);
                if (!pts.empty())
                    pts.pop_back();
                loop.insert(loop.end(), pts.begin(), pts.end());
            }
        } else {
            const size_t edges = size_t(std::max(0.0, next(93)));
            for (size_t k = 0; k < edges && i < g.size(); ++k) {
                const int type = int(next(72));
                if (type == 1) {
                    const Pt a{next(10), next(20)};
                    const Pt b{next(11), next(21)};
                    loop.push_back(a);
                    loop.push_back(b);
                } else if (type == 2 || type == 3) {
                    const Pt c{next(10), next(20)};
                    Pt major{0, 0};
                    if (type == 3)
                        major = {next(11), next(21)};
                    const double r = next(40);
                    double a0 = next(50) * kDeg, a1 = next(51) * kDeg;
                    const bool ccw = next(73, 1) != 0;
                    Pt u{r, 0}, v{0, r};
                    if (type == 3) {
                        u = major;
                        v = {-major.y * r, major.x * r};
                    }
                    // Clockwise edges state their angles mirrored.
                    if (!ccw) {
                        a0 = -a0;
                        a1 = -a1;
                    }
                    double sweep;
                    if (ccw) {
                        CounterClockwise(a0, a1);
                        sweep = a1 - a0;
                    } else {
                        CounterClockwise(a1, a0);
                        sweep = a1 - a0;
                    }
                    const int n = std::clamp(int(std::ceil(std::abs(sweep) / (5 * kDeg))), 1, 72);
                    for (int s = 0; s <= n; ++s) {
                        const double t = a0 + sweep * s / n;
                        loop.push_back({c.x + u.x * std::cos(t) + v.x * std::sin(t),
                                        c.y + u.y * std::cos(t) + v.y * std::sin(t)});
                    }
                } else if (type == 4) {
                    const int degree = int(next(94, 3));
                    next(73);
                    next(74);
                    const size_t nk = size_t(std::max(0.0, next(95))), nc = size_t(std::max(0.0, next(96)));
                    std::vector<double> knots, weights;
                    std::vector<Pt> control;
                    for (size_t k2 = 0; k2 < nk && i < g.size() && g[i].code == 40; ++k2)
                        knots.push_back(next(40));
                    for (size_t k2 = 0; k2 < nc && i < g.size() && g[i].code == 10; ++k2) {
                        Pt pt{next(10), next(20)};
                        control.push_back(pt);
                        if (i < g.size() && g[i].code == 42)
                            weights.push_back(next(42, 1));
                    }
                    std::vector<Pt> pts;
                    SplinePoints(degree, knots, control, weights, pts);
                    loop.insert(loop.end(), pts.begin(), pts.end());
                    // Fit data and tangents that may follow.
                    if (i < g.size() && g[i].code == 97) {
                        const size_t nf = size_t(std::max(0.0, next(97)));
                        for (size_t k2 = 0; k2 < nf && i + 1 < g.size(); ++k2)
                            i += 2;
                    }
                    while (i < g.size() && (g[i].code == 12 || g[i].code == 22 || g[i].code == 13 || g[i].code == 23))
                        ++i;
                } else {
                    break;
                }
            }
        }
        if (loop.size() >= 3)
            loops.push_back(std::move(loop));
    }
    if (loops.empty())
        return;
    const Affine ocs = e.Ocs();
    const bool solid = (int(e.Num(70)) & 1) || (e.Find(450) && int(e.Num(450)) != 0);
    if (solid) {
        w.Begin(Item::Fill, look);
        for (const auto& loop : loops) {
            w.Move(ocs.Map(loop[0]));
            for (size_t k = 1; k < loop.size(); ++k)
                w.Line(ocs.Map(loop[k]));
        }
        w.End();
        return;
    }
    // Pattern lines: each family at its angle through its base point,
    // repeated at its offset, cut by the boundary (odd crossings inside).
    size_t at = find(78, i);
    if (at >= g.size())
        return;
    i = at;
    const size_t families = size_t(std::max(0.0, next(78)));
    size_t edges = 0;
    for (const auto& loop : loops)
        edges += loop.size();
    w.Begin(Item::Stroke, look);
    for (size_t f = 0; f < families && i < g.size(); ++f) {
        const double angle = next(53) * kDeg;
        const Pt base{next(43), next(44)};
        const Pt offset{next(45), next(46)};
        const size_t dashCount = size_t(std::max(0.0, next(79)));
        std::vector<double> dashes;
        for (size_t k = 0; k < dashCount && i < g.size() && g[i].code == 49; ++k)
            dashes.push_back(next(49));
        const Pt d{std::cos(angle), std::sin(angle)}, nrm{-std::sin(angle), std::cos(angle)};
        const double spacing = offset.x * nrm.x + offset.y * nrm.y;
        if (!(std::abs(spacing) > 1e-12) || !std::isfinite(spacing))
            continue;
        double lo = INFINITY, hi = -INFINITY;
        for (const auto& loop : loops)
            for (const Pt& p : loop) {
                const double s = (p.x - base.x) * nrm.x + (p.y - base.y) * nrm.y;
                lo = std::min(lo, s);
                hi = std::max(hi, s);
            }
        const double k0 = std::ceil(std::min(lo / spacing, hi / spacing)), k1 = std::floor(std::max(lo / spacing, hi / spacing));
        if (!(k1 - k0 < double(kMaxPatternLines)))
            continue;
        m_hatchWork += size_t(k1 - k0 + 1) * edges;
        if (m_hatchWork > kMaxHatchWork)
            break;
        double period = 0;
        for (double x : dashes)
            period += std::abs(x);
        // Counted apart from k: far from zero, k + 1 may be k itself.
        const long lines = long(k1 - k0);
        for (long line = 0; line <= lines; ++line) {
            const double k = k0 + double(line);
            const Pt origin{base.x + offset.x * k, base.y + offset.y * k};
            std::vector<double> cuts;
            for (const auto& loop : loops)
                for (size_t m = 0; m < loop.size(); ++m) {
                    const Pt a = loop[m], b = loop[(m + 1) % loop.size()];
                    const double sa = (a.x - origin.x) * nrm.x + (a.y - origin.y) * nrm.y;
                    const double sb = (b.x - origin.x) * nrm.x + (b.y - origin.y) * nrm.y;
                    if ((sa > 0) == (sb > 0))
                        continue;
                    const double t = sa / (sa - sb);
                    const Pt p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
                    cuts.push_back((p.x - origin.x) * d.x + (p.y - origin.y) * d.y);
                }
            std::sort(cuts.begin(), cuts.end());
            for (size_t m = 0; m + 1 < cuts.size(); m += 2) {
                auto put = [&](double t0, double t1) {
                    w.Move(ocs.Map({origin.x + d.x * t0, origin.y + d.y * t0}));
                    w.Line(ocs.Map({origin.x + d.x * t1, origin.y + d.y * t1}));
                };
                const double t0 = cuts[m], t1 = cuts[m + 1];
                if (!(period > 0) || (t1 - t0) / period > 10000) {
                    put(t0, t1);
                    continue;
                }
                double t = std::floor(t0 / period) * period;
                while (t < t1) {
                    for (double dash : dashes) {
                        const double len = std::abs(dash);
                        if (dash >= 0) {
                            const double a = std::max(t, t0), b = std::min(t + std::max(len, period * 1e-3), t1);
                            if (a < b)
                                put(a, b);
                        }
                        t += len;
                    }
                }
            }
        }
    }
    w.End();
}

// --- placing items ---

Look Reader::Resolve(const Look& look, const Look* parent) const
{
    Look out = look;
    if (parent) {
        // Layer 0 and "by block" take what the block reference has.
        if (look.layer == 0)
            out.layer = parent->layer;
        if (look.aci == 0) {
            out.aci = parent->aci;
            out.rgb = parent->rgb;
        }
        if (look.linetype == -2)
            out.linetype = parent->linetype;
    }
    return out;
}

void Reader::Place(const ItemList& src, const Affine& m, const Look* parent, int depth)
{
    for (const Item& item : src.items) {
        if (!m_ok)
            return;
        const Look look = Resolve(item.look, parent);
        const Layer& layer = m_d.layers[size_t(look.layer)];
        if (item.kind == Item::Insert) {
            if (layer.frozen || depth >= kMaxDepth)
                continue;
            const Placement& p = src.placements[item.first];
            Block& block = m_d.blocks[size_t(p.block)];
            if (block.busy)
                continue;
            // Colours still "by layer" inside the block go by the layer
            // the reference itself stands on when that is 0.
            Look inner = look;
            if (inner.aci == 256) {
                inner.aci = layer.aci;
                inner.rgb = layer.rgb;
            }
            if (inner.linetype == -1)
                inner.linetype = layer.linetype;
            block.busy = true;
            for (const Affine& t : p.transforms) {
                if (++m_placements > kMaxPlacements) {
                    Fail();
                    break;
                }
                // The block's base point lands on the insertion point.
                Place(block.content, Affine::Translate(-block.base.x, -block.base.y).Then(t).Then(m), &inner,
                      depth + 1);
            }
            block.busy = false;
            continue;
        }
        if (layer.hidden)
            continue;
        Resolved r{};
        r.kind = item.kind;
        // An entity's own true colour, else its colour index, else its
        // layer's; "by block" outside any block is black on paper.
        COLORREF color;
        if (look.rgb >= 0)
            color = RGB((look.rgb >> 16) & 0xFF, (look.rgb >> 8) & 0xFF, look.rgb & 0xFF);
        else if (look.aci == 256 && layer.rgb >= 0)
            color = RGB((layer.rgb >> 16) & 0xFF, (layer.rgb >> 8) & 0xFF, layer.rgb & 0xFF);
        else
            color = AciColor(look.aci == 256 ? layer.aci : look.aci == 0 ? 7 : look.aci);
        r.color = color;
        r.linetype = look.linetype == -1 ? layer.linetype : look.linetype < 0 ? 0 : look.linetype;
        r.patternScale = m_d.ltscale * look.ltscale * m.Scale();
        r.width = item.width * m.Scale();
        ItemList& out = m_d.pictureData;
        if (item.kind == Item::Text) {
            TextRun run = src.texts[item.first];
            const Pt dir = m.MapVector({std::cos(run.rotation), std::sin(run.rotation)});
            const Pt up = m.MapVector({-std::sin(run.rotation), std::cos(run.rotation)});
            const double along = std::hypot(dir.x, dir.y);
            // The height across the direction of writing; mirrored text
            // stays readable.
            const double across = along > 0 ? std::abs(dir.x * up.y - dir.y * up.x) / along : 0;
            run.at = m.Map(run.at);
            run.rotation = std::atan2(dir.y, dir.x);
            if (across > 0 && along > 0)
                run.widthFactor *= along / across;
            run.height *= across;
            r.first = uint32_t(out.texts.size());
            out.texts.push_back(std::move(run));
            m_d.picture.push_back(r);
            continue;
        }
        r.first = uint32_t(out.outline.size());
        const double* v = src.outline.data() + item.first;
        const double* end = v + item.count;
        while (v < end) {
            const int op = int(v[0]);
            if (op == kArc) {
                const Pt c = m.Map({v[1], v[2]}), u = m.MapVector({v[3], v[4]}), w = m.MapVector({v[5], v[6]});
                out.outline.insert(out.outline.end(), {double(kArc), c.x, c.y, u.x, u.y, w.x, w.y, v[7], v[8]});
                v += kOpSize[kArc];
            } else {
                const Pt p = m.Map({v[1], v[2]});
                out.outline.insert(out.outline.end(), {double(op), p.x, p.y});
                v += kOpSize[kMove];
            }
        }
        r.count = uint32_t(out.outline.size() - r.first);
        m_d.picture.push_back(r);
        if (out.outline.size() * sizeof(double) + m_d.picture.size() * sizeof(Resolved) > kMaxKeptBytes) {
            Fail();
            return;
        }
    }
}

} // namespace

Affine OcsToWcs(double nx, double ny, double nz)
{
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(len > 0) || !std::isfinite(len) || (std::abs(nx) < 1e-12 && std::abs(ny) < 1e-12 && nz > 0))
        return Affine();
    nx /= len, ny /= len, nz /= len;
    // The arbitrary axis algorithm.
    double ax, ay, az;
    if (std::abs(nx) < 1.0 / 64 && std::abs(ny) < 1.0 / 64) {
        ax = nz, ay = 0, az = -nx; // world Y x N
    } else {
        ax = -ny, ay = nx, az = 0; // world Z x N
    }
    const double al = std::sqrt(ax * ax + ay * ay + az * az);
    ax /= al, ay /= al, az /= al;
    const double bx = ny * az - nz * ay, by = nz * ax - nx * az;
    return {ax, ay, bx, by, 0, 0};
}

// The index of a named table entry, a new default entry when the name is new.
template <class Entries>
int IndexOf(std::map<std::string, int>& index, Entries& entries, const std::string& upperName)
{
    auto [it, added] = index.try_emplace(upperName, int(entries.size()));
    if (added)
        entries.emplace_back();
    return it->second;
}

int Drawing::LayerOf(const std::string& upperName)
{
    return IndexOf(layerIndex, layers, upperName);
}

int Drawing::BlockOf(const std::string& upperName)
{
    return IndexOf(blockIndex, blocks, upperName);
}

COLORREF AciColor(int aci)
{
    // The standard colour index: nine named colours, twenty-four hues in
    // five shades each full and pale, six greys. White (7) is black on paper.
    static const uint8_t kAci[256][3] = {
    {0, 0, 0}, {255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255},
    {255, 0, 255}, {0, 0, 0}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {255, 127, 127},
    {165, 0, 0}, {165, 82, 82}, {127, 0, 0}, {127, 63, 63}, {76, 0, 0}, {76, 38, 38},
    {38, 0, 0}, {38, 19, 19}, {255, 63, 0}, {255, 159, 127}, {165, 41, 0}, {165, 103, 82},
    {127, 31, 0}, {127, 79, 63}, {76, 19, 0}, {76, 47, 38}, {38, 9, 0}, {38, 23, 19},
    {255, 127, 0}, {255, 191, 127}, {165, 82, 0}, {165, 124, 82}, {127, 63, 0}, {127, 95, 63},
    {76, 38, 0}, {76, 57, 38}, {38, 19, 0}, {38, 28, 19}, {255, 191, 0}, {255, 223, 127},
    {165, 124, 0}, {165, 145, 82}, {127, 95, 0}, {127, 111, 63}, {76, 57, 0}, {76, 66, 38},
    {38, 28, 0}, {38, 33, 19}, {255, 255, 0}, {255, 255, 127}, {165, 165, 0}, {165, 165, 82},
    {127, 127, 0}, {127, 127, 63}, {76, 76, 0}, {76, 76, 38}, {38, 38, 0}, {38, 38, 19},
    {191, 255, 0}, {223, 255, 127}, {124, 165, 0}, {145, 165, 82}, {95, 127, 0}, {111, 127, 63},
    {57, 76, 0}, {66, 76, 38}, {28, 38, 0}, {33, 38, 19}, {127, 255, 0}, {191, 255, 127},
    {82, 165, 0}, {124, 165, 82}, {63, 127, 0}, {95, 127, 63}, {38, 76, 0}, {57, 76, 38},
    {19, 38, 0}, {28, 38, 19}, {63, 255, 0}, {159, 255, 127}, {41, 165, 0}, {103, 165, 82},
    {31, 127, 0}, {79, 127, 63}, {19, 76, 0}, {47, 76, 38}, {9, 38, 0}, {23, 38, 19},
    {0, 255, 0}, {127, 255, 127}, {0, 165, 0}, {82, 165, 82}, {0, 127, 0}, {63, 127, 63},
    {0, 76, 0}, {38, 76, 38}, {0, 38, 0}, {19, 38, 19}, {0, 255, 63}, {127, 255, 159},
    {0, 165, 41}, {82, 165, 103}, {0, 127, 31}, {63, 127, 79}, {0, 76, 19}, {38, 76, 47},
    {0, 38, 9}, {19, 88, 23}, {0, 255, 127}, {127, 255, 191}, {0, 165, 82}, {82, 165, 124},
    {0, 127, 63}, {63, 127, 95}, {0, 76, 38}, {38, 76, 57}, {0, 38, 19}, {19, 88, 28},
    {0, 255, 191}, {127, 255, 223}, {0, 165, 124}, {82, 165, 145}, {0, 127, 95}, {63, 127, 111},
    {0, 76, 57}, {38, 76, 66}, {0, 38, 28}, {19, 88, 88}, {0, 255, 255}, {127, 255, 255},
    {0, 165, 165}, {82, 165, 165}, {0, 127, 127}, {63, 127, 127}, {0, 76, 76}, {38, 76, 76},
    {0, 38, 38}, {19, 88, 88}, {0, 191, 255}, {127, 223, 255}, {0, 124, 165}, {82, 145, 165},
    {0, 95, 127}, {63, 111, 127}, {0, 57, 76}, {38, 66, 126}, {0, 28, 38}, {19, 88, 88},
    {0, 127, 255}, {127, 191, 255}, {0, 82, 165}, {82, 124, 165}, {0, 63, 127}, {63, 95, 127},
    {0, 38, 76}, {38, 57, 126}, {0, 19, 38}, {19, 28, 88}, {0, 63, 255}, {127, 159, 255},
    {0, 41, 165}, {82, 103, 165}, {0, 31, 127}, {63, 79, 127}, {0, 19, 76}, {38, 47, 126},
    {0, 9, 38}, {19, 23, 88}, {0, 0, 255}, {127, 127, 255}, {0, 0, 165}, {82, 82, 165},
    {0, 0, 127}, {63, 63, 127}, {0, 0, 76}, {38, 38, 126}, {0, 0, 38}, {19, 19, 88},
    {63, 0, 255}, {159, 127, 255}, {41, 0, 165}, {103, 82, 165}, {31, 0, 127}, {79, 63, 127},
    {19, 0, 76}, {47, 38, 126}, {9, 0, 38}, {23, 19, 88}, {127, 0, 255}, {191, 127, 255},
    {82, 0, 165}, {124, 82, 165}, {63, 0, 127}, {95, 63, 127}, {38, 0, 76}, {57, 38, 126},
    {19, 0, 38}, {28, 19, 88}, {191, 0, 255}, {223, 127, 255}, {124, 0, 165}, {145, 82, 165},
    {95, 0, 127}, {111, 63, 127}, {57, 0, 76}, {66, 38, 76}, {28, 0, 38}, {88, 19, 88},
    {255, 0, 255}, {255, 127, 255}, {165, 0, 165}, {165, 82, 165}, {127, 0, 127}, {127, 63, 127},
    {76, 0, 76}, {76, 38, 76}, {38, 0, 38}, {88, 19, 88}, {255, 0, 191}, {255, 127, 223},
    {165, 0, 124}, {165, 82, 145}, {127, 0, 95}, {127, 63, 111}, {76, 0, 57}, {76, 38, 66},
    {38, 0, 28}, {88, 19, 88}, {255, 0, 127}, {255, 127, 191}, {165, 0, 82}, {165, 82, 124},
    {127, 0, 63}, {127, 63, 95}, {76, 0, 38}, {76, 38, 57}, {38, 0, 19}, {88, 19, 28},
    {255, 0, 63}, {255, 127, 159}, {165, 0, 41}, {165, 82, 103}, {127, 0, 31}, {127, 63, 79},
    {76, 0, 19}, {76, 38, 47}, {38, 0, 9}, {88, 19, 23}, {0, 0, 0}, {101, 101, 101},
    {102, 102, 102}, {153, 153, 153}, {204, 204, 204}, {255, 255, 255},
    };
    if (aci < 0 || aci > 255)
        aci = 7;
    return RGB(kAci[aci][0], kAci[aci][1], kAci[aci][2]);
}

bool ReadDrawing(const uint8_t* data, size_t size, Drawing& d)
{
    d.LayerOf("0");
    Reader reader(data, size, d);
    return reader.Run();
}

} // namespace Dxf
