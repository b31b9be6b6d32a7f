// The view's file output of the page: images at a resolution (identify,
// djpeg), the older screen export without the EPS device, the PDF of all
// pages (pdfinfo, qpdf, pdfimages), the EPS file with crop marks
// (Ghostscript's bbox device), and what each keeps of an older file when it
// fails. The dialogs are answered by script.
#include "ViewTestFixture.h"

#include "PixelCompare.h"
#include "RunTool.h"
#include "SymbolFixtures.h"
#include "app/CEPSDlg.h"
#include "app/qelApp.h"
#include "app/qelSaveImgSelDPI.h"
#include "app/qelTiffModule.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoOutputServices.h"
#include "drawing/model/kvoText.h"
#include "platform/textdraw/TextDrawParams.h"
#include "controls/CDialogBMPPreviewCtrl.h"
#include "controls/CDialogHeaderCtrl.h"
#include "platform/print/PrintDevices.h"
#include "platform/system/Module.h"
#include "platform/system/Registry.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/CUserInfo.h"
#include "propertydata/PropertyDataServices.h"
#include "resources/MainMenu.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

namespace {

const char* const kImageFailed = "イメージファイルの保存に失敗しました。";
const char* const kPdfFailed = "PDFファイルの保存に失敗しました。";
const char* const kPdfNoMemory = "メモリ不足のためPDFファイルの保存に失敗しました。";
const char* const kNoDevice = "CORVANEL Velloq 3 が入っていません。\nプログラムを再インストールしてください。";

void SetEpsInstalled(bool on)
{
    HKEY key = nullptr;
    const CString path = CString(kDevicesKey) + "\\" + kEpsPrinterName;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    DWORD v = on ? 1 : 0;
    RegSetValueEx(key, "Installed", REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    RegCloseKey(key);
}

QString Tool(const QString& program, const QStringList& args)
{
    bool ok = false;
    const QString out = RunTool(program, args, &ok);
    EXPECT_TRUE(ok) << program.toStdString() << " " << args.join(' ').toStdString() << ": " << out.toStdString();
    return out;
}

// Pixels of a paper side at dpi, as the device rounds it at 300 dpi.
int Pixels(int tenthsMm, int dpi)
{
    return int(std::lround(tenthsMm / 254.0 * 300) * dpi / 300);
}

class Export : public ViewInFrame {
protected:
    void SetUp() override
    {
        ViewInFrame::SetUp();
        app = std::make_unique<qelApp>();
        SetEpsInstalled(true);
        // The built module, loaded by its path; the program's bare-name
        // look-ups then find it loaded.
        module = LoadLibrary(QUARRIX_MODULE);
        ASSERT_NE(module, nullptr);
        ASSERT_TRUE(LoadTiffLibrary());
        ASSERT_TRUE(dir.isValid());
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            messages.push_back(ToQString(call.text));
            return IDOK;
        });
        SetFileDialogHook([this](const FileDialogCall& call, CString& chosen) {
            fileCalls.push_back(call);
            if (answers.empty())
                return false;
            chosen = FromQString(answers.front());
            answers.erase(answers.begin());
            return !chosen.IsEmpty();
        });
        // A red square 10 mm from the page's corner, 10 mm wide.
        AddRect(100, 100, 200, 200);
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        SetFileDialogHook(nullptr);
        qelSaveImgSelDPI::SetPresenter(nullptr);
        qelView::SetEpsDialogRunner(nullptr);
        CEPSDlg::SetPresenter(nullptr);
        qelView::SetMaxExportPixels(int64_t(1) << 28);
        app.reset();
        // Later tests find the module unloaded, as a fresh program does.
        FreeTiffLibrary();
        if (module)
            FreeLibrary(module);
        ViewInFrame::TearDown();
    }

    // The image dialog answered with a path, a resolution choice and a typed
    // custom value.
    void AnswerImageDialog(const QString& path, int mode, const QString& typed = QString())
    {
        qelSaveImgSelDPI::SetPresenter([=, this](qelSaveImgSelDPI& d) {
            imageDialogFolder = d.directory().absolutePath();
            d.setOption(QFileDialog::DontConfirmOverwrite, true);
            d.ModeButtons()->button(mode)->click();
            if (!typed.isNull()) {
                d.DpiEdit()->clear();
                QTest::keyClicks(d.DpiEdit(), typed);
            }
            d.selectFile(path);
            d.accept();
            return d.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        });
    }
    void SetPage(int index, int w, int h)
    {
        const RECT rc{0, 0, w, h};
        doc->GetCanvas()->GetPage(index)->SetPaperRect(&rc);
    }
    void AddPages(int n)
    {
        const RECT a4{0, 0, 2100, 2970};
        for (int i = 0; i < n; ++i)
            doc->GetCanvas()->InsertPage(doc->GetCanvas()->GetPageCount() - 1, new kvoPaper(&a4, view->GetViewport()));
        doc->GetCanvas()->SetCurrentPage(0);
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // The window's pixels of a logical box.
    QRect Shown(RECT r)
    {
        view->LogicalToDeviceRect(&r);
        return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).normalized();
    }
    // Scrolls as the scroll bars do until the box lies in the window's middle.
    void ScrollToMiddle(const RECT& box)
    {
        const QPoint off = Shown(box).center() - view->viewport()->rect().center();
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + off.x());
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + off.y());
    }
    // Copies of the sample page's objects, in place of the fixture's red
    // square, which would lie under them.
    void PutOnPage(const symbolfixtures::SamplePage& sample)
    {
        Page()->RemoveAllChildren();
        for (const auto& o : sample.objects) {
            kvoGraphicObject* copy = o->Clone();
            SetOwnerRecursive(copy, view->GetViewport());
            copy->Recalc();
            Page()->AddChild(copy);
        }
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList Leftovers() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // The page as each output writes it, read back as a picture at 100 dpi
    // where the output is a PDF or an EPS file.
    QImage Rasterised(const QString& pdf)
    {
        Tool("pdftoppm", {"-r", "100", "-singlefile", pdf, Path("page")});
        return QImage(Path("page") + ".ppm");
    }
    QImage ExportedImage(const char* name, int mode)
    {
        AnswerImageDialog(Path(name), mode);
        view->OnSaveAsImage();
        return QImage(Path(name));
    }
    QImage ExportedPdf(const char* name)
    {
        answers = {Path(name)};
        view->OnExportPdf();
        return Rasterised(Path(name));
    }
    QImage ExportedEps(const char* name)
    {
        qelView::SetEpsDialogRunner([](EpsDialogValues& v) {
            v.cropMarks = FALSE;
            return IDOK;
        });
        answers = {Path(name)};
        view->OnExportEps();
        Tool("gs", {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-dEPSCrop", "-r100", "-sDEVICE=ppmraw",
                    "-sOutputFile=" + Path("page") + ".ppm", Path(name)});
        return QImage(Path("page") + ".ppm");
    }

    HMODULE module = nullptr;
    std::unique_ptr<qelApp> app;
    QTemporaryDir dir;
    std::vector<QString> messages;
    std::vector<FileDialogCall> fileCalls;
    std::vector<QString> answers;
    QString imageDialogFolder;
};

TEST_F(Export, ImagesHoldThePageAtTheChosenResolution)
{
    struct Case {
        const char* name;
        int w, h; // 0.1 mm
        int mode;
        const char* typed;
        int dpi;
    } cases[] = {
        {"a4-96.BMP", 2100, 2970, 0, nullptr, 96},
        {"a4-300.JPG", 2100, 2970, 1, nullptr, 300},
        {"b4-150.BMP", 2570, 3640, 2, "150", 150},
        {"b4-96.JPG", 2570, 3640, 0, nullptr, 96},
        // A page of the user's own size goes out on A4 at true size.
        {"own-120.BMP", 1500, 1500, 2, "120", 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPage(0, c.w, c.h);
        const QString path = Path(c.name);
        AnswerImageDialog(path, c.mode, c.typed ? QString::fromLatin1(c.typed) : QString());
        view->OnSaveAsImage();
        EXPECT_TRUE(messages.empty());
        const bool own = c.w == 1500;
        const QString facts =
            Tool("identify", {"-units", "PixelsPerInch", "-format", "%w %h %[fx:round(resolution.x)] %[fx:round(resolution.y)]", path});
        EXPECT_EQ(facts.trimmed(), QString("%1 %2 %3 %3")
                                       .arg(Pixels(own ? 2100 : c.w, c.dpi))
                                       .arg(Pixels(own ? 2970 : c.h, c.dpi))
                                       .arg(c.dpi));
        if (QString(c.name).endsWith("JPG"))
            Tool("djpeg", {"-outfile", Path("decoded.ppm"), path});
        // The red square lies where 10 to 20 mm fall at that resolution.
        QImage image(path);
        ASSERT_FALSE(image.isNull());
        const int at = int(15 / 25.4 * c.dpi), outside = int(25 / 25.4 * c.dpi);
        const QColor inside = image.pixelColor(at, at);
        EXPECT_GT(inside.red(), 150);
        EXPECT_LT(inside.green(), 80);
        EXPECT_EQ(image.pixelColor(outside, outside), QColor(Qt::white));
    }
    EXPECT_EQ(Leftovers().filter(QRegularExpression("^\\.")), QStringList());
}

TEST_F(Export, AnUnknownExtensionBecomesABitmapAndTheChoicesAreStored)
{
    AnswerImageDialog(Path("x.png"), 2, "500");
    view->OnSaveAsImage();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(QFile::exists(Path("x.png.BMP")));
    EXPECT_FALSE(QFile::exists(Path("x.png")));
    EXPECT_EQ(Read(Path("x.png.BMP")).left(2), QByteArray("BM"));
    EXPECT_EQ(Tool("identify", {"-format", "%w", Path("x.png.BMP")}).toInt(), Pixels(2100, 300));

    // What the next export starts from, as a fresh start reads it.
    qelApp next;
    next.LoadSaveImageSettings();
    EXPECT_EQ(next.m_strSaveImageExt, CString("BMP"));
    EXPECT_EQ(next.m_nSaveImageMode, 2);
    EXPECT_EQ(next.m_nSaveImageDpi, 300);
    EXPECT_EQ(ToQString(app->m_strImageExportFolder), dir.path());

    AnswerImageDialog(Path("y.jpg"), 0);
    view->OnSaveAsImage();
    next.LoadSaveImageSettings();
    EXPECT_EQ(next.m_strSaveImageExt, CString("JPG"));
    EXPECT_EQ(next.m_nSaveImageMode, 0);
    EXPECT_EQ(Read(Path("y.jpg")).left(2), QByteArray("\xFF\xD8"));
}

TEST_F(Export, TheCustomResolutionKeepsToItsRangeAsItIsTyped)
{
    struct Case {
        const char* typed;
        const char* shown;
        int caret;
    } cases[] = {
        {"150", "150", -1}, {"500", "300", -1}, {"abc", "96", 0}, {"", "96", -1},
        {"1a2", "12", 1},   {"0", "96", -1},    {"2x", "2", 1},
    };
    for (const Case& c : cases) {
        int caret = -2;
        EXPECT_EQ(CleanDpiText(QString::fromLatin1(c.typed), &caret), QString::fromLatin1(c.shown)) << c.typed;
        if (c.caret >= 0)
            EXPECT_EQ(caret, c.caret) << c.typed;
    }
    struct Confirmed {
        const char* text;
        int dpi;
    } confirmed[] = {{"150", 150}, {"12", 96}, {"999", 300}, {"", 96}, {"0096", 96}};
    for (const Confirmed& c : confirmed)
        EXPECT_EQ(ClampDpi(QString::fromLatin1(c.text)), c.dpi) << c.text;

    // Typed into the dialog itself: letters leave "96", and only the custom
    // choice enables the edit.
    qelSaveImgSelDPI dialog(nullptr, CStringFromUtf8("イメージ保存"), FromQString(dir.path()), CString("a"),
                            {{CString("BMP"), CString("*.BMP")}}, 1, CString("BMP"));
    qelSaveImgSelDPI::SetPresenter([](qelSaveImgSelDPI& d) {
        EXPECT_FALSE(d.DpiEdit()->isEnabled());
        d.ModeButtons()->button(2)->click();
        EXPECT_TRUE(d.DpiEdit()->isEnabled());
        d.DpiEdit()->clear();
        QTest::keyClicks(d.DpiEdit(), "ab");
        EXPECT_EQ(d.DpiEdit()->text(), "96");
        d.DpiUp()->click();
        EXPECT_EQ(d.DpiEdit()->text(), "97");
        return IDCANCEL;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.findChildren<QRadioButton*>().size(), 3);
    for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
        EXPECT_FALSE(radio->accessibleName().isEmpty());
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.DpiEdit(), dialog.DpiUp(), dialog.DpiDown()})
        EXPECT_FALSE(w->accessibleName().isEmpty());
}

TEST_F(Export, AFailedImageWriteKeepsTheOldFileAndSaysSo)
{
    // A name so long that no file can be made beside it.
    const QString path = dir.path() + "/" + QString(250, QLatin1Char('n')) + ".BMP";
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old picture");
    }
    AnswerImageDialog(path, 0);
    view->OnSaveAsImage();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QString::fromUtf8(kImageFailed));
    EXPECT_EQ(Read(path), QByteArray("old picture"));
}

TEST_F(Export, WithoutTheEpsDeviceTheOlderExportWritesTheVisiblePart)
{
    SetEpsInstalled(false);
    view->SetFitToWindow(FALSE);
    view->SetZoom(100);
    view->OnInitialUpdate(doc.get());
    view->SetFitToWindow(FALSE);
    view->SetZoom(100);
    RECT page{0, 0, 2100, 2970};
    view->LogicalToDeviceRect(&page);
    const QRect visible = QRect(QPoint(page.left, page.top), QPoint(page.right - 1, page.bottom - 1))
                              .intersected(QRect(QPoint(0, 0), view->viewport()->size()));
    ASSERT_FALSE(visible.isEmpty());

    answers = {Path("old.bmp"), Path("old.jpg"), Path("old.gif")};
    view->OnSaveAsImage();
    view->OnSaveAsImage();
    ASSERT_EQ(fileCalls.size(), 2u);
    EXPECT_EQ(fileCalls[0].defaultExtension, CString("bmp"));
    for (const char* name : {"old.bmp", "old.jpg"}) {
        QImage image(Path(name));
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.size(), visible.size()) << name;
    }
    EXPECT_TRUE(messages.empty());
    // An extension the export does not write is reported, not skipped.
    view->OnSaveAsImage();
    EXPECT_FALSE(QFile::exists(Path("old.gif")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QString::fromUtf8(kImageFailed));
}

TEST_F(Export, APdfHasOnePicturePageOfEachPagesPaper)
{
    AddPages(2);
    SetPage(0, 2100, 2970);
    SetPage(1, 2570, 3640);
    SetPage(2, 1234, 1500); // keeps the previous page's paper
    answers = {Path("all")};
    view->OnExportPdf();
    EXPECT_TRUE(messages.empty());
    const QString pdf = Path("all.PDF");
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(fileCalls[0].defaultExtension, CString("PDF"));
    EXPECT_EQ(ToQString(fileCalls[0].title), QString::fromUtf8("PDFファイル出力"));
    const QString info = Tool("pdfinfo", {"-f", "1", "-l", "3", pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3")));
    EXPECT_TRUE(info.contains(QRegularExpression("Page\\s+1 size:.*\\(A4\\)"))) << info.toStdString();
    // B4 (257 x 364 mm) has no name of its own in pdfinfo.
    for (int page : {2, 3})
        EXPECT_TRUE(info.contains(QRegularExpression(QString("Page\\s+%1 size:\\s+72[89](\\.\\d+)? x 103[12]").arg(page))))
            << info.toStdString();
    Tool("qpdf", {"--check", pdf});
    const QStringList images = Tool("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(images.size(), 3) << images.join('\n').toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(images[i].split(' ', Qt::SkipEmptyParts).value(0).toInt(), i + 1);
    EXPECT_EQ(ToQString(app->m_strPdfFolder), dir.path());
}

TEST_F(Export, AFailedPdfKeepsTheOldFileWithTheRightMessage)
{
    AddPages(1);
    SetPage(1, 2570, 3640);
    struct Case {
        const char* what;
        QString path;
        int64_t limit;
        const char* message;
    } cases[] = {
        // The B4 page's bitmap is more than the export may take.
        {"a page that cannot be drawn", Path("old.PDF"), 4961LL * 7016 + 1, kPdfNoMemory},
        {"a file that cannot be written", dir.path() + "/" + QString(245, QLatin1Char('p')) + ".PDF", int64_t(1) << 28,
         kPdfFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile old(c.path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old pdf");
        }
        messages.clear();
        qelView::SetMaxExportPixels(c.limit);
        answers = {c.path};
        view->OnExportPdf();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], QString::fromUtf8(c.message));
        EXPECT_EQ(Read(c.path), QByteArray("old pdf"));
    }
    EXPECT_EQ(Leftovers().filter(QRegularExpression("^\\.")), QStringList());

    SetEpsInstalled(false);
    messages.clear();
    answers = {Path("never.PDF")};
    view->OnExportPdf();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QString::fromUtf8(kNoDevice));
    EXPECT_FALSE(QFile::exists(Path("never.PDF")));
}

TEST_F(Export, JapaneseNamesAndTheChosenTypeReachTheFileSystem)
{
    const QString folder = dir.filePath(QString::fromUtf8("書き出し"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString stem = folder + QString::fromUtf8("/見本");
    // JPEG chosen in the dialog and the name typed without an extension.
    qelSaveImgSelDPI::SetPresenter([&](qelSaveImgSelDPI& d) {
        d.setOption(QFileDialog::DontConfirmOverwrite, true);
        d.ModeButtons()->button(1)->click();
        d.selectNameFilter(d.nameFilters().value(1));
        d.selectFile(stem);
        d.accept();
        return d.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    view->OnSaveAsImage();
    answers = {stem};
    view->OnExportPdf();
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    const QString jpg = stem + ".JPG", pdf = stem + ".PDF";
    EXPECT_EQ(Tool("identify", {"-format", "%m %w", jpg}).trimmed(), QString("JPEG %1").arg(Pixels(2100, 300)));
    EXPECT_TRUE(Tool("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+1")));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList({QString::fromUtf8("見本.JPG"), QString::fromUtf8("見本.PDF")}));
    // The folders are remembered in the program's own spelling.
    EXPECT_EQ(ToQString(app->m_strImageExportFolder), folder);
    EXPECT_EQ(ToQString(app->m_strPdfFolder), folder);
}

TEST_F(Export, AnExportThatFailsLeavesNoFileBehind)
{
    const QString folder = dir.filePath(QString::fromUtf8("書き出し"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString image = folder + QString::fromUtf8("/見本.BMP");
    const QString pdf = folder + QString::fromUtf8("/見本.PDF");
    // A page too big to draw: nothing is written at all.
    qelView::SetMaxExportPixels(1000);
    AnswerImageDialog(image, 1);
    view->OnSaveAsImage();
    qelView::SetMaxExportPixels(int64_t(1) << 28);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QString::fromUtf8(kImageFailed));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());

    // The chosen name is a folder that holds something: the written file
    // cannot take its place, and its temporary file goes too.
    messages.clear();
    ASSERT_TRUE(QDir().mkpath(pdf));
    QFile inside(pdf + "/keep");
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();
    answers = {pdf};
    view->OnExportPdf();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QString::fromUtf8(kPdfFailed));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    EXPECT_TRUE(QFile::exists(pdf + "/keep"));
}

// The print dialog answered with OK and the values it offers.
class PrintDialogOk : public kvoOutputServices {
public:
    BOOL RunItemLockedMessage() override { return FALSE; }
    int RunPrintAddBlankDialog(BOOL, DWORD, CWnd*, kvoPrintAddBlankValues*) override { return IDOK; }
    int RunEditTextDialog(CWnd*, CString*) override { return IDCANCEL; }
    void AddToolTipForRect(CWnd*, CWnd*, const char*, const RECT*, UINT) override {}
};

// The view's pages printed with the print dialog's OK into a PDF file of
// that paper, without margins.
bool PrintToPdf(qelView* view, const QString& path, const QPageSize& paper)
{
    PrintDialogOk dialog;
    kvoOutputServices* before = GetOutputServices();
    SetOutputServices(&dialog);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(paper);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    const bool printed = view->DoPrint(&printer);
    SetOutputServices(before);
    return printed;
}

// Black ink (the red square of the fixture left out) in the page's left and
// right halves.
std::pair<int, int> InkOfHalves(const QImage& page)
{
    std::pair<int, int> ink{0, 0};
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (qRed(row[x]) < 110 && qGreen(row[x]) < 110 && qBlue(row[x]) < 110)
                ++(x < rgb.width() / 2 ? ink.first : ink.second);
    }
    return ink;
}

TEST_F(Export, BoldTextIsWiderThanRegularInEveryOutput)
{
    // The same vertical text, 15 mm characters, regular on the left half of
    // the page and bold on the right.
    const CString face = CStringFromUtf8("ＭＳ ゴシック"), text = CStringFromUtf8("見本太字見本");
    for (const auto& [left, style] : {std::pair{300, textdraw::kStyleNormal}, std::pair{1300, textdraw::kStyleBold}}) {
        TextDrawParams p;
        p.face = face.GetString();
        p.text = text.GetString();
        p.charWidth = p.charHeight = 150;
        p.style = style;
        p.direction = textdraw::kDirectionVertical;
        const RECT rc{left, 300, left + 400, 2200};
        p.rect = rc;
        auto* t = new kvoText(&rc, view->GetViewport(), &p, 0x311);
        t->SetText(text);
        Page()->AddChild(t);
    }
    struct Output {
        const char* what;
        std::function<QImage()> make;
    } outputs[] = {
        {"image export", [&] { return ExportedImage("bold.BMP", 1); }},
        {"PDF export", [&] { return ExportedPdf("bold.PDF"); }},
        {"EPS", [&] { return ExportedEps("bold.EPS"); }},
        {"printed PDF", [&] {
             EXPECT_TRUE(PrintToPdf(view, Path("printed.pdf"), QPageSize(QPageSize::A4)));
             // The text stays text.
             EXPECT_TRUE(Tool("pdftotext", {Path("printed.pdf"), "-"}).contains(QString::fromUtf8("太")));
             return Rasterised(Path("printed.pdf"));
         }},
    };
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.what);
        const QImage page = o.make();
        ASSERT_FALSE(page.isNull());
        const auto [regular, bold] = InkOfHalves(page);
        EXPECT_GT(regular, 0);
        EXPECT_GT(bold, regular * 115 / 100) << regular << " " << bold;
    }
    EXPECT_TRUE(messages.empty());
}

// The symbol table (every palette symbol at a quarter, half, once and three
// times its size, and the vertical sample) leaves each of the view's
// outputs, and reaches its window, as the page drawn on a picture shows it.
TEST_F(Export, TheSymbolTableLeavesEveryOutputAsThePictureShowsIt)
{
    using namespace symbolfixtures;
    const SamplePage sample;
    PutOnPage(sample);
    const auto rasterised = [&](const QString& pdf, int dpi) {
        Tool("pdftoppm", {"-r", QString::number(dpi), "-singlefile", pdf, Path("table")});
        // A page at 600 dpi is more than Qt reads by default.
        const int limit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(512);
        QImage page(Path("table") + ".ppm");
        QImageReader::setAllocationLimit(limit);
        return page;
    };
    // Each output is read at a resolution of its own. The PDF export is a
    // picture of the page at 600 dpi: read at any other, every edge of it is
    // averaged into greys that neither the black of a line nor the white
    // beside it matches, so it is read as it was drawn, and then differs
    // from the picture by its JPEG alone: it is held as closely as one
    // raster is to another. Other rasterisers shade edges and thin lines
    // apart: a wider share and tolerance, still far below what a wrong
    // shape, corner or glyph costs.
    constexpr int kDpi = 120, kPdfDpi = 600;
    struct Closeness {
        double share;
        int tolerance;
    };
    constexpr Closeness kOneRaster{0.03, 48}, kOtherRaster{0.1, 96};
    struct Output {
        const char* what;
        int dpi;
        Closeness close;
        std::function<QImage()> make;
    } outputs[] = {
        {"image export", kDpi, kOtherRaster, [&] {
             AnswerImageDialog(Path("table.BMP"), 2, QString::number(kDpi));
             view->OnSaveAsImage();
             return QImage(Path("table.BMP"));
         }},
        {"PDF export", kPdfDpi, kOneRaster, [&] {
             answers = {Path("table.PDF")};
             view->OnExportPdf();
             return rasterised(Path("table.PDF"), kPdfDpi);
         }},
        {"EPS", kDpi, kOtherRaster, [&] {
             qelView::SetEpsDialogRunner([](EpsDialogValues& v) {
                 v.cropMarks = FALSE;
                 return IDOK;
             });
             answers = {Path("table.EPS")};
             view->OnExportEps();
             Tool("gs", {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-dEPSCrop", "-dTextAlphaBits=4",
                         "-r" + QString::number(kDpi), "-sDEVICE=ppmraw", "-sOutputFile=" + Path("table") + ".ppm",
                         Path("table.EPS")});
             return QImage(Path("table") + ".ppm");
         }},
        {"printed PDF", kDpi, kOtherRaster, [&] {
             EXPECT_TRUE(PrintToPdf(view, Path("printed.pdf"), QPageSize(QPageSize::A4)));
             return rasterised(Path("printed.pdf"), kDpi);
         }},
    };
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.what);
        const QImage picture = sample.Picture(o.dpi);
        const QImage out = o.make();
        // The page's size, give or take the rounding of each side.
        ASSERT_NEAR(out.width(), picture.width(), 2);
        ASSERT_NEAR(out.height(), picture.height(), 2);
        std::vector<std::pair<QString, QRect>> parts;
        for (const Copy& c : sample.copies)
            parts.emplace_back(QString("%1-%2").arg(c.symbol->name).arg(int(c.k * 100)),
                               PixelsOf(c.box, o.dpi, kMargin));
        parts.emplace_back("vertical", PixelsOf(sample.sample, o.dpi, 20));
        for (const auto& [name, pixels] : parts)
            pixelcompare::ExpectAlike(picture.copy(pixels), out.copy(pixels), QString("%1-%2").arg(o.what, name),
                                      o.close.share, o.close.tolerance);
    }
    EXPECT_TRUE(messages.empty());

    // The window at 100 %: the symbols it shows whole as it opens, then
    // each one scrolled into its middle as the scroll bars do, look as the
    // page drawn with the view's own mapping. The grid is the window's own
    // and stays off; eight drawing threads cut the page into the same bands
    // on every machine.
    struct Threads {
        int old = kvoView::SetPaintThreads(8);
        ~Threads() { kvoView::SetPaintThreads(old); }
    } threads;
    doc->GetCanvas()->SetFlags(doc->GetCanvas()->GetFlags() & ~KVO_CANVAS_GRID);
    view->SetZoom(100);
    const auto shownAt = [&](const Copy& c) {
        return Shown(RECT{c.box.left - kMargin, c.box.top - kMargin, c.box.right + kMargin, c.box.bottom + kMargin});
    };
    // The symbol's part of the window, if it shows it whole.
    const auto compareShown = [&](const Copy& c, const QString& when) {
        const QImage shown = view->GetClientImage().copy();
        const QRect pixels = shownAt(c);
        if (!shown.rect().contains(pixels))
            return false;
        QImage mapped(shown.size(), QImage::Format_RGB32);
        mapped.fill(Qt::white);
        {
            CDC dc;
            dc.CreateForImage(&mapped);
            view->OnPrepareDC(&dc);
            for (const auto& o : sample.objects)
                o->OnDraw(&dc);
            dc.Flush();
        }
        pixelcompare::ExpectAlike(mapped.copy(pixels), shown.copy(pixels),
                                  QString("window-%1-%2-%3").arg(when, c.symbol->name).arg(int(c.k * 100)));
        return true;
    };
    int opened = 0;
    for (const Copy& c : sample.copies)
        opened += compareShown(c, "opened") ? 1 : 0;
    EXPECT_GT(opened, 0);
    for (const Copy& c : sample.copies) {
        ScrollToMiddle(c.box);
        EXPECT_TRUE(compareShown(c, "scrolled")) << c.symbol->name << " " << c.k << ": not shown whole";
    }
}

// A Windows metafile written by a drawing program comes out of every output
// as libwmf's wmf2gd draws the same file at the same size.
TEST_F(Export, AWindowsMetafileLeavesEveryOutputAsWmf2gdDrawsIt)
{
    const QString wmf = QString(BRINKELT_SOURCE_DIR) + "/tests/platform/image/data/wmf/clip.wmf";
    Page()->RemoveAllChildren();
    auto* picture = new kvoImage(doc->GetImagePool(), FromQString(wmf), view->GetViewport());
    ASSERT_TRUE(picture->GetImageDraw() && picture->GetImageDraw()->GetImage());
    // 80 x 60 mm at 20 mm from the page's corner.
    const RECT box{200, 200, 1000, 800};
    picture->SetRect(&box, view->GetViewport(), 0x311);
    Page()->AddChild(picture);
    constexpr int kDpi = 120;
    const QRect pixels = symbolfixtures::PixelsOf(box, kDpi, 0).adjusted(2, 2, -2, -2);
    Tool("wmf2gd", {QString("--maxwidth=%1").arg(pixels.width()), QString("--maxheight=%1").arg(pixels.height()),
                    "--maxpect", "-t", "png", "-o", Path("ref.png"), wmf});
    const QImage reference = QImage(Path("ref.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull());
    const auto rasterised = [&](const QString& pdf) {
        Tool("pdftoppm", {"-r", QString::number(kDpi), "-singlefile", pdf, Path("wmf")});
        return QImage(Path("wmf") + ".ppm");
    };
    struct Output {
        const char* what;
        std::function<QImage()> make;
    } outputs[] = {
        {"image export", [&] {
             AnswerImageDialog(Path("wmf.BMP"), 2, QString::number(kDpi));
             view->OnSaveAsImage();
             return QImage(Path("wmf.BMP"));
         }},
        {"EPS", [&] {
             qelView::SetEpsDialogRunner([](EpsDialogValues& v) {
                 v.cropMarks = FALSE;
                 return IDOK;
             });
             answers = {Path("wmf.EPS")};
             view->OnExportEps();
             Tool("gs", {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-dEPSCrop", "-r" + QString::number(kDpi),
                         "-sDEVICE=ppmraw", "-sOutputFile=" + Path("wmf") + ".ppm", Path("wmf.EPS")});
             return QImage(Path("wmf") + ".ppm");
         }},
        {"printed PDF", [&] {
             EXPECT_TRUE(PrintToPdf(view, Path("printed.pdf"), QPageSize(QPageSize::A4)));
             return rasterised(Path("printed.pdf"));
         }},
    };
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.what);
        const QImage page = o.make();
        ASSERT_FALSE(page.isNull());
        const QImage part = page.copy(pixels).scaled(reference.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        pixelcompare::ExpectAlike(reference, part, QString("wmf-%1").arg(o.what), 0.06, 64);
    }
    EXPECT_TRUE(messages.empty());
}

// Under Xvfb (BRINKELT_SHOTS names a folder) the table, words on the symbols
// included, is shown in the view, the whole page fitted to the window and at
// 100 % scrolled to its largest symbols, and the screen kept for review.
TEST_F(Export, TheSymbolTableInTheWindowShot)
{
    const QByteArray shots = qgetenv("BRINKELT_SHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "no BRINKELT_SHOTS folder";
    const symbolfixtures::SamplePage sample(true);
    PutOnPage(sample);
    top->setWindowTitle(QString::fromUtf8("記号の表"));
    view->SetFitToWindow(TRUE);
    QTest::qWait(800);
    const auto keep = [&](const char* name) {
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(shots) + "/" + name));
    };
    keep("symbol-table-fitted.png");
    view->SetZoom(100);
    // The station at three times its size, between the largest badges.
    const auto station = std::find_if(sample.copies.begin(), sample.copies.end(), [](const symbolfixtures::Copy& c) {
        return c.k == 3 && std::string(c.symbol->name) == "station";
    });
    ASSERT_NE(station, sample.copies.end());
    ScrollToMiddle(station->box);
    QTest::qWait(800);
    keep("symbol-table-100.png");
}

TEST(CropMarks, SegmentsSurroundTheTrimmedPage)
{
    // A4 portrait on its oversize paper: the page from (127, 127) to (2227, 3097).
    const auto a4 = CropMarkSegments(0x10);
    ASSERT_EQ(a4.size(), 16u);
    const std::vector<POINT> topLeft{{97, 37}, {97, 127}, {37, 127}};
    const std::vector<POINT> topCentre{{1177, 37}, {1177, 97}};
    const std::vector<POINT> bottomRight{{2317, 3127}, {2227, 3127}, {2227, 3187}};
    auto same = [](const std::vector<POINT>& a, const std::vector<POINT>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](POINT p, POINT q) {
                   return p.x == q.x && p.y == q.y;
               });
    };
    EXPECT_TRUE(same(a4[0], topLeft));
    EXPECT_TRUE(same(a4[2], topCentre));
    EXPECT_TRUE(same(a4[15], bottomRight));
    // B5 landscape: 2570 x 1820, centre (1412, 1037).
    const auto b5 = CropMarkSegments(0x400000);
    ASSERT_EQ(b5.size(), 16u);
    EXPECT_TRUE(same(b5[7], {{67, 910}, {67, 1164}}));
    EXPECT_TRUE(same(b5[9], {{2757, 910}, {2757, 1164}}));
    EXPECT_TRUE(same(b5[13], {{1285, 2007}, {1539, 2007}}));
    // Exact papers and unknown masks get none.
    EXPECT_TRUE(CropMarkSegments(0x20).empty());
    EXPECT_TRUE(CropMarkSegments(0x3).empty());
}

TEST_F(Export, AnEpsWithCropMarksLiesOnTheOversizePaper)
{
    std::vector<EpsDialogValues> shown;
    bool previewThere = false;
    qelView::SetEpsDialogRunner([&](EpsDialogValues& v) {
        shown.push_back(v);
        previewThere = QFile::exists(ToQString(v.previewFile)) && std::abs(QImage(ToQString(v.previewFile)).width() - 2100 / 254.0 * 96) <= 1;
        return IDOK;
    });
    answers = {Path("page")};
    view->OnExportEps();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].paperMask, 0x20u);
    EXPECT_FALSE(shown[0].forceMonochrome || shown[0].forceColor) << "a page goes out either way";
    EXPECT_EQ(shown[0].widthMm, 210);
    EXPECT_EQ(shown[0].heightMm, 297);
    EXPECT_TRUE(previewThere);
    EXPECT_FALSE(QFile::exists(ToQString(shown[0].previewFile)));
    const QString eps = Path("page.EPS");
    ASSERT_TRUE(QFile::exists(eps));
    EXPECT_TRUE(messages.empty());
    // The marks reach 9 mm outside the page, which lies 12.7 mm in.
    const QString box = Tool("gs", {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=bbox", eps});
    const QRegularExpressionMatch m =
        QRegularExpression("%%HiResBoundingBox: ([\\d.]+) ([\\d.]+) ([\\d.]+) ([\\d.]+)").match(box);
    ASSERT_TRUE(m.hasMatch()) << box.toStdString();
    auto mm = [&](int i) { return m.captured(i).toDouble() * 25.4 / 72; };
    EXPECT_NEAR(mm(1), 3.7, 0.5);
    EXPECT_NEAR(mm(2), 3.7, 0.5);
    EXPECT_NEAR(mm(3), 12.7 + 210 + 9, 0.5);
    EXPECT_NEAR(mm(4), 12.7 + 297 + 9, 0.5);
    EXPECT_EQ(ToQString(app->m_strEpsFolder), dir.path());
}

TEST_F(Export, CancellingTheEpsExportLeavesNothingBehind)
{
    const QString output = ToQString(EpsOutputFolder());
    const QStringList before = QDir(output).entryList(QDir::Files);
    struct Case {
        const char* what;
        bool dialogOk;
    } cases[] = {{"the EPS dialog", false}, {"the save dialog", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CString preview;
        qelView::SetEpsDialogRunner([&](EpsDialogValues& v) {
            preview = v.previewFile;
            return c.dialogOk ? IDOK : IDCANCEL;
        });
        answers.clear();
        view->OnExportEps();
        EXPECT_FALSE(QFile::exists(ToQString(preview)));
        EXPECT_EQ(QDir(output).entryList(QDir::Files), before);
        EXPECT_EQ(Leftovers(), QStringList());
        EXPECT_TRUE(messages.empty());
    }
}

// A control of the dialog by its id, wherever it sits.
template <typename W>
W* ById(QWidget* dialog, int id)
{
    for (W* w : dialog->findChildren<W*>())
        if (GetDlgCtrlID(w) == id)
            return w;
    return nullptr;
}

TEST_F(Export, TheEpsDialogWritesMonochromeWithoutMarks)
{
    bool shown = false;
    CEPSDlg::SetPresenter([&](CEPSDlg& d) {
        shown = true;
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("EPSファイル出力"));
        EXPECT_EQ(d.HeaderIcon(), UINT(IDI_ASTERISK));
        EXPECT_TRUE(d.Preview()->HasPreview());
        auto* marks = ById<QCheckBox>(&d, IDC_EPS_CROPMARKS);
        auto* mono = ById<QRadioButton>(&d, IDC_EPS_MONO);
        auto* colour = ById<QRadioButton>(&d, IDC_EPS_COLOR);
        auto* ok = ById<QPushButton>(&d, IDOK);
        if (!marks || !mono || !colour || !ok) {
            ADD_FAILURE() << "a control is missing";
            return IDCANCEL;
        }
        // The view asks for marks and colour.
        EXPECT_TRUE(marks->isChecked());
        EXPECT_TRUE(colour->isChecked());
        QTest::mouseClick(marks, Qt::LeftButton);
        QTest::mouseClick(mono, Qt::LeftButton);
        EXPECT_FALSE(d.m_bCropMarks);
        EXPECT_EQ(d.m_nColor, 1);
        QTest::mouseClick(ok, Qt::LeftButton);
        return d.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    answers = {Path("mono")};
    view->OnExportEps();
    ASSERT_TRUE(shown);
    const QString eps = Path("mono.EPS");
    ASSERT_TRUE(QFile::exists(eps));
    EXPECT_TRUE(messages.empty());
    // Only the square is drawn: 10 to 20 mm from the page's top left corner,
    // nothing outside the page.
    const QString box = Tool("gs", {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=bbox", eps});
    const QRegularExpressionMatch m =
        QRegularExpression("%%HiResBoundingBox: ([\\d.]+) ([\\d.]+) ([\\d.]+) ([\\d.]+)").match(box);
    ASSERT_TRUE(m.hasMatch()) << box.toStdString();
    auto mm = [&](int i) { return m.captured(i).toDouble() * 25.4 / 72; };
    EXPECT_NEAR(mm(1), 10, 0.5);
    EXPECT_NEAR(mm(3), 20, 0.5);
    EXPECT_NEAR(mm(2), 297 - 20, 0.5);
    EXPECT_NEAR(mm(4), 297 - 10, 0.5);
    // The file's own box is the page.
    QFile file(eps);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(4096);
    const QRegularExpressionMatch own =
        QRegularExpression("%%BoundingBox: (\\d+) (\\d+) (\\d+) (\\d+)").match(QString::fromLatin1(head));
    ASSERT_TRUE(own.hasMatch());
    EXPECT_NEAR(own.captured(3).toDouble() * 25.4 / 72, 210, 1);
    EXPECT_NEAR(own.captured(4).toDouble() * 25.4 / 72, 297, 1);
    // Monochrome: not one coloured pixel, yet the square is there in grey.
    Tool("ps2pdf", {"-dEPSCrop", eps, Path("mono.pdf")});
    Tool("pdftoppm", {"-r", "50", "-singlefile", Path("mono.pdf"), Path("mono")});
    const QImage page(Path("mono.ppm"));
    ASSERT_FALSE(page.isNull());
    int coloured = 0, dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            const int hi = std::max({qRed(c), qGreen(c), qBlue(c)}), lo = std::min({qRed(c), qGreen(c), qBlue(c)});
            coloured += hi - lo > 10;
            dark += hi < 200;
        }
    EXPECT_EQ(coloured, 0);
    EXPECT_GT(dark, 200);
}

TEST_F(Export, WithoutTheEpsDeviceTheDialogOffersOnlyCancel)
{
    SetEpsInstalled(false);
    bool shown = false;
    CEPSDlg::SetPresenter([&](CEPSDlg& d) {
        shown = true;
        EXPECT_TRUE(d.m_bNoDriver);
        EXPECT_EQ(d.HeaderIcon(), UINT(IDI_HAND));
        EXPECT_EQ(d.Header()->accessibleDescription(), QString::fromUtf8(kNoDevice));
        for (int id : {IDC_EPS_CROPMARKS, IDC_EPS_COLOR_GROUP, IDC_EPS_COLOR, IDC_EPS_MONO, IDC_EPS_PREVIEW_LABEL, IDOK})
            EXPECT_FALSE(ById<QWidget>(&d, id)->isEnabled()) << id;
        EXPECT_TRUE(ById<QWidget>(&d, IDCANCEL)->isEnabled());
        // Return or a script's accept cannot close it as output.
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted);
        return IDCANCEL;
    });
    view->OnExportEps();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(fileCalls.empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(Export, TheEpsDialogKeepsForcedAndGivenColours)
{
    struct Case {
        const char* what;
        int colour;
        BOOL forceMono, forceColour;
        int want;
        bool colourEnabled, monoEnabled;
    } cases[] = {
        {"colour", 2, FALSE, FALSE, 2, true, true},
        {"monochrome given", 1, FALSE, FALSE, 1, false, true},
        {"forced monochrome", 2, TRUE, FALSE, 1, false, true},
        {"forced colour", 1, FALSE, TRUE, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEPSDlg d;
        d.m_nColor = c.colour;
        d.m_bForceMonochrome = c.forceMono;
        d.m_bForceColor = c.forceColour;
        d.InitDialog();
        auto* colour = ById<QRadioButton>(&d, IDC_EPS_COLOR);
        auto* mono = ById<QRadioButton>(&d, IDC_EPS_MONO);
        EXPECT_EQ(d.m_nColor, c.want);
        EXPECT_EQ(colour->isChecked(), c.want == 2);
        EXPECT_EQ(mono->isChecked(), c.want == 1);
        EXPECT_EQ(colour->isEnabled(), c.colourEnabled);
        EXPECT_EQ(mono->isEnabled(), c.monoEnabled);
    }
}

TEST_F(Export, APlateOffersOnlyMonochromeAndTheWholePageBoth)
{
    const struct {
        const char* what;
        int output;
        bool colourEnabled;
    } cases[] = {{"the page as it is", 0, true}, {"a plate", 2, false}};
    view->EnterTwoColourMode();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(view->SetSeparationValues(c.output, 1, 1));
        ASSERT_TRUE(view->SetSeparationPage(0));
        bool shown = false;
        CEPSDlg::SetPresenter([&](CEPSDlg& d) {
            shown = true;
            auto* colour = ById<QRadioButton>(&d, IDC_EPS_COLOR);
            auto* mono = ById<QRadioButton>(&d, IDC_EPS_MONO);
            EXPECT_EQ(colour->isEnabled(), c.colourEnabled);
            EXPECT_EQ(mono->isChecked(), !c.colourEnabled);
            return IDCANCEL;
        });
        view->ExportTwoColourEps(0);
        EXPECT_TRUE(shown);
    }
    view->LeaveTwoColourMode();
}

TEST_F(Export, TheFileMenuEntriesReachTheView)
{
    for (UINT id : {ID_SAVE_IMAGE, ID_EXPORT_EPS, ID_EXPORT_PDF})
        EXPECT_NE(view->FindHandler(id), nullptr) << id;
    answers = {Path("menu")};
    (*view->FindHandler(ID_EXPORT_PDF))(ID_EXPORT_PDF);
    EXPECT_TRUE(QFile::exists(Path("menu.PDF")));
}

TEST_F(Export, AClickOnTheResolutionSelectsItsWholeValue)
{
    QString selected;
    qelSaveImgSelDPI::SetPresenter([&](qelSaveImgSelDPI& d) {
        d.show();
        d.ModeButtons()->button(2)->click();
        QTest::mouseClick(d.DpiEdit(), Qt::LeftButton, {}, QPoint(3, d.DpiEdit()->height() / 2));
        selected = d.DpiEdit()->selectedText();
        return IDCANCEL;
    });
    view->OnSaveAsImage();
    EXPECT_EQ(selected, "200");
}

// --- the two-colour mode's outputs ---

// The colour of the page's square (10 to 20 mm) in a picture at dpi.
QColor SquareColour(const QImage& image, int dpi)
{
    const int at = int(15 / 25.4 * dpi);
    return image.pixelColor(at, at);
}

bool Grey(const QColor& c)
{
    return std::abs(c.red() - c.green()) < 30 && std::abs(c.green() - c.blue()) < 30;
}

TEST_F(Export, TheTwoColourImageIsTheChosenPageAsSeparated)
{
    AddPages(1);
    view->EnterTwoColourMode();
    const struct {
        const char* name;
        int output;
        bool red;
    } cases[] = {{"as-printed.BMP", 0, true}, {"red-plate.BMP", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(view->SetSeparationValues(c.output, 1, 1));
        AnswerImageDialog(Path(c.name), 0);
        // The square is on the first page while the second one is shown.
        doc->GetCanvas()->SetCurrentPage(1);
        EXPECT_TRUE(view->SaveTwoColourImage(0));
        EXPECT_TRUE(messages.empty());
        QImage image(Path(c.name));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), Pixels(2100, 96));
        const QColor square = SquareColour(image, 96);
        if (c.red) {
            EXPECT_GT(square.red(), 150);
            EXPECT_LT(square.green(), 100);
        } else {
            EXPECT_TRUE(Grey(square)) << square.name().toStdString();
            EXPECT_LT(square.red(), 200);
        }
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::white));
    }
    view->LeaveTwoColourMode();
}

TEST_F(Export, TheTwoColourEpsAndPdfHoldTheSeparatedPage)
{
    AddPages(2);
    view->EnterTwoColourMode();
    ASSERT_TRUE(view->SetSeparationValues(2, 1, 1));
    ASSERT_TRUE(view->SetSeparationPage(0));
    std::vector<EpsDialogValues> shown;
    qelView::SetEpsDialogRunner([&](EpsDialogValues& v) {
        shown.push_back(v);
        v.cropMarks = FALSE;
        return IDOK;
    });
    answers = {Path("plate"), Path("plate")};
    EXPECT_TRUE(view->ExportTwoColourEps(0));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].separationMode, 1);
    EXPECT_EQ(shown[0].separationOutput, 2);
    EXPECT_EQ(shown[0].separationColour1, 1);
    EXPECT_TRUE(shown[0].forceMonochrome) << "a plate is black only";
    EXPECT_FALSE(shown[0].forceColor);
    const QString eps = Path("plate.EPS");
    ASSERT_TRUE(QFile::exists(eps));
    const QString box = Tool("gs", {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=bbox", eps});
    EXPECT_TRUE(box.contains("%%HiResBoundingBox")) << box.toStdString();

    EXPECT_TRUE(view->ExportTwoColourPdf());
    EXPECT_TRUE(messages.empty());
    const QString pdf = Path("plate.PDF");
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(Tool("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+1")));
    Tool("pdftoppm", {"-r", "50", "-singlefile", pdf, Path("plate")});
    const QImage picture(Path("plate.ppm"));
    ASSERT_FALSE(picture.isNull());
    const QColor square = SquareColour(picture, 50);
    EXPECT_TRUE(Grey(square)) << square.name().toStdString();
    EXPECT_LT(square.red(), 200);
    view->LeaveTwoColourMode();
}

TEST_F(Export, PrintingATwoColourPageMakesItCurrentAndPrintsItsPlate)
{
    AddPages(4);
    // The square goes onto page 3.
    doc->GetCanvas()->SetCurrentPage(2);
    AddRect(100, 100, 200, 200);
    doc->GetCanvas()->SetCurrentPage(0);
    view->EnterTwoColourMode();
    ASSERT_TRUE(view->SetSeparationValues(2, 1, 1));
    const QString pdf = Path("printed.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        CDC dc;
        ASSERT_TRUE(dc.CreateForPrinter(&printer));
        ASSERT_GT(dc.StartDoc("two-colour"), 0);
        kvoPrintInfo info;
        info.m_nFromPage = 1;
        info.m_nToPage = 5;
        info.m_nCurPage = 3;
        ASSERT_GT(dc.StartPage(), 0);
        view->OnPrepareDC(&dc, &info);
        view->OnPrint(&dc, &info);
        dc.EndPage();
        dc.EndDoc();
        EXPECT_EQ(view->GetCurrentPage(), doc->GetCanvas()->GetPage(2));
        EXPECT_FALSE(view->TwoColourPrintFailed());
        EXPECT_TRUE(info.m_bContinuePrinting);
    }
    Tool("pdftoppm", {"-r", "50", "-singlefile", pdf, Path("printed")});
    const QImage picture(Path("printed.ppm"));
    ASSERT_FALSE(picture.isNull());
    const QColor square = SquareColour(picture, 50);
    EXPECT_TRUE(Grey(square)) << square.name().toStdString();
    EXPECT_LT(square.red(), 200);

    // Without the EPS device no page image: the print stops instead of
    // going on with blank pages.
    SetEpsInstalled(false);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("none.pdf"));
    CDC dc;
    ASSERT_TRUE(dc.CreateForPrinter(&printer));
    ASSERT_GT(dc.StartDoc("two-colour"), 0);
    kvoPrintInfo info;
    info.m_nCurPage = 1;
    ASSERT_GT(dc.StartPage(), 0);
    view->OnPrepareDC(&dc, &info);
    view->OnPrint(&dc, &info);
    dc.EndPage();
    dc.AbortDoc();
    EXPECT_TRUE(view->TwoColourPrintFailed());
    EXPECT_FALSE(info.m_bContinuePrinting);
    EXPECT_EQ(std::unique_ptr<CBitmap>(view->RenderPageDib(0, 300)), nullptr);
    view->LeaveTwoColourMode();
}

} // namespace

// Under Xvfb (BRINKELT_SHOTS names a folder) the image-save dialog is shown
// on the real platform and its picture kept for review.
TEST(ExportDialogShot, TheImageSaveDialogShowsItsResolutionGroup)
{
    const QByteArray shots = qgetenv("BRINKELT_SHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "no BRINKELT_SHOTS folder";
    GuiApp();
    QTemporaryDir dir;
    qelSaveImgSelDPI dialog(nullptr, CStringFromUtf8("イメージ保存"), FromQString(dir.path()), CStringFromUtf8("無題"),
                            {{CStringFromUtf8("ビットマップファイル(*.BMP)"), CString("*.BMP")},
                             {CStringFromUtf8("JPEGファイル(*.JPG)"), CString("*.JPG")}},
                            1, CString("BMP"));
    dialog.m_nMode = 2;
    dialog.m_nDPI = 200;
    qelSaveImgSelDPI::SetPresenter([&](qelSaveImgSelDPI& d) {
        d.resize(760, 520);
        d.show();
        QTest::qWait(500);
        d.grab().save(QString::fromUtf8(shots) + "/image-save-dialog.png");
        EXPECT_TRUE(d.DpiEdit()->isEnabled());
        EXPECT_EQ(d.DpiEdit()->text(), "200");
        return IDCANCEL;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    qelSaveImgSelDPI::SetPresenter(nullptr);
}

namespace {

// The footer's near-white ink (the company texts are white on the band).
int FooterInk(const QImage& page)
{
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    int ink = 0;
    for (int y = rgb.height() * 87 / 100; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            ink += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
        }
    return ink;
}

} // namespace

// With a company registered, every template of our starter set shows its
// name, telephone and address in every output: the printed PDF's text holds
// them, and the picture outputs carry them in the footer.
TEST_F(Export, EveryStarterTemplateShowsTheRegisteredCompany)
{
    // The set the build drew beside the program.
    const QString set = QFileInfo(QStringLiteral(BRINKELT_BINARY)).path() + "/commondata";
    CUserInfo& info = app->m_userInfo;
    info.Company = CStringFromUtf8("ブリンケルト不動産");
    info.Branch = CStringFromUtf8("港南台店");
    info.TEL = CStringFromUtf8("045-832-1234");
    info.FAX = CStringFromUtf8("045-832-1235");
    info.ZIP = CStringFromUtf8("234-0054");
    info.Location = CStringFromUtf8("横浜市港南区港南台3-1-1");
    info.License = CStringFromUtf8("神奈川県知事(3)第12345号");
    CPropertyDataServices services(&info, &app->m_linkFile);
    SetPropertyDataServices(&services);
    struct Restore {
        ~Restore() { SetPropertyDataServices(nullptr); }
    } restore;

    const QStringList templates = QDir(set + QString::fromUtf8("/サンプル")).entryList({"*.kzb"}, QDir::Files, QDir::Name);
    ASSERT_EQ(templates.size(), 8);
    for (const QString& t : templates) {
        SCOPED_TRACE(t.toStdString());
        view->SetDocument(nullptr);
        doc = std::make_unique<kvoDocument>();
        ASSERT_TRUE(doc->OnOpenDocument(FromQString(set + QString::fromUtf8("/サンプル/") + t)));
        view->OnInitialUpdate(doc.get());
        const CSize paper = doc->GetCanvas()->GetPage(0)->GetPaperSize();
        EXPECT_TRUE(PrintToPdf(view, Path("printed.pdf"),
                               QPageSize(QSizeF(paper.cx / 10.0, paper.cy / 10.0), QPageSize::Millimeter)));
        const QString text = Tool("pdftotext", {Path("printed.pdf"), "-"});
        for (const char* shown : {"ブリンケルト不動産", "港南台店", "045-832-1234", "〒234-0054", "横浜市港南区港南台3-1-1"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("%%"))) << "no token shows";
    }

    // The picture outputs of the last template, with and without the
    // company: its texts are what lights the footer.
    const std::pair<const char*, std::function<QImage()>> outputs[] = {
        {"image export", [&] { return ExportedImage("flyer.BMP", 0); }},
        {"PDF export", [&] { return ExportedPdf("flyer.PDF"); }},
        {"EPS", [&] { return ExportedEps("flyer.EPS"); }},
    };
    for (const auto& [what, make] : outputs) {
        SCOPED_TRACE(what);
        SetPropertyDataServices(&services);
        const int with = FooterInk(make());
        CUserInfo nobody;
        CPropertyDataServices empty(&nobody, &app->m_linkFile);
        SetPropertyDataServices(&empty);
        const int without = FooterInk(make());
        EXPECT_GT(with, without * 2 + 100) << with << " " << without;
    }
    EXPECT_TRUE(messages.empty());
}
