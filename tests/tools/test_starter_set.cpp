// The starter set the generator draws: what every page of the start screen
// and every palette reads from it must read back, in the forms the readers
// take, and two runs must write the same bytes.
#include "StarterSet.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoImageList.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "drawing/model/kvoViewport.h"
#include "drawing/model/qelQVTObject.h"
#include "library/dlgMainmenuGalleryFilter.h"
#include "library/qelObjectPreviewView.h"
#include "library/qelOrderFile.h"
#include "platform/image/CBaseImage.h"
#include "platform/image/CDib.h"
#include "platform/system/FileSystem.h"
#include "platform/text/CString.h"
#include "propertydata/CUserInfo.h"
#include "propertydata/PropertyDataServices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Takes the path as UTF-8 through PathFromNative, because the program's readers used here want a
// CString and not a QString.
CString Native(const QString& path)
{
    return PathFromNative(path.toStdString());
}

// A file that cannot be opened gives an empty array, the same as an empty file, so callers notice
// a missing file through their checks on the content.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// With ok given, it tells whether the bytes were well formed, so a test can tell a badly encoded
// file from one that merely holds other text.
QString FromCp932(const QByteArray& bytes, bool* ok = nullptr)
{
    QStringDecoder decode("Shift_JIS");
    // The decoder runs when its result is turned into a QString, so this line has to come before
    // hasError() is asked; with auto in place of QString nothing would have been decoded yet.
    const QString text = decode(bytes);
    if (ok)
        *ok = !decode.hasError();
    return text;
}

// Gives paths relative to root, so that the lists of two different folders can be compared
// directly.
QStringList Files(const QString& root)
{
    QStringList files;
    // Hidden is needed for names with a leading dot: without it .starter-version would be left out
    // of the comparison between two runs.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, and the lists are compared element by element.
    files.sort();
    return files;
}

// Names of the direct subfolders, sorted, without their paths. A folder that does not exist gives
// an empty list, which then fails the comparison with the expected names.
QStringList Folders(const QString& path)
{
    QStringList names = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    return names;
}

// Walks every object of a tree, groups' children included.
void Walk(kvoGraphicObject* o, const std::function<void(kvoGraphicObject*)>& visit)
{
    // Lets callers pass a page or a child without checking it first.
    if (!o)
        return;
    // The object itself comes before its children, so a visitor also sees the group objects and
    // not just what is inside them.
    visit(o);
    if (auto* g = dynamic_cast<kvoGroup*>(o))
        for (int i = 0; i < g->GetChildCount(); ++i)
            Walk(g->GetChild(i), visit);
}

// What ReadObject hands back. It owns the object, and a null object means that the file could not
// be read.
struct ObjectFile {
    std::unique_ptr<kvoGraphicObject> object;
    CString title;
};

// Reads through the program's own ReadObjectFile, so a test sees what a palette would get. The
// second text and the picture are read but dropped; a test that needs the picture calls
// ReadObjectFile itself, as CompanyTilesShowTheRegisteredValues does.
ObjectFile ReadObject(const QString& path, kvoDocument& doc)
{
    kvoGraphicObject* object = nullptr;
    CDib* picture = nullptr;
    ObjectFile f;
    CString second;
    if (ReadObjectFile(Native(path), &object, &doc, &f.title, &second, &picture))
        f.object.reset(object);
    // The picture comes back as the caller's property; deleting it is harmless when it is still
    // null.
    delete picture;
    return f;
}

// Generates the set once for the whole suite, as all tests look at the same output. The tests
// share s_folder for reading and put what they write themselves into temporary folders of their
// own, so they can run in any order.
class StarterSetContents : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Held by pointer so that the folder is removed from disk in TearDownTestSuite and not at
        // some point during static destruction.
        s_folder = new QTemporaryDir;
        // The result is just remembered here; SetUp turns a failure into a failed test.
        s_made = starterset::Generate(s_folder->path(), QStringLiteral(BRINKELT_SOURCE_DIR "/resources/commondata"));
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so after a failed generation no
    // test goes on to read a half-written folder.
    void SetUp() override { ASSERT_TRUE(s_made); }

    static QString Path(const QString& relative) { return QDir(s_folder->path()).filePath(relative); }

    static QTemporaryDir* s_folder;
    static bool s_made;
};

QTemporaryDir* StarterSetContents::s_folder = nullptr;
bool StarterSetContents::s_made = false;

TEST_F(StarterSetContents, TwoRunsWriteTheSameBytes)
{
    QTemporaryDir again;
    // The second run goes to another folder, so an output path that found its way into a file
    // would show up as a difference.
    ASSERT_TRUE(starterset::Generate(again.path(), QStringLiteral(BRINKELT_SOURCE_DIR "/resources/commondata")));
    const QStringList files = Files(s_folder->path());
    // Names first: once both lists are equal, the loop over one of them covers the files of both
    // folders.
    ASSERT_EQ(files, Files(again.path()));
    for (const QString& f : files)
        EXPECT_TRUE(Bytes(Path(f)) == Bytes(QDir(again.path()).filePath(f))) << f.toStdString();
    // The files of resources/commondata join it, its script does not.
    EXPECT_TRUE(files.contains(QStringLiteral("表示ルール/自動作成.xml")));
    EXPECT_TRUE(files.contains(QStringLiteral("物件情報CSV/物件一覧サンプル.csv")));
    EXPECT_FALSE(files.contains(QStringLiteral("make_outline_data.py")));
    // Trimmed, so a line end after the version does not matter.
    EXPECT_EQ(Bytes(Path(".starter-version")).trimmed(), QByteArray(starterset::kVersion));
}

// One pass does two checks: each .dmv file is read, and the first one met in a folder also
// triggers the check of that folder's info.txt. A folder without object files is therefore not
// asked for an order file.
TEST_F(StarterSetContents, EveryObjectFileReadsAndEveryOrderFileNamesExactlyItsFolder)
{
    kvoDocument doc;
    doc.Initialize();
    int objects = 0, folders = 0;
    QSet<QString> seen;
    for (const QString& f : Files(s_folder->path())) {
        const QString folder = QFileInfo(f).path();
        if (f.endsWith(QStringLiteral(".dmv"))) {
            SCOPED_TRACE(f.toStdString());
            ObjectFile object = ReadObject(Path(f), doc);
            EXPECT_TRUE(object.object) << "unreadable";
            ++objects;
        }
        if (!f.endsWith(QStringLiteral(".dmv")) || seen.contains(folder))
            continue;
        seen.insert(folder);
        ++folders;
        SCOPED_TRACE(folder.toStdString());
        std::vector<CString> listed;
        ASSERT_TRUE(ReadOrderFile(Native(Path(folder + "/info.txt")), listed)) << "no order file";
        std::vector<CString> present = ListObjectFileNames(Native(Path(folder)));
        // The order file has an order of its own, while the folder listing is expected in CP932
        // order. Sorting removes that difference but keeps duplicates, so a name listed twice
        // still fails, as does one missing on either side.
        SortCp932(listed);
        EXPECT_EQ(listed, present);
        const QByteArray raw = Bytes(Path(folder + "/info.txt"));
        EXPECT_TRUE(raw.endsWith("\r\n"));
        // Equal counts mean that no LF stands without its CR: "a\r\nb\n" would give 1 and 2.
        EXPECT_EQ(raw.count("\r\n"), raw.count('\n')) << "every line ends in CR LF";
    }
    // Guards against an empty or shrunken set, on which the loop above would pass without checking
    // anything.
    EXPECT_GT(objects, 100);
    // The palettes tested below have 21 + 16 + 1 + 1 = 39 category folders, so more than 38 asks
    // for at least that number.
    EXPECT_GT(folders, 38);
    // The favourites' category order file lists its one category.
    EXPECT_EQ(FromCp932(Bytes(Path("お気に入り/info.txt"))), QStringLiteral("よく使う\r\n"));
    EXPECT_EQ(Folders(Path("お気に入り")), QStringList{QStringLiteral("よく使う")});
}

TEST_F(StarterSetContents, EveryPaletteCategoryHoldsItsParts)
{
    // The root folder, the exact set of its category folders, and the least number of object files
    // that each of those must hold.
    struct Palette {
        const char* root;
        QStringList categories;
        int atLeast;
    };
    const Palette palettes[] = {
        {"図形",
         QString::fromUtf8("設備マーク,看板,アイコン,交通,季節,文具,手・マウス・検索,スタンプ,吹き出し1,吹き出し2,"
                           "人物・ペット,方位,円,四角,多角,星,矢印1,矢印2,装飾,タイトル,コーナー")
             .split(','),
         3},
        {"似顔絵",
         QString::fromUtf8("男性顔カラー普通,男性顔カラー細,男性顔カラー太,男性顔白黒普通,男性顔白黒細,男性顔白黒太,"
                           "男性体カラー普通,男性体カラー細,男性体カラー太,男性体白黒普通,男性体白黒細,男性体白黒太,"
                           "女性顔カラー,女性顔白黒,女性体カラー,女性体白黒")
             .split(','),
         2},
        {"地図", {QStringLiteral("デフォルト")}, 5},
        {"自社情報", {QStringLiteral("デフォルト")}, 20},
    };
    for (const Palette& p : palettes) {
        const QString root = Path(QString::fromUtf8(p.root));
        QStringList expected = p.categories;
        // Folders returns sorted names, while the table above keeps an order of its own. The
        // comparison is for equality, so a category too many fails as well as one too few.
        expected.sort();
        EXPECT_EQ(Folders(root), expected) << p.root;
        for (const QString& c : p.categories) {
            const QStringList parts = QDir(root + "/" + c).entryList({QStringLiteral("*.dmv")}, QDir::Files);
            EXPECT_GE(parts.size(), p.atLeast) << p.root << "/" << c.toStdString();
        }
    }
    // A portrait is a pair: the object file and its picture of the same name.
    for (const QString& c : Folders(Path("似顔絵")))
        for (const QString& part : QDir(Path("似顔絵/" + c)).entryList({QStringLiteral("*.dmv")}, QDir::Files)) {
            // chopped(4) takes off ".dmv", so "a.dmv" looks for "a.gmv" beside it.
            const QString twin = Path("似顔絵/" + c + "/" + part.chopped(4) + ".gmv");
            std::unique_ptr<CBaseImage> picture(CBaseImage::CreateFromPath(Native(twin)));
            EXPECT_TRUE(picture && picture->GetDib() && !picture->GetDib()->IsEmpty()) << twin.toStdString();
        }
}

TEST_F(StarterSetContents, TheCompanyFieldsHoldTheirPlaceholdersInOrder)
{
    // The first text is both the file name and the title stored inside the file, the second the
    // exact content of the text object. The order of the rows matters: it is the order expected in
    // info.txt.
    const char* const fields[][2] = {
        {"会社名", "%%会社名%%"},         {"本支店名", "%%支店名%%"},     {"URL", "%%URL%%"},
        {"E-mail", "%%Email%%"},          {"電話番号", "%%TEL%%"},        {"FAX番号", "%%FAX%%"},
        {"郵便番号", "%%郵便番号%%"},     {"所在地", "%%所在地%%"},       {"路線名", "%%最寄路線%%"},
        {"駅名", "%%最寄駅%%"},           {"営業時間", "%%営業時間%%"},   {"定休日", "%%定休日%%"},
        {"免許許可番号", "%%免許番号%%"}, {"加盟団体", "%%加盟団体%%"},   {"担当者（姓）", "%%担当者姓%%"},
        {"担当者（姓名）", "%%担当者姓名%%"}, {"携帯番号", "%%携帯番号%%"},
    };
    // Three pictures come before the fields. With the 17 rows above that makes 20 entries, the
    // minimum the palette test asks of this category.
    QString order = QStringLiteral("簡易地図\r\nロゴ\r\n似顔絵\r\n");
    for (const auto& f : fields)
        order += QString::fromUtf8(f[0]) + "\r\n";
    // Compares the whole file, so a changed order, an additional entry or a missing last CR LF
    // fails here.
    EXPECT_EQ(FromCp932(Bytes(Path("自社情報/デフォルト/info.txt"))), order);

    kvoDocument doc;
    doc.Initialize();
    for (const auto& f : fields) {
        SCOPED_TRACE(f[0]);
        ObjectFile object = ReadObject(Path(QStringLiteral("自社情報/デフォルト/") + QString::fromUtf8(f[0]) + ".dmv"), doc);
        // The cast of a null pointer gives null, so an unreadable file and an object of another
        // kind both stop at the assertion below, before text is used.
        auto* text = dynamic_cast<kvoText*>(object.object.get());
        ASSERT_TRUE(text);
        EXPECT_EQ(text->GetText(), CStringFromUtf8(f[1]));
        EXPECT_EQ(object.title, CStringFromUtf8(f[0]));
    }
    // The drawn pictures are more than the plain frame a set-less start makes.
    for (const char* picture : {"簡易地図", "ロゴ", "似顔絵"}) {
        ObjectFile object = ReadObject(Path(QStringLiteral("自社情報/デフォルト/") + QString::fromUtf8(picture) + ".dmv"), doc);
        // The pictures must be groups, since their number of children is what tells a drawing from
        // a plain frame.
        auto* group = dynamic_cast<kvoGroup*>(object.object.get());
        ASSERT_TRUE(group) << picture;
        EXPECT_GE(group->GetChildCount(), 3) << picture;
    }
    EXPECT_TRUE(FromCp932(Bytes(Path("自社情報/User.html"))).contains(QStringLiteral("自社情報の確認")));
}

TEST_F(StarterSetContents, TexturesAndPatternsLoadThroughTheirIndexes)
{
    // The count is checked twice, against the lines of the index file and against the items loaded
    // from it. With twoColours set, the pixels of the pictures are examined too.
    struct Index {
        const char* folder;
        const char* name;
        int count;
        bool twoColours;
    };
    for (const Index& i : {Index{"テクスチャ", "TINDEX.DAT", 12, false}, Index{"パターン", "PINDEX.DAT", 16, true}}) {
        SCOPED_TRACE(i.folder);
        bool decoded = false;
        const QString text = FromCp932(Bytes(Path(QString::fromUtf8(i.folder) + "/" + i.name)), &decoded);
        EXPECT_TRUE(decoded);
        // One line for each entry, the last one ended as well: 12 textures need 12 line ends.
        EXPECT_EQ(text.count(QStringLiteral("\r\n")), i.count);
        kvoImageList list;
        ASSERT_TRUE(LoadIndexFile(Native(Path(QString::fromUtf8(i.folder))), &list, i.name));
        ASSERT_EQ(list.GetCount(), i.count);
        QSet<QString> names;
        for (int n = 0; n < list.GetCount(); ++n) {
            _kvoImageListItem* item = list.GetAt(n);
            ASSERT_TRUE(item->GetImage()) << item->GetPath().GetString();
            names.insert(ToQString(item->GetName()));
            // Textures may have any colours; the pixel check below is for the patterns.
            if (!i.twoColours)
                continue;
            const QImage image = item->GetImage()->GetDib()->ToImage();
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    colours.insert(image.pixel(x, y) & 0xFFFFFF);
            // The sets must be equal, so a picture of a single colour fails just like one with a
            // grey pixel. The alpha byte was masked off before, so opaque black 0xFF000000 counts
            // as 0x000000.
            EXPECT_EQ(colours, (QSet<QRgb>{0x000000, 0xFFFFFF})) << item->GetPath().GetString();
        }
        // A set keeps equal names once, so two textures sharing a name would leave 11 of 12.
        EXPECT_EQ(names.size(), i.count) << "every name once";
    }
}

TEST_F(StarterSetContents, TheProductAndPerspectivePicturesRead)
{
    const QStringList products = QDir(Path("商品画像")).entryList({QStringLiteral("*.bmp")}, QDir::Files);
    EXPECT_EQ(products.size(), 5);
    for (const QString& p : products) {
        std::unique_ptr<CBaseImage> picture(CBaseImage::CreateFromPath(Native(Path("商品画像/" + p))));
        EXPECT_TRUE(picture) << p.toStdString();
        bool decoded = false;
        const QString description = FromCp932(Bytes(Path("商品画像/" + p.chopped(4) + ".txt")), &decoded);
        // The description has the picture's base name for its file name, and its text must begin
        // with that same name.
        EXPECT_TRUE(decoded && description.startsWith(p.chopped(4))) << p.toStdString();
    }
    const QStringList perspective = QDir(Path("パース図")).entryList(QDir::Files);
    ASSERT_EQ(perspective.size(), 1) << "one picture, no scene file";
    EXPECT_TRUE(perspective[0].endsWith(QStringLiteral(".bmp")));
}

TEST_F(StarterSetContents, TemplatesOpenWithPicturesAndTheFilterListsExactlyThem)
{
    const QStringList templates = QDir(Path("サンプル")).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(templates.size(), 8);
    const QString filter = Path("絞込み/search.hdb");
    bool decoded = false;
    // The last line ends in CR LF too, so a plain split would give an empty ninth part;
    // SkipEmptyParts leaves the eight lines.
    const QStringList lines = FromCp932(Bytes(filter), &decoded).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_TRUE(decoded);
    ASSERT_EQ(lines.size(), 8);
    for (const QString& line : lines)
        EXPECT_EQ(line.split(',').size(), 14) << line.toStdString();
    GalleryFlags flags;
    // After the raw look at the lines, the file goes through the program's own reader, whose names
    // and flags are used from here on.
    ASSERT_EQ(ReadGalleryFilterFile(Native(filter), flags), GalleryFilterRead::Ok);
    QStringList listed;
    // The bits of all templates are gathered with OR. Inside the loop each template must have at
    // least one category and one size; after it, the sums must equal the full masks, so a bit that
    // no template sets is found.
    int categories = 0, sizes = 0;
    for (const auto& [name, mask] : flags) {
        listed << ToQString(name);
        categories |= mask & GALLERY_CATEGORY_BITS;
        sizes |= mask & GALLERY_SIZE_BITS;
        EXPECT_NE(mask & GALLERY_CATEGORY_BITS, 0) << name.GetString();
        EXPECT_NE(mask & GALLERY_SIZE_BITS, 0) << name.GetString();
    }
    listed.sort();
    // Both lists are sorted, so this fails for a template missing from the filter and for a filter
    // line without a file.
    EXPECT_EQ(listed, templates);
    EXPECT_EQ(categories, GALLERY_CATEGORY_BITS) << "every category has a template";
    EXPECT_EQ(sizes, GALLERY_SIZE_BITS) << "every paper size has a template";

    // These are gathered over all templates: one template with vertical text, for instance, is
    // enough for the whole set.
    bool vertical = false, horizontal = false, company = false, banner = false;
    for (const QString& t : templates) {
        SCOPED_TRACE(t.toStdString());
        kvoDocument doc;
        ASSERT_TRUE(doc.OnOpenDocument(Native(Path("サンプル/" + t))));
        ASSERT_TRUE(doc.GetThumbnail());
        const QImage thumbnail = doc.GetThumbnail()->ToImage();
        // Looks at every third pixel in both directions, about a ninth of them, and wants more
        // than a tenth of those not white. A thumbnail of 300 x 210 gives 100 x 70 = 7000 samples,
        // so at least 701 must be inked.
        int inked = 0;
        for (int y = 0; y < thumbnail.height(); y += 3)
            for (int x = 0; x < thumbnail.width(); x += 3)
                inked += (thumbnail.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        EXPECT_GT(inked, thumbnail.width() * thumbnail.height() / 9 / 10) << "a blank thumbnail";
        // Walks the first page, down into its groups, so text inside a group counts as well.
        Walk(doc.GetCanvas()->GetPage(0), [&](kvoGraphicObject* o) {
            if (auto* text = dynamic_cast<kvoText*>(o)) {
                (text->GetTextDraw()->GetParams()->direction == 90 ? vertical : horizontal) = true;
                company |= text->GetText().Find(CStringFromUtf8("%%会社名%%").GetString()) >= 0;
            }
            // Tested on the object of any kind, groups included, and not just on texts.
            banner |= (o->GetKind() & 0x100000) != 0;
        });
    }
    EXPECT_TRUE(vertical && horizontal) << "both writing directions";
    EXPECT_TRUE(company) << "the company placeholders";
    EXPECT_TRUE(banner);
}

// A placeholder is filled only when it is a text's whole content: every
// template's footer holds the company name, telephone and address each as a
// text of its own, and no text holds a token inside other words.
TEST_F(StarterSetContents, EveryTemplateHoldsTheCompanyPlaceholdersAsWholeTexts)
{
    const QStringList templates = QDir(Path("サンプル")).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(templates.size(), 8);
    for (const QString& t : templates) {
        SCOPED_TRACE(t.toStdString());
        kvoDocument doc;
        ASSERT_TRUE(doc.OnOpenDocument(Native(Path("サンプル/" + t))));
        // Starts empty for each template, so one template cannot make up for a token missing in
        // another.
        QStringList tokens;
        Walk(doc.GetCanvas()->GetPage(0), [&](kvoGraphicObject* o) {
            auto* text = dynamic_cast<kvoText*>(o);
            // Any text with "%%" in it is taken, even one with other words around the token, so
            // that the check below gets to see such a text and can fail on it.
            if (!text || text->GetText().Find("%%") < 0)
                return;
            // Asks the program's own test for a placeholder, so a token with a misspelt name is
            // meant to show up here too.
            EXPECT_TRUE(CUserInfo::IsPlaceholder(text->GetText())) << ToQString(text->GetText()).toStdString();
            tokens << ToQString(text->GetText());
        });
        for (const char* wanted : {"%%会社名%%", "%%支店名%%", "%%TEL%%", "%%FAX%%", "%%郵便番号%%", "%%所在地%%"})
            EXPECT_TRUE(tokens.contains(QString::fromUtf8(wanted))) << wanted;
    }
}

namespace {

// Rows of the picture holding ink darker than mid grey.
int InkRows(const QImage& picture)
{
    // Counts rows and not pixels, as a measure of how tall the lettering is: larger text covers
    // more rows.
    int rows = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128) {
                ++rows;
                // One dark pixel settles the row; without the break a row would be counted once
                // for each of its dark pixels.
                break;
            }
    return rows;
}

} // namespace

// The company palette's text tiles show the registered value, as large as
// the tile allows; a field without a value keeps the stored picture.
TEST_F(StarterSetContents, CompanyTilesShowTheRegisteredValues)
{
    // Just the company and the telephone number are filled in. The last check relies on the other
    // fields staying empty.
    CUserInfo info;
    info.Company = CStringFromUtf8("ブリンケルト不動産");
    info.TEL = CStringFromUtf8("045-832-1234");
    CPropertyDataServices services(&info, nullptr);
    // Must be set before the folder is listed, since the listing is where the tiles are to pick up
    // the values.
    SetPropertyDataServices(&services);
    kvoDocument doc;
    doc.Initialize();
    qelObjectPreviewView view;
    view.SetDocument(&doc);
    view.SetTileSize(120, 120);
    ASSERT_TRUE(view.ListOrderedFolder(Native(Path("自社情報/デフォルト"))));
    // Unregistered again because services and info are locals of this test; a pointer left behind
    // would dangle in later tests.
    SetPropertyDataServices(nullptr);
    // Finds a tile by its shown name; a name that is not there gives a null image.
    auto tile = [&](const char* name) {
        for (int i = 0; i < view.GetItemCount(); ++i)
            if (view.GetItem(i)->m_strName == CStringFromUtf8(name))
                return view.GetItem(i)->m_pPicture->ToImage();
        return QImage();
    };
    // The picture as it lies in the object file, for comparison with the tile. The object read
    // along with it is not needed and is deleted at once.
    auto stored = [&](const char* name) {
        CDib* picture = nullptr;
        kvoGraphicObject* object = nullptr;
        const CString path = Native(Path(QStringLiteral("自社情報/デフォルト/") + QString::fromUtf8(name) + ".dmv"));
        EXPECT_TRUE(ReadObjectFile(path, &object, &doc, nullptr, nullptr, &picture));
        delete object;
        // Frees the picture after the return value has been made from it.
        std::unique_ptr<CDib> owned(picture);
        return picture ? picture->ToImage() : QImage();
    };
    for (const char* filled : {"会社名", "電話番号"}) {
        const QImage shown = tile(filled);
        ASSERT_FALSE(shown.isNull()) << filled;
        // For a tile picture 120 pixels high this asks for at least 6 rows with ink.
        EXPECT_GE(InkRows(shown), shown.height() / 20) << filled << ": the value fills the tile's width";
        // The stored picture has ink of its own, so merely finding ink would prove nothing; the
        // tile must have more than twice as many inked rows.
        EXPECT_GT(InkRows(shown), InkRows(stored(filled)) * 2) << filled;
    }
    EXPECT_TRUE(tile("担当者（姓）") == stored("担当者（姓）")) << "no value: the stored picture";
}

} // namespace

namespace {

// The floor-plan palette's sample: the plan reads as a floor-plan object of
// 10 x 10 m, an outside metafile tool reads its picture, its information
// file names who made it and where, and its work file is there.
TEST_F(StarterSetContents, TheSamplePlanLoadsWithItsInformation)
{
    const QString folder = Path(QString::fromUtf8("間取り図/_DEFAULT_"));
    const QByteArray qvt = Bytes(folder + "/1F.qvt");
    qelQVTObject::FileHeader header;
    // Parses the header from the bytes in memory; the sizes are in millimetres, so 10000 is the 10
    // m of the plan.
    ASSERT_TRUE(qelQVTObject::ReadFileHeader(reinterpret_cast<const BYTE*>(qvt.constData()), size_t(qvt.size()), &header));
    EXPECT_EQ(header.widthMM, 10000.0);
    EXPECT_EQ(header.heightMM, 10000.0);
    kvoDocument doc;
    doc.Initialize();
    kvoViewport viewport;
    std::unique_ptr<qelQVTObject> plan(
        qelQVTObject::CreateFromFile(Native(folder + "/1F.qvt").GetString(), &viewport, doc.GetImagePool(), 100));
    ASSERT_NE(plan, nullptr);
    EXPECT_GT(plan->GetChildCount(), 0);

    QTemporaryDir out;
    QFile emf(out.filePath("plan.emf"));
    ASSERT_TRUE(emf.open(QIODevice::WriteOnly));
    // The metafile starts right behind the program's own header; with the header left on, an
    // outside tool would not recognise the file.
    emf.write(qvt.mid(qelQVTObject::kHeaderSize));
    // Closing writes out what is still buffered, which must happen before another process opens
    // the file.
    emf.close();
    QProcess convert;
    convert.start("emf2svg-conv", {"-i", emf.fileName(), "-o", out.filePath("plan.svg")});
    // Also fails when emf2svg-conv cannot be started, so the tool has to be installed where the
    // tests run.
    ASSERT_TRUE(convert.waitForFinished(60000));
    EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    const QByteArray svg = Bytes(out.filePath("plan.svg"));
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    // A room label must come through as readable characters, which shows that the text of the plan
    // survives the conversion and not just its lines.
    EXPECT_TRUE(QString::fromUtf8(svg).contains(QString::fromUtf8("和室")));

    bool ok = false;
    // The information file is CP932 like the order files, so it is decoded strictly before its
    // text is searched.
    const QString info = FromCp932(Bytes(folder + "/vorlan.ini"), &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(info.contains(QString::fromUtf8("PreparedBy=ブリンケルト不動産"))) << info.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + "/_DEFAULT_.rpz"));
}

} // namespace
