// "QRコードの編集" offscreen: what is typed is what the preview's code reads
// back as (zbarimg), the edit's byte limit, OK only while a code exists, and
// the payload forms of the records.

#include "QRTestSupport.h"

#include "output/qelEditQRCodeDialog.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <string>

namespace {

// Drives the dialog through its own edit and buttons and checks the bitmap, settings and button
// state that result; two further tests call RenderQRBitmap and BuildQRContent directly. The
// fixture shows the dialog without a modal loop, so a test can change the text and read the
// preview straight away, while the OK and Cancel test runs DoModal and acts from a timer. Images
// reach the decoder through a temporary PNG. Bytes copies a CString by its length, so comparisons
// cover every byte, control characters included.
std::string Bytes(const CString& s)
{
    return std::string(s.GetString(), size_t(s.GetLength()));
}

// The temporary directory has to outlive the decoder's run; it is removed only after the return
// value has been computed.
std::string DecodeImage(const QImage& image)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("qr.png");
    if (!image.save(path))
        return "error: not written";
    return DecodeWithZbar(path);
}

// A key press that types text, as an input method hands it over.
void Type(QWidget* w, const QString& text)
{
    // Key code 0 leaves the text as the only content of the event. QTest::keyClicks goes through
    // Latin-1 and could not deliver a Kanji.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

// Each test gets a fresh dialog. The edit and button pointers are borrowed from it, and a missing
// or wrongly typed control gives null, which ends the test in SetUp before its body runs.
class QRDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog.show();
        edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(&dialog, IDC_QRCODE_DATA));
        ok = qobject_cast<QPushButton*>(GetDlgItem(&dialog, IDOK));
        ASSERT_TRUE(edit);
        ASSERT_TRUE(ok);
    }
    qelEditQRCodeDialog dialog;
    QPlainTextEdit* edit = nullptr;
    QPushButton* ok = nullptr;
};

TEST_F(QRDialog, ThePreviewsCodeReadsBackAsTheTypedText)
{
    const struct {
        const char* name;
        QString typed;
    } cases[] = {
        {"URL", QStringLiteral("https://www.example.co.jp/bukken/123?id=45")},
        {"telephone", QStringLiteral("TEL:03-1234-5678")},
        {"1,024 digits", QString(1024, QLatin1Char('7'))},
        {"Kanji", QStringLiteral("東京都千代田区丸の内一丁目")},
        {"mixed", QStringLiteral("駅徒歩5分 3LDK\n価格 3,980万円 http://example.jp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit->setPlainText(c.typed);
        ASSERT_TRUE(ok->isEnabled());
        // Read without running the event loop, so the code must already be renewed when
        // setPlainText returns.
        const QImage code = dialog.GetQRBitmap();
        ASSERT_FALSE(code.isNull());
        EXPECT_EQ(code.depth(), 1);
        // The expected bytes go through QRTextOfEdit because the edit holds Unicode with bare line
        // feeds, as in the mixed case, and the code holds converted bytes.
        EXPECT_EQ(DecodeImage(code), Bytes(QRTextOfEdit(c.typed)));
        // Starting values that the checks below reject, so a result left unfilled cannot pass.
        int level = -1, version = 0, module = 0, mask = -1, width = 0, height = 0;
        ASSERT_TRUE(dialog.GetPreview()->GetResult(&level, &version, &module, &mask, &width, &height));
        EXPECT_EQ(level, 1);
        EXPECT_EQ(module, 4);
        // A symbol has 17 + 4 * version modules a side, plus four of quiet zone at both edges, at
        // 4 pixels each: version 1 gives (21 + 8) * 4 = 116.
        EXPECT_EQ(width, (17 + 4 * version + 8) * 4);
        EXPECT_EQ(height, width);
        EXPECT_GE(mask, 0);
    }
}

TEST_F(QRDialog, AVersionOneCodeIs116PixelsSquareInOneBit)
{
    edit->setPlainText(QStringLiteral("ABC"));
    const QImage code = dialog.GetQRBitmap();
    EXPECT_EQ(code.size(), QSize(116, 116));
    QTemporaryDir dir;
    const QString path = dir.filePath("qr.bmp");
    ASSERT_TRUE(code.save(path, "BMP"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Just enough to reach bytes 28 and 29, the little-endian bit count: 14 bytes of file header,
    // then 14 into the info header.
    const QByteArray head = file.read(30);
    // The bit count of the BMP's header: one bit a pixel.
    EXPECT_EQ(quint8(head[28]) | quint8(head[29]) << 8, 1);
    // And as an outside reader sees it.
    if (!QStandardPaths::findExecutable("identify").isEmpty()) {
        // The tool is optional: without it on the path this check is skipped and the header check
        // above still stands.
        QProcess identify;
        identify.start("identify", {"-format", "%wx%h %z", path});
        ASSERT_TRUE(identify.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(identify.readAllStandardOutput()).trimmed(), QStringLiteral("116x116 1"));
    }
    // The quiet zone: four modules of white around the finder's black corner.
    EXPECT_EQ(code.pixelIndex(15, 15), 0);
    // Four modules of 4 pixels make 16, so pixel 15 is the last of the margin and 16 the first of
    // the finder. Index 1 is dark and 0 light.
    EXPECT_EQ(code.pixelIndex(16, 16), 1);
}

TEST_F(QRDialog, OkLivesOnlyWhileThereIsACode)
{
    EXPECT_FALSE(ok->isEnabled()) << "an empty edit";
    QTest::keyClicks(edit, QStringLiteral("a"));
    EXPECT_TRUE(ok->isEnabled());
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(ok->isEnabled());
    // Going back to an empty edit must also drop the earlier bitmap, not just disable the button.
    EXPECT_TRUE(dialog.GetQRBitmap().isNull());
}

TEST_F(QRDialog, TheEditRefusesWhatGoesPast1024BytesAndNeverHalfACharacter)
{
    const QString full(1024, QLatin1Char('1'));
    edit->setPlainText(full);
    // setPlainText leaves the cursor at the start, so this key lands before the digits: the limit
    // holds wherever text is inserted.
    QTest::keyClicks(edit, QStringLiteral("2"));
    EXPECT_EQ(edit->toPlainText(), full) << "the 1,025th byte";

    // 1,023 bytes and a Kanji of two: the Kanji is refused whole.
    const QString almost(1023, QLatin1Char('1'));
    edit->setPlainText(almost);
    Type(edit, QStringLiteral("漢"));
    EXPECT_EQ(edit->toPlainText(), almost);
    // A pasted run is cut at the last whole character that fits.
    edit->setPlainText(QString(1020, QLatin1Char('1')));
    edit->moveCursor(QTextCursor::End);
    // 1020 + 2 for "ab" + 2 for the first Kanji reaches 1024, so the second Kanji and the "c" fall
    // away. The cursor was moved to the end first, or the run would land before the digits.
    edit->insertPlainText(QStringLiteral("ab漢字c"));
    EXPECT_EQ(edit->toPlainText(), QString(1020, QLatin1Char('1')) + QStringLiteral("ab漢"));
    // A line break counts as two bytes.
    edit->setPlainText(QString(1023, QLatin1Char('1')));
    edit->moveCursor(QTextCursor::End);
    // 1023 + 2 = 1025, so the break is refused although a single-byte character would still fit.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->toPlainText(), QString(1023, QLatin1Char('1')));
    EXPECT_TRUE(ok->isEnabled());
}

TEST(QRDialogRun, OkHandsOverTheTypedTextAndCancelKeepsIt)
{
    for (const int button : {IDOK, IDCANCEL}) {
        qelEditQRCodeDialog dialog;
        // Set before DoModal, since the edit is expected to open with this text.
        dialog.m_settings.text = "前の"_sj;
        // DoModal blocks, so the clicks are queued beforehand and run once its event loop starts.
        // Capturing by reference works because the loop variables outlive that call.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<qelEditQRCodeDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("QRコードの編集"));
            auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(d, IDC_QRCODE_DATA));
            EXPECT_EQ(edit->toPlainText(), QStringLiteral("前の"));
            EXPECT_EQ(edit->accessibleName(), QStringLiteral("QRコードに埋め込むデータ"));
            edit->setPlainText(QStringLiteral("https://example.jp/\n2行目"));
            qobject_cast<QPushButton*>(GetDlgItem(d, button))->click();
        });
        EXPECT_EQ(dialog.DoModal(), button);
        // OK stores the edit's line feed as CR LF; Cancel must leave the settings as they were,
        // even though the edit was changed.
        EXPECT_EQ(dialog.m_settings.text,
                  button == IDOK ? CString("https://example.jp/\r\n2行目"_sj) : CString("前の"_sj));
    }
}

TEST(QRRender, RefusalsSayWhy)
{
    // Starts as a real image, so the null check below proves that a refusal clears the caller's
    // bitmap.
    QImage bitmap(5, 5, QImage::Format_Mono);
    int status = -1;
    EXPECT_FALSE(RenderQRBitmap(1, 0, TRUE, -1, 4, CString(), nullptr, &bitmap, &status));
    EXPECT_EQ(status, QRRenderEmpty);
    EXPECT_TRUE(bitmap.isNull());
    // More than version 40 at level M holds in bytes.
    EXPECT_FALSE(RenderQRBitmap(1, 0, TRUE, -1, 4, CString(std::string(2400, 'a').c_str()), nullptr, &bitmap,
                                &status));
    EXPECT_EQ(status, QRRenderNoFit);
    // A module size out of range draws one pixel a module.
    QRRenderResult result;
    // Size 21 falls back to 1 instead of failing: version 1 has 21 modules, plus 8 of quiet zone,
    // giving 29 pixels. The reported moduleSize is the size used, not the one asked for.
    EXPECT_TRUE(RenderQRBitmap(1, 0, TRUE, -1, 21, "A", &result, &bitmap, &status));
    EXPECT_EQ(status, QRRenderOk);
    EXPECT_EQ(bitmap.size(), QSize(29, 29));
    EXPECT_EQ(result.moduleSize, 1);
    EXPECT_EQ(result.version, 1);
}

TEST(QRContent, TheRecordFormsAsTheyAreWritten)
{
    QRPayloadRecords r;
    r.text = "plain";
    // The empty fourth and sixth fields must leave no tag or line in either contact form.
    r.contact = {"山田太郎"_sj, "やまだたろう"_sj, "03-1111-2222", "", "a@example.jp", "", "営業"_sj};
    r.mail = {"b@example.jp", "件名"_sj, "一行目\r\n二行目"_sj};
    r.bookmark = {"物件"_sj, "https://example.jp/"};
    // Format 1 gives the tagged form, 2 the line form, and 3 the line form followed directly by
    // the tagged one. The mail body keeps its line break in the tagged form but loses it in the
    // line form, where a break ends the field. Type 0 gives nothing.
    const struct {
        int format, type;
        CString expected;
    } cases[] = {
        {0, 1, "plain"},
        {1, 1, "MECARD:N:山田太郎;SOUND:やまだたろう;TEL:03-1111-2222;EMAIL:a@example.jp;NOTE:営業;;"_sj},
        {2, 1, "MEMORY:営業\r\nNAME1:山田太郎\r\nNAME2:やまだたろう\r\nTEL1:03-1111-2222\r\nMAIL1:a@example.jp\r\n"_sj},
        {1, 2, "MATMSG:TO:b@example.jp;SUB:件名;BODY:一行目\r\n二行目;;"_sj},
        {2, 2, "MAILTO:b@example.jp\r\nSUBJECT:件名\r\nBODY:一行目二行目\r\n"_sj},
        {1, 3, "MEBKM:TITLE:物件;URL:https://example.jp/;;"_sj},
        {2, 3, "物件\r\nhttps://example.jp/\r\n"_sj},
        {3, 3, "物件\r\nhttps://example.jp/\r\nMEBKM:TITLE:物件;URL:https://example.jp/;;"_sj},
        {3, 2, "MAILTO:b@example.jp\r\nSUBJECT:件名\r\nBODY:一行目二行目\r\nMATMSG:TO:b@example.jp;SUB:件名;BODY:一行目\r\n二行目;;"_sj},
        {1, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << "/" << c.type);
        EXPECT_EQ(Bytes(BuildQRContent(c.format, c.type, r)), Bytes(c.expected));
    }
    // A trail byte that looks like a line feed's neighbour stays with its lead
    // byte; the record of nothing gives nothing.
    QRPayloadRecords mail;
    mail.mail.to = "x";
    // 0x81 is a lead byte and takes 0x0a as its trail byte, so both stay; the 0x0d after them
    // stands alone and is dropped. The CR LF in the expected text is the field's own ending.
    mail.mail.body = CString("\x81\x0a\x0d", 3);
    EXPECT_EQ(Bytes(BuildQRContent(2, 2, mail)), std::string("MAILTO:x\r\nBODY:\x81\x0a\r\n"));
    EXPECT_TRUE(BuildQRContent(3, 1, QRPayloadRecords()).IsEmpty());
}

} // namespace
