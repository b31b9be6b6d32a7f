/*
 * Runs kzbtool as a separate process and checks its generate, dump and render commands by their
 * exit codes, their output and the files they leave. The generator is also called inside the test,
 * so that the object count and pictures of the document it builds can be compared with what dump
 * reports as JSON. For byte comparisons the raw stream is taken out of the written files, and two
 * recursive walks search the dumped object tree. The tests share no documents: each generates what
 * it needs under names of its own in the temporary root.
 */
#include "KzbDump.h"
#include "KzbGenerate.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "platform/io/CompoundFile.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QImage>
#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// BRINKELT_ROOT must be set before this is called, since a std::string cannot be built from a null
// pointer. An empty name gives the root with a trailing slash, to which a folder name can be
// appended.
std::string TempPath(const char* name)
{
    return std::string(std::getenv("BRINKELT_ROOT")) + "/" + name;
}

struct ToolRun {
    // Stays -1 if the program did not start or did not finish in time, which keeps that apart from
    // the codes 0, 1 and 2 the tests expect.
    int code = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun Kzbtool(const QStringList& args)
{
    QProcess p;
    p.start(KZBTOOL_PATH, args);
    ToolRun r;
    // Waits up to two minutes. Qt goes on collecting both output channels meanwhile, so a long
    // dump does not stall on a full pipe.
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Takes just the Contents stream, so differences in the compound file around it do not count in a
// comparison. A file that cannot be opened gives an empty vector.
std::vector<BYTE> Contents(const std::string& path)
{
    std::unique_ptr<CRootStorage> root;
    if (StgOpenStorage(path.c_str(), STGM_READ, root) != S_OK)
        return {};
    std::unique_ptr<CFile> s = root->OpenStream("Contents");
    std::vector<BYTE> b(size_t(s->GetLength()));
    s->Read(b.data(), UINT(b.size()));
    return b;
}

// Walks the tree below o, adding to the totals the caller has set to start values. Called with the
// tree root and depth 0, it passes over the root's children, the pages, without counting them. An
// object directly on a page is at depth 1 and one held by such an object at depth 2.
void Collect(const QJsonObject& o, int depth, int* objects, std::set<QString>* kinds, std::set<QString>* fills,
             int* deepest)
{
    const QJsonArray children = o["children"].toArray();
    for (const QJsonValue& v : children) {
        const QJsonObject child = v.toObject();
        if (depth >= 1) {
            ++*objects;
            kinds->insert(child["kind"].toString());
            if (child.contains("fill"))
                fills->insert(child["fill"].toObject()["kind"].toString());
            *deepest = std::max(*deepest, depth);
        }
        Collect(child, depth + 1, objects, kinds, fills, deepest);
    }
}

} // namespace

TEST(kzbtool, GenerateIsReproducibleAndDumpListsEveryObject)
{
    const std::string a = TempPath("a.kzb"), b = TempPath("b.kzb"), c = TempPath("c.kzb");
    // The list ends with -o so that each run can append its own path as the value.
    const QStringList args = {"generate", "--objects", "60", "--pages", "3", "--seed", "42", "-o"};
    ASSERT_EQ(Kzbtool(args + QStringList{QString::fromStdString(a)}).code, 0);
    ASSERT_EQ(Kzbtool(args + QStringList{QString::fromStdString(b)}).code, 0);
    EXPECT_EQ(Contents(a), Contents(b));
    QStringList other = args;
    // Index 6 is the value after --seed, counting "generate" as 0. Adding or moving an option
    // before it would change something other than the seed.
    other[6] = "43";
    ASSERT_EQ(Kzbtool(other + QStringList{QString::fromStdString(c)}).code, 0);
    EXPECT_NE(Contents(a), Contents(c));

    // What the generator made in memory with the same options.
    kvoDocument made;
    made.Initialize();
    // The options are objects, pages and seed, the same as for file a. The count returned here,
    // not the 60 asked for, is what the dump must match.
    const int count = kzb::Generate(made, {60, 3, 42});

    const ToolRun dump = Kzbtool({"dump", QString::fromStdString(a)});
    ASSERT_EQ(dump.code, 0) << dump.err.toStdString();
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(dump.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(json["header"].toObject()["signature"].toString(), "vrel");
    EXPECT_EQ(json["header"].toObject()["version"].toInt(), 91530);
    EXPECT_EQ(json["header"].toObject()["pageCount"].toInt(), 3);
    EXPECT_EQ(json["objectCount"].toInt(), count);
    const QJsonObject tree = json["tree"].toObject();
    EXPECT_EQ(tree["kind"].toString(), "0x243");
    EXPECT_EQ(tree["children"].toArray().size(), 3);

    int objects = 0, deepest = 0;
    std::set<QString> kinds, fills;
    Collect(tree, 0, &objects, &kinds, &fills, &deepest);
    EXPECT_EQ(objects, count);
    // The number is formatted as lower-case hex without padding, as the dump writes it, so 0xA3 is
    // looked up as "0xa3".
    for (DWORD kind : kzb::GeneratedKinds())
        EXPECT_TRUE(kinds.count(QStringLiteral("0x%1").arg(kind, 0, 16))) << kind;
    // Brush, gradient, picture, text, pattern and banner painters.
    for (uint32_t bit : {0x20000u, 0x40000u, 0x80000u, 0x100000u, 0x400000u, 0x800000u}) {
        bool seen = false;
        // Skips the "0x" and tests one bit of the fill's kind, since a kind may carry other bits
        // as well. An empty string converts to 0 and matches no bit.
        for (const QString& fill : fills)
            seen = seen || (fill.mid(2).toUInt(nullptr, 16) & bit);
        EXPECT_TRUE(seen) << std::hex << bit;
    }
    EXPECT_GE(deepest, 2) << "groups inside groups";

    // Every picture came back, some shown by two objects.
    const QJsonArray pictures = json["pictures"].toArray();
    EXPECT_EQ(pictures.size(), made.GetImagePool()->GetCount());
    int shared = 0;
    for (const QJsonValue& v : pictures) {
        EXPECT_EQ(v.toObject()["width"].toInt(), 64);
        // The comparison adds 1 for each picture with exactly two references.
        shared += v.toObject()["refCount"].toInt() == 2;
    }
    EXPECT_GT(shared, 0);
}

TEST(kzbtool, BadArgumentsAndUnreadableFilesFail)
{
    // Wrong usage ends with code 2: no command, a count that is not a number, no output file, an
    // unknown command, and zero pages. A well-formed command whose file cannot be read ends with 1
    // and a message on the error channel instead.
    for (const QStringList& args : {QStringList{}, QStringList{"generate", "--objects", "x", "-o", "f"},
                                    QStringList{"generate", "--objects", "5"}, QStringList{"frobnicate"},
                                    QStringList{"generate", "--pages", "0", "-o", "f"}})
        EXPECT_EQ(Kzbtool(args).code, 2) << args.join(' ').toStdString();
    const ToolRun missing = Kzbtool({"dump", QString::fromStdString(TempPath("missing.kzb"))});
    EXPECT_EQ(missing.code, 1);
    EXPECT_FALSE(missing.err.isEmpty());
}

namespace {

// Gathers o itself and everything below it whose kind matches, parents before their children. The
// match is on the text, so the kind must be given in the lower-case hex of the dump.
void CollectKind(const QJsonObject& o, const QString& kind, std::vector<QJsonObject>* out)
{
    if (o["kind"].toString() == kind)
        out->push_back(o);
    for (const QJsonValue& v : o["children"].toArray())
        CollectKind(v.toObject(), kind, out);
}

} // namespace

TEST(kzbtool, LeadersAndBalloonsAreGeneratedDumpedAndKeptByteForByte)
{
    const std::string path = TempPath("leaders.kzb");
    ASSERT_EQ(Kzbtool({"generate", "--objects", "80", "--seed", "7", "-o", QString::fromStdString(path)}).code, 0);
    const ToolRun dump = Kzbtool({"dump", QString::fromStdString(path)});
    ASSERT_EQ(dump.code, 0) << dump.err.toStdString();
    const QJsonObject tree = QJsonDocument::fromJson(dump.out).object()["tree"].toObject();

    std::vector<QJsonObject> leaders, balloons;
    CollectKind(tree, "0x40043", &leaders);
    CollectKind(tree, "0x80005", &balloons);
    ASSERT_FALSE(leaders.empty());
    ASSERT_FALSE(balloons.empty());
    for (const QJsonObject& leader : leaders) {
        const QJsonArray parts = leader["children"].toArray();
        // Asserted rather than expected, because the two parts are then read by position: the 0x5
        // object first, the 0x403 object second.
        ASSERT_EQ(parts.size(), 2);
        EXPECT_EQ(parts[0].toObject()["kind"].toString(), "0x5");
        EXPECT_EQ(parts[1].toObject()["kind"].toString(), "0x403");
        EXPECT_FALSE(parts[1].toObject().contains("fill"));
    }
    std::set<QString> bodies;
    for (const QJsonObject& balloon : balloons) {
        bodies.insert(balloon["body"].toObject()["kind"].toString());
        EXPECT_EQ(balloon["text"].toObject()["kind"].toString(), "0x403");
        const QJsonArray tail = balloon["tail"].toArray();
        ASSERT_EQ(tail.size(), 3);
        // The tip lies between its two base points in the outline: with the tip at index 5 they
        // are at 4 and 6. The same point is also listed first in the tail, so both copies must
        // agree.
        const int tip = balloon["tipIndex"].toInt();
        EXPECT_EQ(balloon["base1Index"].toInt(), tip - 1);
        EXPECT_EQ(balloon["base2Index"].toInt(), tip + 1);
        const QJsonArray points = balloon["points"].toArray();
        // The outline must reach past the second base point, which also makes it sure that
        // points[tip] exists.
        ASSERT_GT(points.size(), tip + 1);
        EXPECT_EQ(points[tip].toArray(), tail[0].toArray());
    }
    // The set must match exactly, so this seed and object count have to produce all three bodies
    // and no other.
    EXPECT_EQ(bodies, (std::set<QString>{"0x3", "0x10803", "0x11003"}));

    // Read and written again, the stream is the same, and the independent
    // readers list it.
    {
        // The block destroys the document before the two files are opened again for comparison.
        kvoDocument doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
        ASSERT_TRUE(doc.OnSaveDocument(TempPath("leaders2.kzb").c_str()));
    }
    EXPECT_EQ(Contents(TempPath("leaders2.kzb")), Contents(path));
    QProcess python;
    // Needs the olefile module for this Python; without it the output is empty and the comparison
    // below fails. The expected list has a single entry, one stream at the top level.
    python.start("/usr/bin/python3", {"-c", "import olefile,sys\nprint(olefile.OleFileIO(sys.argv[1]).listdir())\n",
                                      QString::fromStdString(path)});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(), "[['Contents']]");
    QProcess gsf;
    gsf.start("gsf", {"list", QString::fromStdString(path)});
    // Also fails if gsf is not installed, since a process that never started cannot be waited for.
    ASSERT_TRUE(gsf.waitForFinished(60000));
    EXPECT_EQ(gsf.exitCode(), 0);
    EXPECT_TRUE(gsf.readAllStandardOutput().contains("Contents"));
}

TEST(kzbtool, OleAndSymbolObjectsAreGeneratedAndDumpedWithTheirFields)
{
    const std::vector<DWORD> kinds = kzb::GeneratedKinds();
    // These kinds must be announced by the generator here and also turn up in the generated file
    // below, for this seed and number of objects.
    for (DWORD kind : {0xA3u, 0x200003u})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << std::hex << kind;
    const std::string path = TempPath("ole_symbols.kzb");
    ASSERT_EQ(Kzbtool({"generate", "--objects", "40", "--seed", "3", "-o", QString::fromStdString(path)}).code, 0);
    const ToolRun dump = Kzbtool({"dump", QString::fromStdString(path)});
    ASSERT_EQ(dump.code, 0) << dump.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(dump.out).object();
    EXPECT_EQ(json["oleItems"].toInt(), 0);
    std::vector<QJsonObject> oles, symbols;
    CollectKind(json["tree"].toObject(), "0xa3", &oles);
    CollectKind(json["tree"].toObject(), "0x200003", &symbols);
    ASSERT_FALSE(oles.empty());
    ASSERT_FALSE(symbols.empty());
    for (const QJsonObject& ole : oles) {
        EXPECT_EQ(ole["itemIndex"].toInt(), 0);
        EXPECT_EQ(ole["reserved"].toArray(), (QJsonArray{0, 0}));
        EXPECT_FALSE(ole["hasItem"].toBool()) << "no items in a generated document";
    }
    for (const QJsonObject& symbol : symbols) {
        // A missing fill or symbol becomes an empty object whose numbers read as 0, so the checks
        // below fail on it without a separate test.
        const QJsonObject design = symbol["fill"].toObject()["symbol"].toObject();
        EXPECT_GE(design["points"].toInt(), 3);
        EXPECT_EQ(design["polygons"].toInt(), 1);
        EXPECT_EQ(design["width"].toInt(), 100);
    }
}

TEST(kzbtool, DocumentsInJapaneseNamedFoldersAreWrittenAndRendered)
{
    const QString folder = QString::fromStdString(TempPath("")) + QString::fromUtf8("見本の書類");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString doc = folder + QString::fromUtf8("/見本.kzb"), png = folder + QString::fromUtf8("/見本.png");
    const ToolRun made = Kzbtool({"generate", "--objects", "5", "--pages", "1", "--seed", "3", "-o", doc});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    const ToolRun shown = Kzbtool({"render", doc, "-o", png, "--dpi", "30"});
    ASSERT_EQ(shown.code, 0) << shown.err.toStdString();
    // The image is null if the file is missing or cannot be decoded, so this checks more than the
    // exit code does.
    EXPECT_FALSE(QImage(png).isNull());
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show. The
    // names come back sorted, which puts .kzb before .png.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({QString::fromUtf8("見本.kzb"), QString::fromUtf8("見本.png")}));
    // A missing one is named as it was given.
    const ToolRun missing = Kzbtool({"render", folder + QString::fromUtf8("/無い.kzb"), "-o", png});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(QString::fromUtf8(missing.err).contains(QString::fromUtf8("無い.kzb"))) << missing.err.toStdString();
}
