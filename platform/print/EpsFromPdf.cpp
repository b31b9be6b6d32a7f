#include "platform/print/EpsFromPdf.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

// poppler's own headers: found after every other include folder (CMake),
// so none of their plain names can stand in for one of ours.
#include <GfxState.h>
#include <GlobalParams.h>
#include <Page.h>
#include <PDFDoc.h>
#include <PSOutputDev.h>
#include <Stream.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

// Where the converter writes: a device, or bytes kept in memory.
struct Output {
    QIODevice* device = nullptr;
    QByteArray* bytes = nullptr;
    bool failed = false;
};

void WriteOutput(void* stream, const char* data, size_t length)
{
    auto* out = static_cast<Output*>(stream);
    if (out->bytes)
        out->bytes->append(data, qsizetype(length));
    else if (!out->failed && out->device->write(data, qint64(length)) != qint64(length))
        out->failed = true;
}

// The number after a name such as "/ca"; -1 when there is none.
double NumberAfter(const QByteArray& pdf, qsizetype at)
{
    while (at < pdf.size() && std::isspace(static_cast<unsigned char>(pdf[at])))
        ++at;
    QByteArray digits;
    while (at < pdf.size() && (std::isdigit(static_cast<unsigned char>(pdf[at])) || pdf[at] == '.' || pdf[at] == '-'))
        digits += pdf[at++];
    bool ok = false;
    double value = digits.toDouble(&ok);
    return ok ? value : -1;
}

// A name followed by a delimiter, not the start of a longer name.
qsizetype FindName(const QByteArray& pdf, QByteArrayView name, qsizetype from)
{
    for (qsizetype at = pdf.indexOf(name, from); at >= 0; at = pdf.indexOf(name, at + 1)) {
        qsizetype end = at + name.size();
        if (end >= pdf.size() || !std::isalnum(static_cast<unsigned char>(pdf[end])))
            return at;
    }
    return -1;
}

// The file without the data of its streams: compressed or image data could
// hold any name by chance.
QByteArray Dictionaries(const QByteArray& pdf)
{
    QByteArray kept;
    qsizetype from = 0;
    for (qsizetype at = pdf.indexOf("stream", from); at >= 0; at = pdf.indexOf("stream", from)) {
        qsizetype before = at;
        while (before > 0 && std::isspace(static_cast<unsigned char>(pdf[before - 1])))
            --before;
        qsizetype data = at + 6;
        if (data < pdf.size() && pdf[data] == '\r')
            ++data;
        bool starts = before >= 2 && pdf[before - 1] == '>' && pdf[before - 2] == '>' && data < pdf.size() &&
                      pdf[data] == '\n';
        if (!starts) {
            kept += QByteArrayView(pdf).sliced(from, at + 6 - from);
            from = at + 6;
            continue;
        }
        kept += QByteArrayView(pdf).sliced(from, data - from);
        qsizetype end = pdf.indexOf("endstream", data);
        if (end < 0)
            return kept;
        from = end + 9;
    }
    kept += QByteArrayView(pdf).sliced(from);
    return kept;
}

} // namespace

bool PdfMayNeedRasterising(const QByteArray& file)
{
    const QByteArray pdf = Dictionaries(file);
    // Dictionaries packed into compressed object streams are out of sight.
    for (QByteArrayView hidden : {"/ObjStm", "/BM", "/Group", "/ImageMask", "/Transparency"}) {
        if (FindName(pdf, hidden, 0) >= 0)
            return true;
    }
    // Qt writes "/SMask /None" into its plain graphics state; any other
    // soft mask is transparency.
    for (qsizetype at = FindName(pdf, "/SMask", 0); at >= 0; at = FindName(pdf, "/SMask", at + 1)) {
        qsizetype next = at + 6;
        while (next < pdf.size() && std::isspace(static_cast<unsigned char>(pdf[next])))
            ++next;
        if (!QByteArrayView(pdf).sliced(next).startsWith("/None"))
            return true;
    }
    // Constant opacity below one.
    for (QByteArrayView name : {"/ca", "/CA"}) {
        for (qsizetype at = FindName(pdf, name, 0); at >= 0; at = FindName(pdf, name, at + 1)) {
            if (NumberAfter(pdf, at + name.size()) != 1.0)
                return true;
        }
    }
    return false;
}

namespace {

constexpr int kMaxPieces = 8;
// Below this much content per piece, a piece's own setup (the fonts) costs
// more than the threads save.
constexpr qsizetype kMinPieceBytes = 1 << 20;

// What each byte is to PDF's syntax, looked up: a page's content is tens
// of megabytes.
enum CharClass : unsigned char { kRegular, kWhite, kDelimiter };
constexpr std::array<CharClass, 256> kCharClasses = [] {
    std::array<CharClass, 256> classes{};
    for (unsigned char c : {' ', '\n', '\r', '\t', '\f', '\0'})
        classes[c] = kWhite;
    for (unsigned char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'})
        classes[c] = kDelimiter;
    return classes;
}();

CharClass ClassOf(char c)
{
    return kCharClasses[static_cast<unsigned char>(c)];
}

// The content's tokens in order, each as (start, end); false when a
// string or a comment runs past the end.
template <typename F>
bool ForEachToken(QByteArrayView c, F&& token)
{
    qsizetype at = 0;
    const qsizetype n = c.size();
    while (at < n) {
        const char ch = c[at];
        if (ClassOf(ch) == kWhite) {
            ++at;
            continue;
        }
        if (ch == '%') {
            while (at < n && c[at] != '\n' && c[at] != '\r')
                ++at;
            continue;
        }
        const qsizetype start = at;
        if (ch == '(') {
            int open = 0;
            for (; at < n; ++at) {
                if (c[at] == '\\')
                    ++at;
                else if (c[at] == '(')
                    ++open;
                else if (c[at] == ')' && --open == 0)
                    break;
            }
            if (at >= n)
                return false;
            ++at;
        } else if (ch == '<' && at + 1 < n && c[at + 1] != '<') {
            at = c.indexOf('>', at);
            if (at < 0)
                return false;
            ++at;
        } else if (ch == '<' || ch == '>') {
            at += (at + 1 < n && c[at + 1] == ch) ? 2 : 1;
        } else if (std::strchr("[]{})", ch)) {
            ++at;
        } else {
            ++at; // a name's slash or a regular character
            while (at < n && ClassOf(c[at]) == kRegular)
                ++at;
        }
        if (!token(start, at))
            return false;
    }
    return true;
}

// A page's content as Qt's PDF writer makes it: a few settings, then
// groups q ... Q one after another, each starting from the state the
// settings left. `first` is where the groups start, `ends` where each
// group at the outermost level ends. False for anything else: a
// group left open, an operator between groups, an inline image.
bool TopLevelGroups(QByteArrayView c, qsizetype& first, std::vector<qsizetype>& ends)
{
    first = -1;
    int depth = 0;
    const bool read = ForEachToken(c, [&](qsizetype start, qsizetype end) {
        const QByteArrayView token = c.sliced(start, end - start);
        if (token == "q") {
            if (depth == 0 && first < 0)
                first = start;
            ++depth;
        } else if (token == "Q") {
            if (--depth < 0)
                return false;
            if (depth == 0)
                ends.push_back(end);
        } else if (token == "BI" || (depth == 0 && first >= 0)) {
            return false;
        }
        return true;
    });
    return read && depth == 0 && first >= 0 && !ends.empty();
}

bool IsOperator(QByteArrayView token)
{
    const char c = token.front();
    return !std::strchr("/[]()<>{}+-.0123456789", c) && token != "true" && token != "false" && token != "null";
}

// What a state setting leaves in force; empty when not known.
struct Settings {
    QByteArray state, fillSpace, strokeSpace, fill, stroke, width, cap, join, limit, dash;
};

// Qt's PDF writer sets the state again before each fill and stroke: the
// same state dictionary, the colour space, the pen's width, caps, joins
// and dash. Settings already in force are left out, so the converter
// neither reads nor writes them again. `plain` names the state
// dictionaries that only set what no operator changes. The content as it
// was when it holds what this does not follow (an inline image, a group
// closed that was not opened).
QByteArray WithoutRepeatedSettings(const QByteArray& content, const std::vector<QByteArray>& plain)
{
    struct Operation {
        qsizetype from, operands, end; // the operation's text, from the end of the one before
        QByteArrayView name;
    };
    std::vector<Operation> operations;
    qsizetype after = 0, operands = -1;
    const bool read = ForEachToken(content, [&](qsizetype start, qsizetype end) {
        const QByteArrayView token = QByteArrayView(content).sliced(start, end - start);
        if (!IsOperator(token)) {
            if (operands < 0)
                operands = start;
            return true;
        }
        operations.push_back(Operation{after, operands < 0 ? start : operands, end, token});
        after = end;
        operands = -1;
        return token != "BI";
    });
    if (!read)
        return content;

    auto operandsOf = [&](const Operation& o) {
        return o.operands < o.end - o.name.size()
                   ? QByteArrayView(content).sliced(o.operands, o.end - o.name.size() - o.operands).trimmed().toByteArray().simplified()
                   : QByteArray();
    };
    QByteArray kept;
    kept.reserve(content.size());
    std::vector<Settings> saved;
    Settings now;
    for (size_t i = 0; i < operations.size(); ++i) {
        const Operation& o = operations[i];
        const QByteArrayView name = o.name;
        const QByteArrayView next = i + 1 < operations.size() ? operations[i + 1].name : QByteArrayView();
        bool drop = false;
        // A setting dropped when the same is in force; else it is what is.
        auto setting = [&](QByteArray& in) {
            QByteArray value = operandsOf(o);
            drop = !in.isEmpty() && value == in;
            in = std::move(value);
        };
        if (name == "q") {
            saved.push_back(now);
        } else if (name == "Q") {
            if (saved.empty())
                return content;
            now = std::move(saved.back());
            saved.pop_back();
        } else if (name == "gs") {
            const QByteArray state = operandsOf(o);
            if (std::find(plain.begin(), plain.end(), state) == plain.end()) {
                // Any other may set the pen.
                for (QByteArray* unknown : {&now.state, &now.width, &now.cap, &now.join, &now.limit, &now.dash})
                    unknown->clear();
            } else {
                setting(now.state);
            }
        } else if (name == "cs" || name == "CS") {
            // A colour space starts at its first colour, which the colour
            // set right after it replaces: then the same space need not be
            // set again.
            const bool fill = name == "cs";
            QByteArray& space = fill ? now.fillSpace : now.strokeSpace;
            const QByteArray value = operandsOf(o);
            const bool colourNext = fill ? (next == "scn" || next == "sc") : (next == "SCN" || next == "SC");
            drop = colourNext && !space.isEmpty() && value == space;
            if (!drop) {
                space = value;
                (fill ? now.fill : now.stroke).clear();
            }
        } else if (name == "scn" || name == "sc") {
            setting(now.fill);
        } else if (name == "SCN" || name == "SC") {
            setting(now.stroke);
        } else if (name == "rg" || name == "g" || name == "k") {
            now.fillSpace.clear();
            now.fill.clear();
        } else if (name == "RG" || name == "G" || name == "K") {
            now.strokeSpace.clear();
            now.stroke.clear();
        } else if (name == "w") {
            setting(now.width);
        } else if (name == "J") {
            setting(now.cap);
        } else if (name == "j") {
            setting(now.join);
        } else if (name == "M") {
            setting(now.limit);
        } else if (name == "d") {
            setting(now.dash);
        }
        if (!drop)
            kept += QByteArrayView(content).sliced(o.from, o.end - o.from);
    }
    kept += QByteArrayView(content).sliced(after);
    return kept;
}

// The state dictionaries of the page that set only what no operator of
// the content changes (Qt's writer names its one plain state so), by name.
std::vector<QByteArray> PlainStates(Page* page)
{
    std::vector<QByteArray> plain;
    Dict* resources = page->getResourceDict();
    const Object states = resources ? resources->lookup("ExtGState") : Object(objNull);
    if (!states.isDict())
        return plain;
    static const std::vector<std::string> harmless{"Type", "SA", "SM", "ca", "CA", "AIS", "SMask", "BM", "OP", "op", "OPM"};
    for (int i = 0; i < states.dictGetLength(); ++i) {
        const Object state = states.dictGetVal(i);
        bool only = state.isDict();
        for (int k = 0; only && k < state.dictGetLength(); ++k)
            only = std::find(harmless.begin(), harmless.end(), state.dictGetKey(k)) != harmless.end();
        if (only)
            plain.push_back(QByteArray("/") + states.dictGetKey(i));
    }
    return plain;
}

// Deflated bytes inflated; empty when they are not whole.
QByteArray Inflated(QByteArrayView deflated)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    QByteArray data(std::max<qsizetype>(deflated.size() * 6, 4096), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    z.avail_in = uInt(deflated.size());
    int result = Z_OK;
    while (result == Z_OK) {
        if (z.total_out == uLong(data.size()))
            data.resize(data.size() * 2);
        z.next_out = reinterpret_cast<Bytef*>(data.data()) + z.total_out;
        z.avail_out = uInt(data.size() - qsizetype(z.total_out));
        result = inflate(&z, Z_NO_FLUSH);
    }
    data.resize(qsizetype(z.total_out));
    inflateEnd(&z);
    return result == Z_STREAM_END ? data : QByteArray();
}

// The page's content decoded; empty when it is not one stream. Qt deflates
// it, which zlib undoes several times faster than poppler's own decoder.
QByteArray PageContent(Page* page, const QByteArray& pdf)
{
    Object contents = page->getContents();
    if (!contents.isStream())
        return {};
    Stream* stream = contents.getStream();
    const Object filter = contents.streamGetDict()->lookup("Filter");
    const Object parameters = contents.streamGetDict()->lookup("DecodeParms");
    BaseStream* base = stream->getBaseStream();
    if (filter.isName("FlateDecode") && parameters.isNull() && base && base->getStart() >= 0 &&
        base->getStart() + base->getLength() <= pdf.size()) {
        QByteArray data = Inflated(QByteArrayView(pdf).sliced(base->getStart(), base->getLength()));
        if (!data.isEmpty())
            return data;
    }
    stream->reset();
    QByteArray data;
    char chunk[65536];
    for (int got; (got = stream->doGetChars(sizeof chunk, reinterpret_cast<unsigned char*>(chunk))) > 0;)
        data.append(chunk, got);
    stream->close();
    return data;
}

// Where the file's last cross-reference section starts; -1 when the file
// does not say.
qsizetype StartXRef(const QByteArray& pdf)
{
    const qsizetype at = pdf.lastIndexOf("startxref");
    if (at < 0)
        return -1;
    return qsizetype(NumberAfter(pdf, at + 9));
}

// The PDF with the page's content replaced by `content`, as an update
// appended to the file: everything else (fonts, pictures) stays where it
// was, so every piece's setup comes out alike.
QByteArray WithContent(const QByteArray& pdf, qsizetype previous, Ref contents, const QByteArray& trailer,
                       QByteArrayView content)
{
    QByteArray piece;
    piece.reserve(pdf.size() + content.size() + 512);
    piece += pdf;
    piece += '\n';
    const qsizetype object = piece.size();
    piece += QByteArray::number(contents.num) + ' ' + QByteArray::number(contents.gen) + " obj\n<< /Length " +
             QByteArray::number(content.size()) + " >>\nstream\n";
    piece += content;
    piece += "\nendstream\nendobj\n";
    const qsizetype xref = piece.size();
    piece += "xref\n" + QByteArray::number(contents.num) + " 1\n";
    piece += QByteArray::number(object).rightJustified(10, '0') + ' ' +
             QByteArray::number(contents.gen).rightJustified(5, '0') + " n \n";
    piece += "trailer\n<< " + trailer + " /Prev " + QByteArray::number(previous) + " >>\nstartxref\n" +
             QByteArray::number(xref) + "\n%%EOF\n";
    return piece;
}

struct Conversion {
    QByteArray title;
    PSForceRasterize rasterise;
};

// The whole EPS file of the PDF's page into out.
bool Convert(PDFDoc& document, const Conversion& how, Output& out)
{
    const int width = int(std::lround(document.getPageCropWidth(1)));
    const int height = int(std::lround(document.getPageCropHeight(1)));
    // The device writes the file's trailer when it goes.
    PSOutputDev device(WriteOutput, &out, how.title.isEmpty() ? nullptr : const_cast<char*>(how.title.data()),
                       &document, {1}, psModeEPS, width, height, false, false, 0, 0, width, height, how.rasterise);
    if (!device.isOk())
        return false;
    document.displayPage(&device, 1, 72, 72, 0, false, true, false);
    return true;
}

// The page converted in pieces on several threads: each piece is the
// whole file with a run of the page's groups, and the bodies of the pieces
// follow each other between the first piece's setup and its trailer. Each
// body starts from the page's own settings, which the groups of the whole
// page start from too. Nothing is written when the page cannot be cut so.
enum class Pieces { NotCut, Written, WriteFailed };

Pieces ConvertInPieces(PDFDoc& document, const QByteArray& pdf, const Conversion& how, int pieces, QIODevice* out)
{
    Page* page = document.getPage(1);
    XRef* xref = document.getXRef();
    const Ref* pageRef = document.getCatalog()->getPageRef(1);
    if (!page || !xref || !pageRef || xref->isEncrypted())
        return Pieces::NotCut;
    const Object pageObject = xref->fetch(*pageRef);
    if (!pageObject.isDict())
        return Pieces::NotCut;
    const Object contentsRef = pageObject.dictLookupNF("Contents").copy();
    const Object size = xref->getTrailerDict()->dictLookup("Size");
    const qsizetype previous = StartXRef(pdf);
    if (!contentsRef.isRef() || !size.isInt() || previous <= 0)
        return Pieces::NotCut;
    // The new trailer names the old one's document and its information
    // (the creator that the EPS header repeats).
    auto reference = [](const Ref& r) { return QByteArray::number(r.num) + ' ' + QByteArray::number(r.gen) + " R"; };
    QByteArray trailerEntries = "/Size " + QByteArray::number(size.getInt()) + " /Root " + reference(xref->getRoot());
    const Object info = xref->getTrailerDict()->dictLookupNF("Info").copy();
    if (info.isRef())
        trailerEntries += " /Info " + reference(info.getRef());
    const QByteArray content = PageContent(page, pdf);
    const int count =
        pieces > 0 ? pieces : std::min({kMaxPieces, int(std::thread::hardware_concurrency()), int(content.size() / kMinPieceBytes)});
    qsizetype first = -1;
    std::vector<qsizetype> ends;
    if (count < 2 || !TopLevelGroups(content, first, ends))
        return Pieces::NotCut;

    // Cuts between groups, about as much content in each piece.
    std::vector<qsizetype> cuts{first};
    const qsizetype length = ends.back() - first;
    for (int i = 1; i < count; ++i) {
        const qsizetype target = first + length * i / count;
        auto it = std::lower_bound(ends.begin(), ends.end(), target);
        if (it != ends.end() && *it > cuts.back() && *it < ends.back())
            cuts.push_back(*it);
    }
    cuts.push_back(ends.back());
    if (cuts.size() < 3)
        return Pieces::NotCut;

    const QByteArrayView settings = QByteArrayView(content).first(first);
    const std::vector<QByteArray> plain = PlainStates(page);
    const size_t n = cuts.size() - 1;
    // poppler makes its colour profiles on the first state it makes; made
    // here, the threads find them made.
    {
        const PDFRectangle box(0, 0, 1, 1);
        GfxState warm(72, 72, &box, 0, true);
    }
    std::vector<QByteArray> converted(n);
    std::vector<char> fine(n, 0);
    std::vector<std::thread> threads;
    auto convert = [&](size_t i) {
        QByteArray own = settings.toByteArray();
        own += '\n';
        own += QByteArrayView(content).sliced(cuts[i], cuts[i + 1] - cuts[i]);
        own = WithoutRepeatedSettings(own, plain);
        const QByteArray file = WithContent(pdf, previous, contentsRef.getRef(), trailerEntries, own);
        Output output{nullptr, &converted[i]};
        auto* stream = new MemStream(file.constData(), 0, file.size(), Object(objNull));
        PDFDoc piece(stream);
        fine[i] = piece.isOk() && piece.getNumPages() == 1 && Convert(piece, how, output);
    };
    for (size_t i = 0; i < n; ++i) {
        try {
            threads.emplace_back(convert, i);
        } catch (const std::system_error&) {
            // No thread to be had: this piece is converted here.
            convert(i);
        }
    }
    for (std::thread& t : threads)
        t.join();
    if (std::find(fine.begin(), fine.end(), 0) != fine.end())
        return Pieces::NotCut;

    // Every piece has the same setup and the same trailer; else the pieces
    // do not fit together.
    static constexpr QByteArrayView kBodyStarts = "\n%%EndPageSetup\n", kBodyEnds = "\nshowpage\n%%PageTrailer\n";
    const QByteArray& head = converted[0];
    const qsizetype setup = head.indexOf(kBodyStarts);
    const qsizetype trailer = head.lastIndexOf(kBodyEnds);
    if (setup < 0 || trailer < setup)
        return Pieces::NotCut;
    const QByteArrayView setupBytes = QByteArrayView(head).first(setup + kBodyStarts.size());
    const QByteArrayView trailerBytes = QByteArrayView(head).sliced(trailer + 1);
    std::vector<QByteArrayView> bodies;
    for (const QByteArray& bytes : converted) {
        if (!bytes.startsWith(setupBytes) || !bytes.endsWith(trailerBytes) ||
            bytes.size() < setupBytes.size() + trailerBytes.size())
            return Pieces::NotCut;
        bodies.push_back(QByteArrayView(bytes).sliced(setupBytes.size(),
                                                      bytes.size() - setupBytes.size() - trailerBytes.size()));
    }
    bool written = out->write(setupBytes.data(), setupBytes.size()) == setupBytes.size();
    for (QByteArrayView body : bodies)
        written = written && out->write(body.data(), body.size()) == body.size();
    written = written && out->write(trailerBytes.data(), trailerBytes.size()) == trailerBytes.size();
    return written ? Pieces::Written : Pieces::WriteFailed;
}

} // namespace

bool WriteEpsFromPdf(const QByteArray& pdf, QIODevice* out, const QString& title, int pieces)
{
    if (pdf.isEmpty() || !out)
        return false;
    // poppler-qt6 makes and drops the same global while it has documents
    // open; ours is made whenever none is there.
    if (!globalParams)
        globalParams = std::make_unique<GlobalParams>();
    // The stream reads the array in place; the array outlives the document.
    auto* stream = new MemStream(pdf.constData(), 0, pdf.size(), Object(objNull));
    PDFDoc document(stream);
    if (!document.isOk() || document.getNumPages() != 1)
        return false;
    // Without transparency the look through the page finds nothing to
    // rasterise and only costs a second reading of the whole page.
    const Conversion how{title.toLocal8Bit(), PdfMayNeedRasterising(pdf) ? psRasterizeWhenNeeded : psNeverRasterize};
    // A page that may be rasterised is looked through whole.
    if (how.rasterise == psNeverRasterize && pieces != 1) {
        const Pieces cut = ConvertInPieces(document, pdf, how, pieces, out);
        if (cut != Pieces::NotCut)
            return cut == Pieces::Written;
    }
    Output output{out, nullptr};
    return Convert(document, how, output) && !output.failed;
}
