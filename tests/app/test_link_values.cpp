// A linked start's values leave with every object that leaves the document:
// a link token in a text, a title, a balloon, a leader text and a group of
// them, saved, copied, registered as a favourite or written as an object
// file, reads back without the link file showing the value it had.
#include "ViewEditFixture.h"

#include "app/qelApp.h"
#include "drawing/model/kvo2DBannerDraw.h"
#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoBanner.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoText.h"
#include "library/qelFavorites.h"
#include "library/qelOrderFile.h"
#include "platform/base/qelOwnedPtrArray.h"
#include "platform/system/FileSystem.h"
#include "platform/textdraw/BannerParam.h"
#include "platform/textdraw/TextDrawParams.h"
#include "propertydata/CLinkFileData.h"
#include "propertydata/CUserInfo.h"
#include "propertydata/PropertyDataServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

const char* const kToken = "%%物件価格%%";
// The token with its value folded in: the brackets sit between the name and the closing %%, so
// %%物件価格%% with 2,980万円 becomes %%物件価格[2,980万円]%%.
const char* const kFolded = "%%物件価格[2,980万円]%%";
const char* const kValue = "2,980万円";

// Every text an object holds, its parts' included, in order.
void CollectTexts(kvoGraphicObject* o, std::vector<CString>& out)
{
    // A group is walked child by child, so nested groups are flattened in child order. The leader
    // text has no branch of its own: it has to match one of these casts, and the count checked in
    // the test fails if it stops doing so.
    if (auto* group = dynamic_cast<kvoGroup*>(o)) {
        for (int i = 0; i < group->GetChildCount(); ++i)
            CollectTexts(group->GetChild(i), out);
    } else if (auto* balloon = dynamic_cast<kvoBalloon*>(o)) {
        out.push_back(balloon->GetText()->GetText());
    } else if (auto* text = dynamic_cast<kvoText*>(o)) {
        out.push_back(text->GetText());
    } else if (auto* banner = dynamic_cast<kvo2DBanner*>(o)) {
        out.push_back(banner->GetBannerDraw()->GetStyle()->ownText);
    }
}

// Holds two sets of services over the same user info, one with a loaded link file and one without.
// A test writes under the first and reads back under the second by swapping the global pointer.
class LinkValues : public ViewEditing {
protected:
    void SetUp() override
    {
        ViewEditing::SetUp();
        app = std::make_unique<qelApp>();
        app->PrepareFolders();
        ASSERT_TRUE(dir.isValid());
        const QString link = dir.filePath("link.txt");
        QFile f(link);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The line is name, comma, value. The value has a comma of its own, so only the first one
        // separates: all of 2,980万円 must come back.
        f.write(QByteArray::fromStdString(CStringFromUtf8("%%物件価格%%,2,980万円\r\n").str()));
        f.close();
        ASSERT_TRUE(linked.Load(FromQString(link)));
        SetPropertyDataServices(&withLink);
    }
    void TearDown() override
    {
        // The global pointer refers to a member of this fixture, so it is cleared before the
        // members are destroyed.
        SetPropertyDataServices(nullptr);
        app.reset();
        ViewEditing::TearDown();
    }

    kvoText* Text(const RECT& rc)
    {
        static const CString face = CStringFromUtf8("ＭＳ ゴシック");
        const CString token = CStringFromUtf8(kToken);
        TextDrawParams p;
        p.face = face.GetString();
        p.charWidth = p.charHeight = 50;
        p.text = token.GetString();
        auto* t = new kvoText(&rc, view->GetViewport(), &p, 0x311);
        t->SetText(token);
        return t;
    }
    // Builds an object holding the bare token; the caller puts it on a page. Any kind other than
    // the four named ones gives the group.
    kvoGraphicObject* Make(const char* kind)
    {
        const CString token = CStringFromUtf8(kToken);
        const std::string k = kind;
        if (k == "text")
            return Text(RECT{100, 100, 900, 200});
        if (k == "title") {
            kvoBannerParam style;
            style.horizontal = 1;
            style.ownText = token;
            style.SyncPointers();
            const RECT rc{100, 300, 1100, 600};
            return new kvo2DBanner(&rc, view->GetViewport(), &style, 0x311);
        }
        if (k == "balloon") {
            auto* b = new kvoBalloon(view->GetViewport());
            const RECT body{100, 700, 900, 1100};
            auto* shape = new kvoRect(&body, view->GetViewport(), 0x311);
            b->SetBody(shape, view->GetViewport(), 0x311);
            b->GetText()->SetText(token);
            b->Recalc();
            return b;
        }
        if (k == "leader text") {
            auto* l = new kvoLineText;
            const POINT points[] = {{100, 1300}, {500, 1500}};
            l->SetPoints(points, 2, view->GetViewport(), 0x311);
            l->GetText()->SetText(token);
            l->Recalc();
            return l;
        }
        // This local hides the fixture's member of the same name. The group starts with an empty
        // rectangle and is recalculated once its parts are in.
        const RECT none{0, 0, 0, 0};
        auto* g = new kvoGroup(&none, view->GetViewport(), 0x311);
        // Calls itself for one part of each kind. Their given coordinates lie one below the other
        // (text 100 to 200, title 300 to 600, balloon 700 to 1100, leader 1300 to 1500), so the
        // parts do not cover each other.
        for (const char* part : {"text", "title", "balloon", "leader text"})
            g->AddChild(Make(part));
        g->Recalc();
        return g;
    }

    std::unique_ptr<qelApp> app;
    QTemporaryDir dir;
    CUserInfo company;
    // The second one is never loaded and plays the absent link file. Both are declared before the
    // services that keep their addresses.
    CLinkFileData linked, none;
    CPropertyDataServices withLink{&company, &linked};
    CPropertyDataServices withoutLink{&company, &none};
};

} // namespace

TEST_F(LinkValues, EveryWayOutKeepsTheLinkValueOfEveryKindHoldingText)
{
    // Categories other tests of this program made would come first.
    const CString favourites = FavoritesRoot(app->m_strCommonDataFolder);
    QDir(ToQString(favourites)).removeRecursively();
    ASSERT_TRUE(CreateFolderTree(JoinPath(favourites, CStringFromUtf8("物件"))));
    using Out = std::function<std::vector<CString>(kvoGraphicObject*)>;
    auto textsOf = [](kvoGraphicObject* o) {
        std::vector<CString> texts;
        CollectTexts(o, texts);
        return texts;
    };
    // Each way out writes the object, then reads it back with no link file.
    const std::pair<const char*, Out> ways[] = {
        {"saved", [&](kvoGraphicObject*) {
             const CString path = FromQString(dir.filePath("saved.kzb"));
             EXPECT_TRUE(doc->OnSaveDocument(path));
             // The switch must come between writing and reading: earlier, the writer would have no
             // value to fold in; later, the reader could take it from the link file.
             SetPropertyDataServices(&withoutLink);
             kvoDocument back;
             EXPECT_TRUE(back.OnOpenDocument(path));
             kvoPaper* page = back.GetCanvas()->GetPage(0);
             // Anything but exactly one object gives an empty list, which fails the size check in
             // the loop instead of reading a missing child.
             return page && page->GetChildCount() == 1 ? textsOf(page->GetChild(0)) : std::vector<CString>{};
         }},
        {"copied", [&](kvoGraphicObject*) {
             // The command works on the selection, not on the argument, so the loop has to select
             // the object first.
             EXPECT_TRUE(Run(ID_EDIT_COPY));
             SetPropertyDataServices(&withoutLink);
             qelOwnedPtrArray<kvoGraphicObject> pasted(TRUE);
             doc->PasteFromClipboard(pasted);
             return pasted.GetSize() == 1 ? textsOf(pasted[0]) : std::vector<CString>{};
         }},
        {"a favourite", [&](kvoGraphicObject*) {
             const QString folder = ToQString(JoinPath(favourites, CStringFromUtf8("物件")));
             // The folder is emptied for each kind; a file left by the previous kind would make
             // two and fail the count below.
             QDir(folder).removeRecursively();
             QDir().mkpath(folder);
             EXPECT_TRUE(Run(ID_FAVORITE_FIRST));
             SetPropertyDataServices(&withoutLink);
             const QStringList files = QDir(folder).entryList({QStringLiteral("*.dmv")}, QDir::Files);
             kvoGraphicObject* read = nullptr;
             // The count is tested first, so files[0] is read only when it exists.
             if (files.size() != 1 || !ReadObjectFile(FromQString(folder + "/" + files[0]), &read, doc.get(), nullptr,
                                                      nullptr, nullptr))
                 return std::vector<CString>{};
             // The texts are copied into the result before the object is deleted at the end of the
             // scope.
             std::unique_ptr<kvoGraphicObject> owned(read);
             return textsOf(read);
         }},
        {"an object file", [&](kvoGraphicObject* o) {
             const CString path = FromQString(dir.filePath("object.dmv"));
             EXPECT_TRUE(WriteObjectFile(path, o, doc.get(), "a", "b", nullptr));
             SetPropertyDataServices(&withoutLink);
             kvoGraphicObject* read = nullptr;
             if (!ReadObjectFile(path, &read, doc.get(), nullptr, nullptr, nullptr))
                 return std::vector<CString>{};
             std::unique_ptr<kvoGraphicObject> owned(read);
             return textsOf(read);
         }},
    };
    for (const char* kind : {"text", "title", "balloon", "leader text", "group"}) {
        for (const auto& [way, out] : ways) {
            SCOPED_TRACE(std::string(kind) + ", " + way);
            // The previous way out left the services without a link file, so they are set back
            // before anything is built or written.
            SetPropertyDataServices(&withLink);
            // The selection is dropped before its objects leave the page.
            view->DeselectAll();
            Page()->RemoveAllChildren();
            kvoGraphicObject* o = Make(kind);
            Page()->AddChild(o);
            Select({o});
            const std::vector<CString> before = textsOf(o);
            // Guards the comparison below: if a kind's text were not collected, two empty lists
            // would match and the test would pass without checking anything. A group gives 4
            // texts, one per part.
            ASSERT_EQ(before.size(), std::string(kind) == "group" ? 4u : 1u);

            const std::vector<CString> after = out(o);
            ASSERT_EQ(after.size(), before.size());
            for (const CString& text : after) {
                EXPECT_EQ(text, CStringFromUtf8(kFolded));
                // The services without a link file are still set here, so 2,980万円 can only come
                // from the brackets in the text itself.
                EXPECT_EQ(GetPropertyDataServices()->ResolveLinkPlaceholder(text, TRUE), CStringFromUtf8(kValue))
                    << "shown without the link file";
            }
            // Folding may only reach what is written out. The object on the page must still hold
            // %%物件価格%%, so that it goes on following the link file.
            EXPECT_EQ(textsOf(o), before) << "the document's own object keeps its token";
        }
    }
}
