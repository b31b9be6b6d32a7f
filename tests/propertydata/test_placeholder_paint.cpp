// Texts drawn with the application's company information and link file, as
// an "S" start has them: tokens show their values, drawing changes nothing,
// and the saved file gives link tokens their value as default while the
// document keeps its own texts.
#include "PropertyDataTestSupport.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "platform/gdi/CDC.h"
#include "propertydata/CLinkFileData.h"
#include "propertydata/CUserInfo.h"
#include "propertydata/PropertyDataRecords.h"
#include "propertydata/PropertyDataServices.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <memory>

namespace {

// The records of an "S" start: a User.xdb read and a link file loaded.
class PlaceholderPaintTest : public CommonDataFolderTest {
protected:
    // The user information is written by one object and loaded into another, so m_info holds what
    // came back from the file. The services are set last, when both sources are filled.
    void SetUp() override
    {
        CommonDataFolderTest::SetUp();
        CUserInfo writer;
        writer.station = "表参道"_sj;
        writer.Company = "ブリンケルト不動産"_sj;
        ASSERT_TRUE(writer.Save());
        ASSERT_TRUE(m_info.Load());
        const QString link = m_root.filePath("link.txt");
        // Each line pairs a token with its value, in code page 932. 会社名 is given here as well as
        // in the user information, with another text, so the tests can tell which source wins.
        ASSERT_TRUE(WriteBytes(link, Sjis("%%KEY%%,2500万円\n%%会社名%%,リンクの会社\n")));
        ASSERT_TRUE(m_link.Load(FromQString(link)));
        SetPropertyDataServices(&m_services);
    }
    void TearDown() override
    {
        // The services were set as a pointer to a member, so the pointer must be taken back before
        // the fixture is destroyed.
        SetPropertyDataServices(nullptr);
        CommonDataFolderTest::TearDown();
    }

    // Token and plain texts share one frame, face and character size, so their drawings can be
    // compared pixel by pixel.
    static std::unique_ptr<kvoText> MakeText(const CString& text)
    {
        TextDrawParams p;
        static const CString face = "ＭＳ ゴシック"_sj;
        p.face = face.GetString();
        p.charWidth = p.charHeight = 40;
        p.text = text.GetString();
        const RECT frame{10, 10, 590, 110};
        return std::make_unique<kvoText>(&frame, nullptr, &p, 0x311);
    }

    static QImage Drawn(kvoText& text)
    {
        QImage image(600, 120, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels; without the fill two equal drawings could
        // compare as different.
        image.fill(Qt::white);
        CDC dc;
        dc.CreateForImage(&image);
        text.OnDraw(&dc);
        dc.Flush();
        return image;
    }

    CUserInfo m_info;
    CLinkFileData m_link;
    // Declared after the two objects it points to, since members are built in this order and
    // destroyed in reverse.
    CPropertyDataServices m_services {&m_info, &m_link};
};

} // namespace

TEST_F(PlaceholderPaintTest, TokensDrawTheirValuesAndDrawingChangesNothing)
{
    // The link value beats the default in brackets, the default serves when the link file lacks
    // the key, and the company name comes from the user information although the link file has one
    // too.
    const struct {
        const char* token;
        const char* shown;
    } cases[] = {
        {"%%最寄駅%%", "表参道"},
        {"%%KEY[old]%%", "2500万円"},
        {"%%KEY%%", "2500万円"},
        {"%%X[def]%%", "def"},
        {"%%会社名%%", "ブリンケルト不動産"},
    };
    for (const auto& c : cases) {
        auto token = MakeText(CStringFromUtf8(c.token));
        auto plain = MakeText(CStringFromUtf8(c.shown));
        const QImage expected = Drawn(*plain);
        EXPECT_TRUE(Drawn(*token) == expected) << c.token;
        // The second drawing would differ or lose its token if the first had stored the resolved
        // text.
        EXPECT_TRUE(Drawn(*token) == expected) << c.token << ", second paint";
        EXPECT_EQ(token->GetText(), CStringFromUtf8(c.token));
        EXPECT_EQ(token->GetTextDraw()->GetText(), CStringFromUtf8(c.token)) << "the painter keeps the text";
    }
}

TEST_F(PlaceholderPaintTest, ShowingADocumentLeavesItUnmodifiedAndSavingFoldsLinkValues)
{
    // The factory is shared by the whole process, so another test may already have created the
    // prototypes.
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    if (!factory->FindPrototype(KVO_KIND_PAPER))
        factory->CreateDefaultPrototypes(0);
    kvoDocument doc;
    ASSERT_TRUE(doc.OnNewDocument());
    kvoPaper* page = doc.GetCanvas()->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    const char* const texts[] = {"%%最寄駅%%", "%%KEY[old]%%", "%%X[def]%%", "%%会社名%%", "%%KEY%%", "plain"};
    // release() hands each text over to the page.
    for (const char* t : texts)
        page->AddChild(MakeText(CStringFromUtf8(t)).release());
    // Clears whatever building the page has set, so that a modified flag seen later can come only
    // from drawing.
    doc.SetModifiedFlag(FALSE);

    QImage image(800, 1100, QImage::Format_RGB32);
    for (int pass = 0; pass < 2; ++pass) {
        image.fill(Qt::white);
        CDC dc;
        dc.CreateForImage(&image);
        page->OnDraw(&dc);
        dc.Flush();
    }
    EXPECT_FALSE(doc.IsModified());
    // Children keep the order in which they were added, so i indexes both lists. This relies on a
    // new page starting without children.
    for (int i = 0; i < page->GetChildCount(); ++i)
        EXPECT_EQ(static_cast<kvoText*>(page->GetChild(i))->GetText(), CStringFromUtf8(texts[i]));

    const QString path = m_root.filePath("folded.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(FromQString(path)));
    for (int i = 0; i < page->GetChildCount(); ++i)
        EXPECT_EQ(static_cast<kvoText*>(page->GetChild(i))->GetText(), CStringFromUtf8(texts[i])) << "after the save";

    // An outside tool reads the saved file, so the check covers what was written and not the
    // document in memory.
    const QByteArray dump = RunTool(KZBTOOL_PATH, {"dump", path});
    ASSERT_FALSE(dump.isEmpty());
    QStringList saved;
    const QJsonObject root = QJsonDocument::fromJson(dump).object();
    // Every "text" anywhere in the dump, in document order.
    std::function<void(const QJsonValue&)> collect = [&](const QJsonValue& v) {
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            // An object's own text is taken before those nested in it. Keys come back sorted, but
            // arrays keep their order, which is what puts the texts in child order.
            if (o.contains("text"))
                saved << o["text"].toString();
            for (const QString& key : o.keys())
                if (key != "text")
                    collect(o[key]);
        } else if (v.isArray()) {
            for (const QJsonValue& item : v.toArray())
                collect(item);
        }
    };
    collect(root);
    // Both KEY tokens get 2500万円, one in place of "old" and one as a new default. X is not in the
    // link file and keeps "def", and 会社名 stays bare although the link file lists it.
    EXPECT_EQ(saved, (QStringList{"%%最寄駅%%", "%%KEY[2500万円]%%", "%%X[def]%%", "%%会社名%%",
                                  "%%KEY[2500万円]%%", "plain"}));
}
