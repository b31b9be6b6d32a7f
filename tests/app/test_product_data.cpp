// Catalogue items of the property-data explorer on the page: the template
// file "qs.dmv" as read and saved, the objects a drop makes from it, their
// insertion as one undo step, and the settings dialog.
#include "propbars/PropBarsTestSupport.h"

#include "app/qelProductData.h"
#include "app/qelQSESettingDialog.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "library/qelQSESetting.h"
#include "platform/system/FileSystem.h"
#include "platform/textdraw/TextDrawParams.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Literals here are UTF-8 and CString keeps its own encoding, so text is converted on the way in
// and back again on the way out; lists are then compared as plain UTF-8 strings.
CString U(const char* utf8) { return CStringFromUtf8(utf8); }
std::string Utf8(const CString& s) { return ToQString(s).toStdString(); }

// One row of a template file. WriteTemplates() gives each text a box 100 high, so tops 100 apart
// stack the boxes edge to edge, and equal tops put them on the same spot.
struct Template {
    const char* text;  // UTF-8
    LONG top;
    // Becomes bit 0x1 of the text's flags, which decides whether the field is listed in m_names
    // after reading.
    bool imported;
};

// Gives each test a folder of its own with a small picture in it. The template file is only named
// here: a test must write it, with WriteTemplates() or WriteDefaultQSESetting(), before anything
// can be read from it.
class ProductData : public BarSession {
protected:
    void SetUp() override
    {
        BarSession::SetUp();
        // A fatal failure in SetUp() keeps the test body from running, so no test works with a
        // folder or picture that could not be made.
        ASSERT_TRUE(dir.isValid());
        folder = FromQString(dir.path()) + "/";
        picture = folder + "p.bmp";
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(ToQString(picture)));
        templatePath = folder + "qs.dmv";
    }

    // A template file of one group holding the texts, in this order.
    void WriteTemplates(const std::vector<Template>& rows)
    {
        kvoGroup group;
        for (const Template& t : rows) {
            // The group keeps the order of the rows whatever their tops are, so a case can set
            // file order against vertical order.
            const RECT r{0, t.top, 800, t.top + 100};
            kvoText* text = CreateDefaultText(&r, view->GetViewport());
            text->SetText(U(t.text));
            // The bit is set or cleared explicitly, so that the outcome does not hang on the flags
            // CreateDefaultText() starts with.
            text->SetFlags(t.imported ? (text->GetFlags() | 0x1) : (text->GetFlags() & ~DWORD(0x1)));
            group.AddChild(text);
        }
        ASSERT_TRUE(WriteObjectFile(templatePath, &group, doc.get(), " ", " ", nullptr));
    }

    // Builds the six strings of a catalogue record. The tests find the number (index 2) behind 品番,
    // the name (index 3) behind 品名, and the price and details taken from the description (index
    // 5). "x" and "y" hold the two places that show up in no expected text.
    std::vector<CString> Data(const char* description, const CString& path = CString())
    {
        return {path.IsEmpty() ? picture : path, "x", "A-1", U("南町の家"), "y", U(description)};
    }

    // Keeps the order of m_names, since that order is part of what the tests compare.
    static std::vector<std::string> Names(const qelQSESetting& s)
    {
        std::vector<std::string> out;
        for (const CString& n : s.m_names)
            out.push_back(Utf8(n));
        return out;
    }
    // The texts of a built group and whether its last child is the picture.
    static std::vector<std::string> Texts(kvoGroup* g)
    {
        // Children that are not texts are passed over, so the picture leaves no entry and the
        // result can be compared with the expected texts alone.
        std::vector<std::string> out;
        for (int i = 0; i < g->GetChildCount(); ++i)
            if (auto* t = dynamic_cast<kvoText*>(g->GetChild(i)))
                out.push_back(Utf8(t->GetText()));
        return out;
    }

    // Removes the folder and all files in it when the fixture goes.
    QTemporaryDir dir;
    CString folder, picture, templatePath;
};

TEST_F(ProductData, TheTemplateFileGivesTheImportedFieldsInTheirVerticalOrder)
{
    struct Case {
        const char* what;
        std::vector<Template> templates;
        std::vector<std::string> names;
    };
    // A name is the field at the start of the text without what follows it: "品番：" gives 品番. In the
    // first case the tops 300, 0 and 100 turn the file order 価格, 品番, 品名 into 品番, 品名, 価格.
    const Case cases[] = {
        {"by their tops", {{"価格：", 300, true}, {"品番：", 0, true}, {"品名", 100, true}}, {"品番", "品名", "価格"}},
        {"equal tops keep the file's order", {{"品名", 100, true}, {"品番", 100, true}}, {"品名", "品番"}},
        {"a field's second template adds no second name", {{"品名：", 100, true}, {"品名-", 0, true}}, {"品名"}},
        {"a template not flagged is kept but not imported", {{"品名", 0, false}, {"スペック", 50, true}}, {"スペック"}},
        {"a text naming no field", {{"備考", 0, true}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTemplates(c.templates);
        // A new setting for each case, so that no names or templates of the case before can help
        // it pass.
        qelQSESetting setting;
        setting.SetDocument(doc.get());
        ASSERT_TRUE(setting.Read(templatePath));
        EXPECT_EQ(Names(setting), c.names);
        // Every text of the file is kept as a template, also one that adds no name: "品名：" with
        // "品名-" makes two templates but one name, and 備考 makes one template and no name.
        EXPECT_EQ(setting.m_templates.size(), c.templates.size());
    }
    // A file that is not there, or not an object file, changes nothing.
    qelQSESetting setting;
    // A name set by hand beforehand shows whether a failed read leaves the list alone. An empty
    // list could not tell "unchanged" from "cleared".
    setting.m_names = {U("価格")};
    QFile bad(ToQString(folder + "bad.dmv"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not an object file");
    // Closed before the loop, so that the bytes are on disk when Read() opens the file.
    bad.close();
    for (const CString& path : {folder + "none.dmv", folder + "bad.dmv"}) {
        EXPECT_FALSE(setting.Read(path));
        EXPECT_EQ(Names(setting), std::vector<std::string>{"価格"});
        // No read has succeeded on this setting, so these four are the templates it had from its
        // construction.
        EXPECT_EQ(setting.m_templates.size(), 4u);
    }
}

TEST_F(ProductData, TheDefaultTemplateFileReadsBackWithAllFourFields)
{
    ASSERT_TRUE(WriteDefaultQSESetting(templatePath));
    qelQSESetting setting;
    ASSERT_TRUE(setting.Read(templatePath));
    EXPECT_EQ(Names(setting), (std::vector<std::string>{"品番", "品名", "価格", "スペック"}));
    // One under the other, so that a drop lays them out without overlap.
    for (size_t i = 1; i < setting.m_templates.size(); ++i) {
        // Tops grow downwards, so each box must begin at or below the bottom of the one before it.
        // A gap is allowed here.
        RECT above, r;
        setting.m_templates[i - 1]->GetBoundRect(&above);
        setting.m_templates[i]->GetBoundRect(&r);
        EXPECT_GE(r.top, above.bottom) << i;
    }
    // No folder to write into: refused.
    EXPECT_FALSE(WriteDefaultQSESetting(folder + "no/such/qs.dmv"));
}

TEST_F(ProductData, ADropBecomesThePictureWithOneTextPerImportedField)
{
    // What follows the field name in a template becomes the label in front of the value: "品番："
    // with A-1 gives "：A-1". スペック has nothing behind it, so its value stands without a label.
    const std::vector<Template> all = {
        {"品番：", 0, true}, {"品名：", 100, true}, {"価格 ", 200, true}, {"スペック", 300, true}};
    struct Case {
        const char* what;
        std::vector<Template> templates;
        const char* description;
        std::vector<std::string> texts;  // empty: the picture alone
    };
    // The price is the rest of the first line after "■価格 ". The details begin at the third line,
    // leave out blank lines and end every line with CR LF. So "900円", an empty line and "A" give
    // no price, and "A\r\n" as details although the input ends without a line break.
    const Case cases[] = {
        {"all fields",
         all,
         "■価格 1,000万円\r\nline 2\r\n3LDK\r\n\r\n駅 5分\r\n",
         {"：A-1", "：南町の家", " 1,000万円", "3LDK\r\n駅 5分\r\n"}},
        {"the price line only: the スペック field is its label alone", all, "■価格 900", {"：A-1", "：南町の家", " 900", ""}},
        {"no price mark: the price is empty", all, "900円\r\n\r\nA", {"：A-1", "：南町の家", " ", "A\r\n"}},
        {"of two templates of one field only the upper one",
         {{"品名：", 100, true}, {"品名-", 0, true}},
         "",
         {"-南町の家"}},
        {"only the name, with a full-width colon", {{"品名：", 0, true}}, "", {"：南町の家"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTemplates(c.templates);
        qelQSESetting setting;
        setting.SetDocument(doc.get());
        // CreateObjects() gets the path and no Read() comes before it, so the templates it uses
        // come from the file just written. The caller owns the returned group.
        std::unique_ptr<kvoGroup> group(setting.CreateObjects(Data(c.description), templatePath));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(Texts(group.get()), c.texts);
        // The picture last, the texts under it from its left edge, 1 mm down.
        auto* image = dynamic_cast<kvoImage*>(group->GetChild(group->GetChildCount() - 1));
        ASSERT_NE(image, nullptr);
        RECT p, g;
        image->GetBoundRect(&p);
        group->GetBoundRect(&g);
        // Starts at the lowest possible value and is pulled up to the highest text. The loop stops
        // one short of the end because the last child is the picture.
        LONG top = g.bottom;
        for (int i = 0; i + 1 < group->GetChildCount(); ++i) {
            RECT r;
            group->GetChild(i)->GetBoundRect(&r);
            EXPECT_EQ(r.left, p.left);
            top = std::min(top, r.top);
        }
        if (group->GetChildCount() > 1)
            EXPECT_EQ(top, p.bottom + 10);
        // The group is built around the origin; the tolerance of 1 covers the halving of odd sums.
        // Moving it to the point of the drop is left to InsertProductObjects().
        EXPECT_NEAR((g.left + g.right) / 2, 0, 1);
        EXPECT_NEAR((g.top + g.bottom) / 2, 0, 1);
        EXPECT_TRUE(group->GetFlags() & KVO_SELECTED);
    }
}

TEST_F(ProductData, ATextBoxIsTwoFullWidthSpacesWiderThanItsLongestLine)
{
    WriteTemplates({{"スペック", 0, true}, {"品名", 100, true}});
    qelQSESetting setting;
    setting.SetDocument(doc.get());
    // スペック has the smaller top, so it becomes child 0 and 品名 child 1. The description's first two
    // lines are used up by the price and the skipped second line, which leaves the three lines
    // from "A" on.
    std::unique_ptr<kvoGroup> group(
        setting.CreateObjects(Data("■価格 1\r\n-\r\nA\r\nBBBBBBBB\r\nCC"), templatePath));
    ASSERT_NE(group, nullptr);
    auto* details = dynamic_cast<kvoText*>(group->GetChild(0));
    auto* name = dynamic_cast<kvoText*>(group->GetChild(1));
    ASSERT_TRUE(details && name);
    EXPECT_EQ(Utf8(details->GetText()), "A\r\nBBBBBBBB\r\nCC\r\n");
    // Measures a text in the same font and style by changing a clone, so the object under test
    // keeps its text and its box.
    const auto widthOf = [&](kvoText* like, const char* text) {
        std::unique_ptr<kvoText> probe(static_cast<kvoText*>(like->Clone()));
        probe->SetText(U(text));
        probe->AutoSize(TRUE);
        RECT r;
        probe->GetBoundRect(&r);
        return r.right - r.left;
    };
    const auto width = [](kvoText* t) {
        RECT r;
        t->GetBoundRect(&r);
        return r.right - r.left;
    };
    // The spaces are added to every line, so the expected width holds whichever line is the widest
    // in the font in use.
    EXPECT_EQ(width(details), widthOf(details, "A　　\r\nBBBBBBBB　　\r\nCC　　\r\n"));
    EXPECT_EQ(width(name), widthOf(name, "南町の家　　"));
    // Only the box is widened. The spaces must not end up in the text itself.
    EXPECT_EQ(Utf8(name->GetText()), "南町の家");
}

TEST_F(ProductData, OnlyPicturesOfTheListedKindsAreTaken)
{
    WriteTemplates({{"品番", 0, true}});
    // The extension decides, in either case of letters: "p.Bmp" is taken, while "p.jpeg" is
    // refused although it holds a proper JPEG. A listed extension is not enough when the file is
    // missing.
    const struct {
        const char* name;
        const char* format;  // nullptr: no file
        bool taken;
    } cases[] = {{"P.JPG", "JPG", true},     {"p.jpeg", "JPG", false},      {"p.emf", "BMP", false},
                 {"missing.bmp", nullptr, false}, {"p.Bmp", "BMP", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CString path = folder + c.name;
        if (c.format) {
            QImage image(10, 10, QImage::Format_RGB32);
            image.fill(Qt::blue);
            // The format is passed explicitly, because Qt would otherwise choose it by the suffix
            // and could not write the file named ".emf".
            ASSERT_TRUE(image.save(ToQString(path), c.format));
        }
        qelQSESetting setting;
        setting.SetDocument(doc.get());
        std::unique_ptr<kvoGroup> group(setting.CreateObjects(Data("", path), templatePath));
        EXPECT_EQ(group != nullptr, c.taken);
    }
}

TEST_F(ProductData, ADroppedRecordIsReadWithinItsBytes)
{
    // The length has to be given, as a plain literal would end at its first zero byte: "a.bmp"
    // with its zero takes 6 bytes and the five single letters take 2 each, 16 in all.
    const std::string whole = std::string("a.bmp\0b\0c\0d\0e\0f\0", 16);
    std::vector<CString> strings;
    EXPECT_TRUE(SplitProductData(whole.data(), whole.size(), strings));
    EXPECT_EQ(strings.size(), 6u);
    // Cut inside the last string, or short of it: refused.
    for (size_t size : {whole.size() - 1, whole.size() - 3, size_t(0)}) {
        EXPECT_FALSE(SplitProductData(whole.data(), size, strings)) << size;
        // The vector still holds the six strings of the successful call at first, so a refusal
        // must also empty it.
        EXPECT_TRUE(strings.empty());
    }
    // Through the view's layout: a record of five strings makes nothing.
    qelProductDataLayout layout;
    qelCatalogRecord record;
    record.fields = {picture, "b", "c", "d", "e"};
    EXPECT_EQ(layout.CreateObjects(record, view.get()), nullptr);
}

TEST_F(ProductData, AnInsertedItemIsOneUndoStepCentredOnThePoint)
{
    // Counts are compared with this starting value, so the test does not rely on an empty
    // document.
    const size_t before = Objects().size();
    struct Case {
        const char* what;
        std::vector<Template> templates;
        DWORD kind;
    };
    // A group is placed only when there is a text to go with the picture. 備考 names no field, so
    // the image is inserted by itself and its own kind is what comes back.
    const Case cases[] = {
        {"texts and picture: the group", {{"品番：", 0, true}}, KVO_KIND_GROUP},
        {"no template matches: the picture alone", {{"備考", 0, true}}, KVO_KIND_RECT | KVO_KIND_PICTURE_BIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTemplates(c.templates);
        qelQSESetting setting;
        const int steps = UndoSteps();
        kvoGraphicObject* placed = InsertProductObjects(setting, doc.get(), Data(""), templatePath, 1000, 700);
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->GetKind(), c.kind);
        // The group counts as one object, however many children it has.
        EXPECT_EQ(Objects().size(), before + 1);
        EXPECT_EQ(UndoSteps(), steps + 1);
        RECT r;
        placed->GetBoundRect(&r);
        EXPECT_NEAR((r.left + r.right) / 2, 1000, 1);
        EXPECT_NEAR((r.top + r.bottom) / 2, 700, 1);
        // A single undo must take out the picture and its texts together. It also brings the
        // document back to its first state for the next case.
        GetCareTaker().Undo();
        EXPECT_EQ(Objects().size(), before);
    }
    // A refused picture inserts nothing and takes no step.
    qelQSESetting setting;
    const int steps = UndoSteps();
    EXPECT_EQ(InsertProductObjects(setting, doc.get(), Data("", folder + "x.jpeg"), templatePath, 0, 0), nullptr);
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_EQ(Objects().size(), before);
}

// --- the settings dialog -----------------------------------------------------------------

class ProductDataDialog : public ProductData {
protected:
    // Gives null when the id belongs to no push button.
    QPushButton* ButtonOf(int id) { return qobject_cast<QPushButton*>(GetDlgItem(&dialog, id)); }
    bool On(int id) { return ButtonOf(id)->isEnabled(); }
    std::vector<std::string> Rows(QListWidget* list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
        return out;
    }
    // Acts like a user clicking a row. The focus event comes first because it is what makes the
    // dialog drop the other list's selection; the buttons are then brought in line with the new
    // row.
    void Select(QListWidget* list, int row)
    {
        QFocusEvent focus(QEvent::FocusIn);
        QCoreApplication::sendEvent(list, &focus);
        list->setCurrentRow(row);
        dialog.UpdateButtons();
    }
    qelQSESettingDialog dialog;
};

TEST_F(ProductDataDialog, FieldsAreMovedAndReorderedAndTheFileReadsBackEqual)
{
    WriteTemplates({{"品番：", 0, true}, {"品名：", 100, true}, {"価格：", 200, false}, {"スペック", 300, false}});
    qelQSESetting setting;
    setting.SetDocument(doc.get());
    ASSERT_TRUE(setting.Read(templatePath));
    dialog.SetSetting(&setting);
    // Shown and active, as it runs: the focus lands on the imported list,
    // whose selection it keeps.
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Lets the activation and its focus change arrive before the selection and the buttons are
    // looked at.
    QCoreApplication::processEvents();
    QListWidget* imported = dialog.ImportedList();
    QListWidget* other = dialog.OtherList();
    EXPECT_EQ(Rows(imported), (std::vector<std::string>{"品番", "品名"}));
    EXPECT_EQ(Rows(other), (std::vector<std::string>{"価格", "スペック"}));
    // Shown with the first imported field selected: it cannot go up.
    EXPECT_EQ(imported->currentRow(), 0);
    EXPECT_FALSE(On(IDC_QSE_UP));
    EXPECT_TRUE(On(IDC_QSE_DOWN));
    EXPECT_TRUE(On(IDC_QSE_REMOVE));
    EXPECT_FALSE(On(IDC_QSE_ADD));

    // Row 1 is the last of two, so it can go up but not down.
    Select(imported, 1);
    EXPECT_FALSE(On(IDC_QSE_DOWN));
    ButtonOf(IDC_QSE_UP)->click();
    EXPECT_EQ(Rows(imported), (std::vector<std::string>{"品名", "品番"}));
    // The selection follows the moved field, so that a second click would move the same one.
    EXPECT_EQ(imported->currentRow(), 0);

    // Taking the other list's focus clears the imported selection.
    Select(other, 1);
    EXPECT_TRUE(imported->selectedItems().isEmpty());
    EXPECT_FALSE(On(IDC_QSE_REMOVE));
    ButtonOf(IDC_QSE_ADD)->click();
    // An added field goes to the end of the imported list, and the other list selects a row that
    // is left.
    EXPECT_EQ(Rows(imported), (std::vector<std::string>{"品名", "品番", "スペック"}));
    EXPECT_EQ(Rows(other), (std::vector<std::string>{"価格"}));
    EXPECT_EQ(other->currentRow(), 0);

    // "フォント" gives スペック a label: its template says "スペック" + the text.
    Select(imported, 2);
    std::string shownLabel;
    // Takes the place of the modal text dialog. It changes the label and the colour through the
    // pointers it is given, and IDOK makes the settings dialog take them over.
    dialog.SetTextDialogRunner([&](TextDrawParams* params, COLORREF* color) {
        shownLabel = Utf8(CString(params->text));
        // Given as code page 932 bytes, because this text does not pass through U().
        params->text = "\x81\x46";  // "："
        *color = RGB(0, 0, 255);
        return IDOK;
    });
    ButtonOf(IDC_QSE_FONT)->click();
    EXPECT_EQ(shownLabel, "");
    dialog.accept();

    // The caller owns the returned setting, which carries the edits made in the dialog.
    std::unique_ptr<qelQSESetting> chosen(dialog.GetSetting());
    EXPECT_EQ(Names(*chosen), (std::vector<std::string>{"品名", "品番", "スペック"}));
    kvoText* details = chosen->FindTemplate(U("スペック"));
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(Utf8(details->GetText()), "スペック：");
    EXPECT_EQ(details->GetTextDraw()->GetColor(), RGB(0, 0, 255));
    // Stacked in the new order without gaps.
    RECT a, b, c;
    chosen->FindTemplate(U("品名"))->GetBoundRect(&a);
    chosen->FindTemplate(U("品番"))->GetBoundRect(&b);
    details->GetBoundRect(&c);
    // Equal edges, not just no overlap. Reading sorts the fields by their tops, so the order
    // chosen in the dialog survives the file only because the boxes are moved to match it.
    EXPECT_EQ(b.top, a.bottom);
    EXPECT_EQ(c.top, b.bottom);
    EXPECT_EQ(c.left, a.left);

    chosen->SetDocument(doc.get());
    ASSERT_TRUE(chosen->Save(templatePath));
    qelQSESetting back;
    ASSERT_TRUE(back.Read(templatePath));
    EXPECT_EQ(Names(back), Names(*chosen));
    EXPECT_EQ(Utf8(back.FindTemplate(U("スペック"))->GetText()), "スペック：");
    // The original setting was never touched.
    EXPECT_EQ(Names(setting), (std::vector<std::string>{"品番", "品名"}));
}

TEST_F(ProductDataDialog, CancelKeepsTheCallersSetting)
{
    ASSERT_TRUE(WriteDefaultQSESetting(templatePath));
    qelQSESetting setting;
    ASSERT_TRUE(setting.Read(templatePath));
    dialog.SetSetting(&setting);
    dialog.show();
    // Nothing has been selected by hand: the dialog opens on the first imported field, so this
    // removes 品番.
    ButtonOf(IDC_QSE_REMOVE)->click();
    EXPECT_EQ(Rows(dialog.ImportedList()), (std::vector<std::string>{"品名", "価格", "スペック"}));
    dialog.reject();
    // The list in the dialog has changed by now, but the caller's setting still has all four
    // names.
    EXPECT_EQ(Names(setting), (std::vector<std::string>{"品番", "品名", "価格", "スペック"}));
}

} // namespace
