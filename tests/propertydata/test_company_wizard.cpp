// The company-information wizard: its pages over the record, the stored
// pictures under 自社情報/Backup, and the confirmation page with its previews.
#include "PropertyDataTestSupport.h"

#include "controls/CHtmlCtrl.h"
#include "platform/image/CDib.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/CompanyInfoSeed.h"
#include "propertydata/dlgUserInputMainSheet.h"
#include "propertydata/dlgUserInputPages.h"
#include "resources/PropertyDataIds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>

namespace {

// Runs each test on a common data folder of its own and collects message boxes instead of showing
// them. A test that expects no complaint checks that m_boxes is empty.
class CompanyWizardTest : public CommonDataFolderTest {
protected:
    void SetUp() override
    {
        CommonDataFolderTest::SetUp();
        // The hook captures this fixture, so TearDown has to remove it before the object goes; a
        // later box would otherwise write into a dead vector.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            m_boxes.push_back(ToQString(call.caption) + "|" + ToQString(call.text));
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        CommonDataFolderTest::TearDown();
    }

    QString path(const QString& name) const { return m_root.filePath(name); }
    CString cpath(const QString& name) const { return FromQString(path(name)); }
    QString backup(const QString& name) const { return path("自社情報/Backup/" + name); }

    // A picture file of that size.
    QString picture(const QString& name, int w, int h) const
    {
        // Makes the parent folder when needed and overwrites a file of that name, so a test can
        // call it again to restore a picture that was removed.
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        EXPECT_TRUE(image.save(p));
        return p;
    }

    static dlgUserInputPage* page(dlgUserInputMainSheet& sheet)
    {
        // An unchecked cast: it relies on the sheet's current page being one of the input pages.
        return static_cast<dlgUserInputPage*>(sheet.GetCurrentPage());
    }

    // Presses a button of the confirmation dialog once it shows.
    static void answerConfirmation(unsigned button, QString* shownText = nullptr)
    {
        // Has to be called before the command that opens the confirmation, because that command
        // blocks in the modal dialog. The zero timer then fires in the dialog's event loop.
        // shownText is written there, so it must outlive the call.
        QTimer::singleShot(0, [button, shownText] {
            auto* dialog = qobject_cast<dlgUserInputPage4*>(QApplication::activeModalWidget());
            // Inside the lambda this leaves the lambda and not the test, so the button is not
            // pressed if another dialog is active.
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("自社情報の登録 - 確認"));
            EXPECT_EQ(dialog->GetBrowser()->contextMenuPolicy(), Qt::NoContextMenu);
            // The HTML control took the place and id of the page's item.
            EXPECT_EQ(GetDlgItem(dialog, IDC_CONFIRM_BROWSER), dialog->GetBrowser());
            EXPECT_EQ(dialog->findChildren<QLabel*>(QStringLiteral("IDC_%1").arg(IDC_CONFIRM_BROWSER)).size(), 0);
            if (shownText)
                *shownText = dialog->GetBrowser()->toPlainText();
            // Buttons are found by their object name, which is IDC_ followed by the numeric id.
            // The click ends the dialog and lets the blocked command return.
            dialog->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(button))->click();
        });
    }

    // Each entry is the caption, a bar and the text, in the order the boxes came up.
    std::vector<QString> m_boxes;
};

// An object file whose preview is a w x h bitmap; length overrides the
// stored length of the preview when not 0.
QByteArray objectFile(int w, int h, uint32_t length = 0)
{
    CDib dib;
    EXPECT_TRUE(dib.Create(w, h, 24));
    QByteArray bytes;
    // Writes the low byte first whatever the host's byte order: 91530 is 0001658Ah and goes out as
    // 8A 65 01 00.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char(v >> (8 * i)));
    };
    put32(91530);
    bytes.append("image", 5);
    // The stored length normally equals the bytes that follow. An override changes this field
    // alone and not the data, which makes a file that claims more than it holds.
    put32(length ? length : uint32_t(dib.GetSize()));
    bytes.append(reinterpret_cast<const char*>(dib.GetPacked()), int(dib.GetSize()));
    return bytes;
}

} // namespace

// Goes through the whole wizard with a stored record: page one, page two, confirmation, register.
// Nothing is edited, so the record read back has to equal the one stored and the map picture has
// to stay where it is.
TEST_F(CompanyWizardTest, NextTwiceAndRegisterKeepsTheRecordAndItsPictures)
{
    const QString map = picture("自社情報/Backup/簡易地図_map.png", 40, 30);
    CUserInfo stored;
    stored.Company = "桜ヶ丘不動産"_sj;
    stored.TEL = "03-1234-5678";
    // The two licences are parted by a lone LF on purpose; the edit field, the file and the reader
    // each treat line ends differently.
    stored.License = "国土交通大臣 (1) 第1111号\n東京都知事 (2) 第2222号"_sj;
    stored.map = FromQString(map);
    ASSERT_TRUE(stored.Save());
    ASSERT_TRUE(WriteBytes(path("自社情報/User.html"), "<html><%=Company=%></html>"));

    dlgUserInputMainSheet sheet;
    sheet.OnInitDialog();
    // A stored picture shows as the marker and not as its path, which lets StorePicture tell an
    // untouched choice from a newly chosen file.
    EXPECT_EQ(sheet.Choice(dlgUserInputMainSheet::kMap), PictureKeptMarker());
    ASSERT_EQ(sheet.GetCurrentPageIndex(), 1);
    EXPECT_EQ(page(sheet)->GetText(IDC_UI_COMPANY), "桜ヶ丘不動産"_sj);
    EXPECT_TRUE(page(sheet)->Button(IDC_PAGE_BACK)->isHidden());

    // The licence's lone LF shows as a line break, and a round trip adds no line.
    for (int round = 0; round < 2; ++round) {
        // Round 0 goes to page two and back to page one; round 1 stays on page two, from where the
        // next kNext opens the confirmation.
        sheet.OnPageCommand(dlgUserInputMainSheet::kNext);
        ASSERT_EQ(sheet.GetCurrentPageIndex(), 2);
        EXPECT_EQ(page(sheet)->GetText(IDC_UI_LICENSE), "国土交通大臣 (1) 第1111号\r\n東京都知事 (2) 第2222号"_sj);
        EXPECT_EQ(page(sheet)->GetText(IDC_UI_MAP), PictureKeptMarker());
        if (round == 0)
            sheet.OnPageCommand(dlgUserInputMainSheet::kBack);
    }
    QString shown;
    answerConfirmation(IDC_PAGE_NEXT, &shown);
    sheet.OnPageCommand(dlgUserInputMainSheet::kNext);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(shown.contains(QStringLiteral("桜ヶ丘不動産"))) << shown.toStdString();

    CUserInfo read;
    ASSERT_TRUE(read.Load());
    EXPECT_EQ(read.Company, stored.Company);
    // The file keeps CR LF; its reader hands the lines back with LF.
    EXPECT_EQ(read.License, stored.License);
    // The choice still held the marker at registration, so the field keeps its old path and no new
    // copy is made.
    EXPECT_EQ(read.map, stored.map);
    EXPECT_TRUE(QFileInfo::exists(map));
    EXPECT_TRUE(m_boxes.empty());
}

// Back on the confirmation returns to page one with the typed text intact, and leaving the wizard
// afterwards keeps neither the company name nor the logo.
TEST_F(CompanyWizardTest, CorrectGoesBackToPageOneAndCancelStoresNothing)
{
    const QString logo = picture("pictures/logo.png", 50, 50);
    QString folder;
    {
        dlgUserInputMainSheet sheet;
        sheet.SetStartEmpty(TRUE);
        sheet.OnInitDialog();
        // Started empty, the record is written at once.
        EXPECT_TRUE(QFileInfo::exists(path("自社情報/User.xdb")));
        page(sheet)->SetText(IDC_UI_COMPANY, "新しい会社"_sj);
        sheet.OnPageCommand(dlgUserInputMainSheet::kNext);
        page(sheet)->SetText(IDC_UI_LOGO, FromQString(logo));
        answerConfirmation(IDC_PAGE_BACK);
        sheet.OnPageCommand(dlgUserInputMainSheet::kNext);
        EXPECT_EQ(sheet.GetCurrentPageIndex(), 1);
        EXPECT_EQ(page(sheet)->GetText(IDC_UI_COMPANY), "新しい会社"_sj);
        // The folder's name is noted while the sheet lives, because the last check needs it after
        // the sheet has been destroyed at the end of this block.
        folder = ToQString(sheet.GetTempFolder());
        EXPECT_TRUE(QFileInfo::exists(ToQString(sheet.GetPagePath())));
        EXPECT_TRUE(QFileInfo::exists(ToQString(sheet.GetPreviewPath(dlgUserInputMainSheet::kLogo))));
        sheet.reject();
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
    }
    // The logo was chosen and even previewed, yet no Backup folder exists: pictures are copied
    // there on registration, not on choice.
    EXPECT_FALSE(QFileInfo::exists(path("自社情報/Backup")));
    // The file itself exists since the empty start, so loading succeeds and the company is blank.
    CUserInfo read;
    ASSERT_TRUE(read.Load());
    EXPECT_TRUE(read.Company.IsEmpty());
    // The page and the previews go with the wizard.
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(CompanyWizardTest, StoringAPictureCopiesRemovesOrKeepsIt)
{
    const QString chosen = picture("pictures/new.png", 20, 20);
    const QString oldCopy = picture("自社情報/Backup/ロゴ_old.png", 10, 10);
    const CString kind = "ロゴ"_sj;
    // Each case starts with field pointing at the old copy and differs in the choice alone. A copy
    // is named after the kind, an underscore and the source's file name, so new.png becomes
    // ロゴ_new.png.
    const struct {
        const char* what;
        QString choice;
        QString expectField; // empty: the field is emptied
        bool oldRemains;
    } cases[] = {
        {"a new file replaces the old copy", chosen, backup("ロゴ_new.png"), false},
        {"an empty choice removes it", QString(), QString(), false},
        {"the stored file itself keeps it", oldCopy, oldCopy, true},
        {"the marker keeps it", ToQString(PictureKeptMarker()), oldCopy, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases delete the old copy and the first one leaves a new copy behind. Both are
        // reset here so that no case depends on the one before it.
        picture("自社情報/Backup/ロゴ_old.png", 10, 10);
        QFile::remove(backup("ロゴ_new.png"));
        dlgUserInputMainSheet sheet;
        CString choice = FromQString(c.choice), field = FromQString(oldCopy);
        sheet.StorePicture(kind, choice, field);
        EXPECT_EQ(ToQString(field), c.expectField);
        EXPECT_EQ(QFileInfo::exists(oldCopy), c.oldRemains);
        // The contents are compared just for the case that copies; in the other cases the field is
        // empty or still names the old file.
        if (c.expectField == backup("ロゴ_new.png")) {
            EXPECT_EQ(ReadBytes(c.expectField), ReadBytes(chosen));
        }
    }
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(CompanyWizardTest, AFailedCopyKeepsTheStoredPictureAndSaysSo)
{
    const QString oldCopy = picture("自社情報/Backup/簡易地図_old.png", 10, 10);
    const QString chosen = picture("pictures/new.png", 20, 20);
    // A folder where the copy should go fails the copy even for root, as a
    // read-only Backup folder does for a user.
    ASSERT_TRUE(QDir().mkpath(backup("簡易地図_new.png")));
    dlgUserInputMainSheet sheet;
    CString choice = FromQString(chosen), field = FromQString(oldCopy);
    sheet.StorePicture("簡易地図"_sj, choice, field);
    // The field and the old file both survive, which means the old copy may be removed only after
    // the new one has been written.
    EXPECT_EQ(ToQString(field), oldCopy);
    EXPECT_TRUE(QFileInfo::exists(oldCopy));
    // The size is asserted first because the next line reads element 0.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], QStringLiteral("簡易地図ファイルの作成|画像ファイルの作成に失敗しました。\nもう一度簡易地図の設定を行ってください。"));
}

TEST_F(CompanyWizardTest, APortraitOfThePaletteGoesWithItsObjectFile)
{
    const QString gmv = path("似顔絵/man.gmv");
    ASSERT_TRUE(WriteBytes(gmv, "portrait"));
    ASSERT_TRUE(WriteBytes(path("似顔絵/man.dmv"), objectFile(60, 60)));
    dlgUserInputMainSheet sheet;
    CString choice = FromQString(gmv), field;
    sheet.StorePicture("似顔絵"_sj, choice, field);
    EXPECT_EQ(ToQString(field), backup("似顔絵_man.gmv"));
    EXPECT_EQ(ReadBytes(backup("似顔絵_man.dmv")), objectFile(60, 60));
    // Removing it takes both files.
    choice.Empty();
    // field still holds the path of the copy from the first call. That path, together with an
    // empty choice, tells the method which pair of files to delete.
    sheet.StorePicture("似顔絵"_sj, choice, field);
    EXPECT_FALSE(QFileInfo::exists(backup("似顔絵_man.gmv")));
    EXPECT_FALSE(QFileInfo::exists(backup("似顔絵_man.dmv")));
}

// The record names a picture that no longer exists. For ロゴ a default object file is there and is
// copied into Backup; for 似顔絵 none is, so field and choice both end up empty.
TEST_F(CompanyWizardTest, AMissingStoredPictureFallsBackToTheDefault)
{
    ASSERT_TRUE(WriteBytes(path("自社情報/デフォルト/ロゴ.dmv"), objectFile(60, 60)));
    dlgUserInputMainSheet sheet;
    CString choice, field = cpath("gone.png");
    sheet.RestorePicture("ロゴ"_sj, choice, field);
    // The default's copy carries the bare kind as its name, without the underscore and source name
    // a chosen picture gets.
    EXPECT_EQ(ToQString(field), backup("ロゴ.dmv"));
    // With the marker set, a later StorePicture keeps the restored copy as if it had been stored
    // all along.
    EXPECT_EQ(choice, PictureKeptMarker());
    EXPECT_EQ(ReadBytes(backup("ロゴ.dmv")), objectFile(60, 60));
    choice.Empty();
    field = cpath("gone.png");
    sheet.RestorePicture("似顔絵"_sj, choice, field);
    EXPECT_TRUE(field.IsEmpty());
    EXPECT_TRUE(choice.IsEmpty());
}

TEST_F(CompanyWizardTest, TheConfirmationPageFillsTheTemplateInCodePage932)
{
    // The Branch value looks like a placeholder itself. It has to come out escaped and must not be
    // filled in a second time, so inserted values are not scanned again. Names match by case:
    // company in lower case is no field and stays as it stands.
    const struct {
        const char* what;
        QByteArray templ;
        QByteArray page;
    } cases[] = {
        {"twice, and escaped", "<html><p><%=Company=%>|<%=Company=%></p></html>",
         "<html><p>A&lt;b&gt;&amp;|A&lt;b&gt;&amp;</p></html>"},
        {"lower case stays", "<html><%=company=%><%=Branch=%></html>", "<html><%=company=%>&lt;%=Company=%&gt;</html>"},
        {"cut after </html>, lines joined", "<html>\r\n<%=License=%>\n</html>tail", "<html>L1<BR>L2</html>"},
        {"without </html> whole", "<p><%=line&station=%>", "<p>" + QByteArray(("本線　駅"_sj).GetString())},
        {"no template", QByteArray(), QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path("自社情報/User.html"));
        // A null templ stands for a missing User.html, where the page is still built but comes out
        // empty. isNull keeps that apart from a template that is there.
        if (!c.templ.isNull()) {
            ASSERT_TRUE(WriteBytes(path("自社情報/User.html"), c.templ));
        }
        dlgUserInputMainSheet sheet;
        sheet.GetRecord().Company = "A<b>&";
        sheet.GetRecord().Branch = "<%=Company=%>";
        // The break inside the value becomes <BR>, while line breaks of the template itself are
        // dropped.
        sheet.GetRecord().License = "L1\r\nL2";
        // The line&station placeholder puts these two together with a full-width space between
        // them.
        sheet.GetRecord().line = "本線"_sj;
        sheet.GetRecord().station = "駅"_sj;
        ASSERT_TRUE(sheet.BuildConfirmationPage());
        EXPECT_EQ(ReadBytes(ToQString(sheet.GetPagePath())), c.page);
    }
}

TEST_F(CompanyWizardTest, PreviewsAreJpegFilesOfTheFittedSize)
{
    ASSERT_TRUE(WriteBytes(path("thumb.dmv"), objectFile(60, 60)));
    ASSERT_TRUE(WriteBytes(path("damaged.dmv"), objectFile(60, 60, 0x7FFFFFF0)));
    ASSERT_TRUE(WriteBytes(path("broken.png"), "not a picture"));
    // Pictures larger than 350 in either direction shrink to fit with their proportions kept: 2000
    // x 1000 is scaled by 350/2000 to 350 x 175, and 100 x 1000 by 350/1000 to 35 x 350. One of
    // 200 x 150 fits and keeps its size. The 60 x 60 preview of an object file comes out as 100 x
    // 100.
    const struct {
        QString source;
        QSize size; // empty: no preview
    } cases[] = {
        {picture("wide.png", 2000, 1000), QSize(350, 175)},
        {picture("tall.bmp", 100, 1000), QSize(35, 350)},
        {path("thumb.dmv"), QSize(100, 100)},
        {picture("mid.png", 200, 150), QSize(200, 150)},
        {path("damaged.dmv"), QSize()},
        {path("broken.png"), QSize()},
    };
    dlgUserInputMainSheet sheet;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const CString tag = sheet.MakeImageTag(FromQString(c.source), dlgUserInputMainSheet::kMap);
        // A source that cannot be read, or whose stored length runs past the end of the file,
        // gives an empty tag in place of an error.
        if (c.size.isEmpty()) {
            EXPECT_TRUE(tag.IsEmpty());
            continue;
        }
        // The preview path depends on the slot and not on the source, so each case writes over the
        // preview of the one before.
        const QString preview = ToQString(sheet.GetPreviewPath(dlgUserInputMainSheet::kMap));
        EXPECT_EQ(ToQString(tag), "<img src=\"" + preview + "\">");
        QImageReader reader(preview);
        // The format is read from the file's contents, so a .bmp or .png source merely copied over
        // would be noticed.
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), c.size);
    }
}

TEST_F(CompanyWizardTest, TheShippedTemplateMakesAValidPageInCodePage932)
{
    // Seeding succeeds because the test's data folder has no company folder yet.
    ASSERT_TRUE(SeedCompanyInfoFolder());
    // The default pictures give previews of their own.
    for (const char* kind : {"簡易地図", "ロゴ", "似顔絵"}) {
        dlgUserInputMainSheet sheet;
        const CString source = cpath(QStringLiteral("自社情報/デフォルト/%1.dmv").arg(QString::fromUtf8(kind)));
        EXPECT_FALSE(sheet.MakeImageTag(source, dlgUserInputMainSheet::kMap).IsEmpty()) << kind;
        EXPECT_EQ(QImageReader(ToQString(sheet.GetPreviewPath(dlgUserInputMainSheet::kMap))).size(), QSize(100, 100));
    }
    // A folder that is there already is left as the user keeps it.
    ASSERT_TRUE(QFile::remove(path("自社情報/User.html")));
    EXPECT_FALSE(SeedCompanyInfoFolder());
    EXPECT_FALSE(QFileInfo::exists(path("自社情報/User.html")));
    // Since seeding leaves an existing folder alone, the template removed above has to be written
    // back by hand before a page can be built from it.
    ASSERT_TRUE(WriteBytes(path("自社情報/User.html"), CompanyInfoTemplateText().GetString()));

    dlgUserInputMainSheet sheet;
    sheet.GetRecord().Company = "桜ヶ丘不動産 <b>&"_sj;
    sheet.GetRecord().License = "一\r\n二"_sj;
    // Choice returns a reference, so this sets the logo just as a pick on the page would. The file
    // lies outside Backup and is not copied; the page needs its preview alone.
    sheet.Choice(dlgUserInputMainSheet::kLogo) = FromQString(picture("logo.png", 40, 20));
    ASSERT_TRUE(sheet.BuildConfirmationPage());
    const QString page = ToQString(sheet.GetPagePath());
    int code = -1;
    // Both tools read the finished file from outside the program: xmllint parses it as HTML, and
    // iconv stops with an error at bytes that are not valid in code page 932.
    RunTool("xmllint", {"--html", "--noout", page}, &code);
    EXPECT_EQ(code, 0);
    const QByteArray utf8 = RunTool("iconv", {"-f", "CP932", "-t", "UTF-8", page}, &code);
    EXPECT_EQ(code, 0);
    const QString text = QString::fromUtf8(utf8);
    EXPECT_TRUE(text.contains(QStringLiteral("桜ヶ丘不動産 &lt;b&gt;&amp;")));
    EXPECT_TRUE(text.contains(QStringLiteral("一<BR>二")));
    EXPECT_TRUE(text.contains("<img src=\"" + ToQString(sheet.GetPreviewPath(dlgUserInputMainSheet::kLogo)) + "\">"));
    // Fields left empty in the record have to vanish from the page too, so no placeholder of the
    // shipped template may be left over.
    EXPECT_FALSE(text.contains("<%="));
}
