/*
 * Drives the PDF password dialog and the page-picking dialog through their own widgets, against
 * small PDFs written afresh for each test. The fixture replaces the message box with a hook that
 * records text and caption and answers IDOK, so a test can compare what the user would have been
 * told. A test opens a CPdfDocumentFile and hands its address to the dialog, so the document is
 * declared first and outlives it. Where the dialog has to be on screen, RunScripted runs the
 * clicks and returns the dialog's result, which is then checked together with the recorded boxes
 * and the state left in the document.
 */
#include "DialogTestSupport.h"
#include "PdfFixtures.h"
#include "output/dlgPdfToImage.h"
#include "platform/pdf/CPdfDocumentFile.h"
#include "platform/system/FileSystem.h"
#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QApplication>
#include <QTest>

#include <sys/stat.h>

namespace {

class PdfDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pdffix::WritePdf(Path("three.pdf")));
        ASSERT_TRUE(pdffix::WritePdf(Path("one.pdf"), 1));
        // Both encrypted files are made from three.pdf, so that one has to be written first. They
        // take the same password and differ in the extraction right, which is what separates the
        // two password tests.
        ASSERT_TRUE(pdffix::Encrypt(Path("three.pdf"), Path("user.pdf"), "secret", "owner"));
        ASSERT_TRUE(pdffix::Encrypt(Path("three.pdf"), Path("nocopy.pdf"), "secret", "owner", {"--extract=n"}));
        // The hook turns the CP932 strings into UTF-8 and joins them as "text | caption", the form
        // the expectations below are written in.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            boxes.push_back(Cp932ToUtf8(call.text.GetString()) + " | " + Cp932ToUtf8(call.caption.GetString()));
            return IDOK;
        });
        dlgPdfToImage::SetOutputFolderForTest(PathFromNative(dir.path().toStdString() + "/out/"));
        QDir(dir.path()).mkdir("out");
    }
    void TearDown() override
    {
        // Both settings live outside the fixture and would reach the next test. The hook also
        // holds this fixture's pointer, so it has to go before boxes is destroyed.
        SetMessageBoxHook({});
        dlgPdfToImage::SetOutputFolderForTest(CString());
    }
    QString Path(const char* name) const { return dir.filePath(name); }
    CString CPath(const char* name) const { return PathFromNative(Path(name).toStdString()); }

    // Sends the key press to the dialog itself rather than to the focused field. sendEvent returns
    // after the event is handled, so the outcome can be checked on the next line.
    static void Enter(QWidget& dialog)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &press);
    }

    QTemporaryDir dir;
    std::vector<std::string> boxes;
};

TEST_F(PdfDialogs, TheRightPasswordOpensTheDocumentAWrongOneAsksAgain)
{
    CPdfDocumentFile pdf;
    // The first attempt without a password fails but leaves the object usable: the dialog retries
    // on the same one, which is why the page count can be read from it at the end.
    ASSERT_EQ(pdf.Open(CPath("user.pdf"), nullptr), PDF_OPEN_PASSWORD);
    dlgPdfPassWordCheck dialog(&pdf, CPath("user.pdf"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("パスワード"));
    EXPECT_EQ(dialog.size(), QSize(550, 150));
    auto* edit = FindItem<QLineEdit>(dialog, IDC_PDFPASS_EDIT);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    const int result = RunScripted<dlgPdfPassWordCheck>(dialog, [&](dlgPdfPassWordCheck& d) {
        edit->setText("wrong");
        FindItem<QPushButton>(d, IDC_PDFPASS_OK)->click();
        EXPECT_TRUE(d.isVisible()) << "a wrong password keeps the dialog";
        // Enter and Esc close nothing.
        Enter(d);
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible());
        edit->setText("secret");
        FindItem<QPushButton>(d, IDC_PDFPASS_OK)->click();
    }, IDCANCEL);
    EXPECT_EQ(result, IDOK);
    // One box for the whole script: "wrong" was still in the field when Enter was sent, so a
    // submitting Enter would have added a second.
    EXPECT_EQ(boxes, std::vector<std::string>{"パスワードが正しくありません。再度入力してください。 | PDFを読み込む"});
    EXPECT_EQ(pdf.GetPageCount(), 3);
}

TEST_F(PdfDialogs, APasswordToADocumentThatMayNotBeCopiedIsRefusedAndNothingStaysOpen)
{
    CPdfDocumentFile pdf;
    ASSERT_EQ(pdf.Open(CPath("nocopy.pdf"), nullptr), PDF_OPEN_PASSWORD);
    dlgPdfPassWordCheck dialog(&pdf, CPath("nocopy.pdf"));
    const int result = RunScripted<dlgPdfPassWordCheck>(dialog, [&](dlgPdfPassWordCheck& d) {
        FindItem<QLineEdit>(d, IDC_PDFPASS_EDIT)->setText("secret");
        FindItem<QPushButton>(d, IDC_PDFPASS_OK)->click();
    }, IDCANCEL);
    // The password is right, yet the dialog ends as cancelled. IDCANCEL is also the value handed
    // to RunScripted, so the box and the closed document are what show the refusal.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(boxes, std::vector<std::string>{std::string(kPdfRefusalUtf8) + " | " + kPdfRefusalCaptionUtf8});
    EXPECT_FALSE(pdf.IsOpen());
}

TEST_F(PdfDialogs, PagesAreChosenByTheButtonsOrATypedNumberClampedToTheDocument)
{
    CPdfDocumentFile pdf;
    ASSERT_EQ(pdf.Open(CPath("three.pdf"), nullptr), PDF_OPEN_OK);
    dlgPdfToImage dialog(&pdf);
    EXPECT_EQ(dialog.size(), QSize(365, 475));
    auto* page = FindItem<QLineEdit>(dialog, IDC_PDFIMG_PAGE);
    auto* prev = FindItem<QPushButton>(dialog, IDC_PDFIMG_PREV);
    auto* next = FindItem<QPushButton>(dialog, IDC_PDFIMG_NEXT);
    ASSERT_TRUE(page && prev && next);
    EXPECT_EQ(page->text(), "1");
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(GetDlgItem(&dialog, IDC_PDFIMG_PAGE_LABEL)->accessibleName(), QStringLiteral("/3ページを選択"));
    // The resolution stays hidden at 300 dpi.
    EXPECT_FALSE(GetDlgItem(&dialog, IDC_PDFIMG_GROUP)->isVisibleTo(&dialog));

    next->click();
    next->click();
    EXPECT_EQ(dialog.GetCurrentPage(), 3);
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(prev->isEnabled());

    // Numbers below 1 become 1 and those above 3 become 3. "x" follows "99", so its result of 1 is
    // a fallback to the first page and not the page that was current, 3.
    const struct {
        const char* typed;
        int page;
    } typed[] = {{"2", 2}, {"0", 1}, {"-4", 1}, {"99", 3}, {"x", 1}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.typed);
        page->setText(t.typed);
        Enter(dialog);
        EXPECT_EQ(dialog.GetCurrentPage(), t.page);
        EXPECT_EQ(page->text(), QString::number(t.page));
        EXPECT_EQ(prev->isEnabled(), t.page > 1);
        EXPECT_EQ(next->isEnabled(), t.page < 3);
    }
    // The preview follows: page 2 is red.
    page->setText("2");
    Enter(dialog);
    const QImage& preview = dialog.PreviewBitmap();
    EXPECT_GT(QColor(preview.pixel(165, 250)).red(), 150);
}

TEST_F(PdfDialogs, AOnePageDocumentHasNoPageButtons)
{
    CPdfDocumentFile pdf;
    ASSERT_EQ(pdf.Open(CPath("one.pdf"), nullptr), PDF_OPEN_OK);
    dlgPdfToImage dialog(&pdf);
    // Page 1 is the first and the last page at once, so both ends of the range apply.
    EXPECT_FALSE(FindItem<QPushButton>(dialog, IDC_PDFIMG_PREV)->isEnabled());
    EXPECT_FALSE(FindItem<QPushButton>(dialog, IDC_PDFIMG_NEXT)->isEnabled());
}

TEST_F(PdfDialogs, OpenWritesTheChosenPageAsANewPrivatePng)
{
    CPdfDocumentFile pdf;
    ASSERT_EQ(pdf.Open(CPath("three.pdf"), nullptr), PDF_OPEN_OK);
    dlgPdfToImage dialog(&pdf);
    const int result = RunScripted<dlgPdfToImage>(dialog, [](dlgPdfToImage& d) {
        FindItem<QPushButton>(d, IDC_PDFIMG_NEXT)->click();
        FindItem<QPushButton>(d, IDC_PDFIMG_OPEN)->click();
    }, IDCANCEL);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(boxes.empty());
    const QString png = QString::fromStdString(NativePath(dialog.GetResultPath()));
    EXPECT_TRUE(QFileInfo(png).fileName().startsWith("_Brinkelt_temp_PDFImage")) << png.toStdString();
    EXPECT_TRUE(png.endsWith(".png"));
    const QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    // Page 2, A3 landscape, at 300 dpi.
    EXPECT_NEAR(picture.width(), 4961, 2);
    EXPECT_NEAR(picture.height(), 3508, 2);
    struct stat st {};
    ASSERT_EQ(::stat(png.toLocal8Bit().constData(), &st), 0);
    // The mask drops the file type bits; 0600 means the owner may read and write, and nobody else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PdfDialogs, APngThatCannotBeWrittenKeepsTheDialogOpen)
{
    CPdfDocumentFile pdf;
    ASSERT_EQ(pdf.Open(CPath("three.pdf"), nullptr), PDF_OPEN_OK);
    // Replaces the folder from SetUp before the dialog is built. Nothing creates this one, so the
    // write has to fail.
    dlgPdfToImage::SetOutputFolderForTest(CPath("missing-folder/"));
    dlgPdfToImage dialog(&pdf);
    bool stayed = false;
    const int result = RunScripted<dlgPdfToImage>(dialog, [&](dlgPdfToImage& d) {
        FindItem<QPushButton>(d, IDC_PDFIMG_OPEN)->click();
        stayed = d.isVisible();
    }, IDCANCEL);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(dialog.GetResultPath().IsEmpty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("| PDFを読み込む"), std::string::npos);
}

TEST_F(PdfDialogs, AResolutionOutsideTheRangeIsRefused)
{
    CPdfDocumentFile pdf;
    ASSERT_EQ(pdf.Open(CPath("one.pdf"), nullptr), PDF_OPEN_OK);
    dlgPdfToImage dialog(&pdf);
    dialog.OnResolutionChoice(1);
    EXPECT_FALSE(GetDlgItem(&dialog, IDC_PDFIMG_DPI_EDIT)->isEnabled());
    dialog.OnResolutionChoice(2);
    EXPECT_TRUE(GetDlgItem(&dialog, IDC_PDFIMG_DPI_EDIT)->isEnabled());
    // The spin box keeps 96..300 itself; a value past it can only come from
    // the field, which the check still guards.
    auto* spin = FindItem<QSpinBox>(dialog, IDC_PDFIMG_DPI_EDIT);
    // QSpinBox clamps setValue to its range, so without the wider one 301 would turn into the
    // maximum and the check in OnOpen would not be reached.
    spin->setRange(1, 1000);
    spin->setValue(301);
    dialog.OnOpen();
    EXPECT_EQ(boxes, std::vector<std::string>{"読み込みサイズは96dpi～300dpiの整数値を入力してください。 | 読み込みサイズ"});
    EXPECT_TRUE(dialog.GetResultPath().IsEmpty());
    // The lower bound itself is accepted, and by the same dialog that has just refused a value.
    spin->setValue(96);
    dialog.OnOpen();
    EXPECT_EQ(dialog.GetDpi(), 96);
    EXPECT_FALSE(dialog.GetResultPath().IsEmpty());
}

} // namespace
