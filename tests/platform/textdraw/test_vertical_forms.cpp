// Vertical writing with the face's own vertical forms: small kana, the
// long-vowel mark, brackets and punctuation drawn as the font sets them in a
// vertical line, on pixels and in PDF, while horizontal text keeps its glyphs.
#include "PdfFixtures.h"
#include "PixelCompare.h"
#include "TextDrawSupport.h"
#include "RunTool.h"
#include "VerticalReference.h"

#include "platform/gdi/VerticalGlyphs.h"
#include "platform/text/Cp932.h"
#include "platform/textdraw/TextLayout.h"

#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const char* const kSample = "「桜ヶ丘ショッピングー（駅前）」";

// The sample in one column at the right of a 60-pixel-wide strip, 40-pixel
// characters, drawn by qelDrawText on an image with a DC on it.
QImage Drawn(const char* utf8, int style = textdraw::kStyleNormal)
{
    const CString text(Utf8ToCp932(utf8));
    Canvas c(60, 700);
    TextDrawParams p = Params(&c.dc, text, RECT{10, 10, 50, 690}, 40);
    p.direction = textdraw::kDirectionVertical;
    p.style = style;
    qelDrawText(&p, 0);
    return c.Image();
}

QImage Reference(const char* utf8)
{
    QImage image(60, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    EXPECT_TRUE(verticalreference::Draw(painter, verticalreference::FontFile(QStringLiteral("IPAGothic")),
                                        QString::fromUtf8(utf8), 30, 10, 40));
    return image;
}

} // namespace

TEST(VerticalForms, TheSampleIsSetAsTheFontSetsItVertically)
{
    pixelcompare::ExpectAlike(Reference(kSample), Drawn(kSample), QStringLiteral("vertical-sample"), 0.02);
}

// A PDF (a printed page) keeps the forms, and each reads back as its own
// character: a search or a copy finds the whole line, in order.
TEST(VerticalForms, APdfKeepsTheFormsAndReadsBackEveryCharacter)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("vertical.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(96);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(60 * 25.4 / 96, 700 * 25.4 / 96), QPageSize::Millimeter),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        const CString text(Utf8ToCp932(kSample));
        CDC dc;
        ASSERT_TRUE(dc.CreateForPdf(&writer));
        dc.StartDoc("vertical");
        dc.StartPage();
        TextDrawParams p = Params(&dc, text, RECT{10, 10, 50, 690}, 40);
        p.direction = textdraw::kDirectionVertical;
        qelDrawText(&p, 0);
        dc.EndPage();
        dc.EndDoc();
    }
    bool ok = false;
    QString words = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &ok);
    ASSERT_TRUE(ok) << words.toStdString();
    words.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_EQ(words.toStdString(), std::string(kSample));

    const QString picture = dir.filePath(QStringLiteral("page"));
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-singlefile"),
                                         QStringLiteral("-png"), pdf, picture},
            &ok);
    ASSERT_TRUE(ok);
    const QImage page = QImage(picture + QStringLiteral(".png")).copy(0, 0, 60, 700);
    pixelcompare::ExpectAlike(Reference(kSample), page, QStringLiteral("vertical-pdf"), 0.02);
}

TEST(VerticalForms, EachFormAloneStandsWhereTheFontPutsIt)
{
    // One character at a time, so that a fault names its character; the
    // ideograph is the control that every face sets the same either way.
    for (const char* ch : {"ヶ", "ヵ", "ぁ", "っ", "ゃ", "ョ", "ー", "（", "）", "「", "」", "、", "。", "〜", "…", "桜"}) {
        SCOPED_TRACE(ch);
        pixelcompare::ExpectAlike(Reference(ch), Drawn(ch), QStringLiteral("vertical-") + QString::fromUtf8(ch), 0.02);
    }
}

TEST(VerticalForms, TheFaceGivesItsAlternatesOnlyWhereItHasThem)
{
    QFont font;
    font.setFamily(QStringLiteral("IPAGothic"));
    font.setPixelSize(40);
    const QRawFont raw = JapaneseRawFont(font);
    ASSERT_TRUE(raw.isValid());
    for (char32_t c : {U'ヶ', U'ー', U'（', U'。', U'っ'}) {
        const quint32 alternate = VerticalGlyphOf(raw, c);
        EXPECT_NE(alternate, 0u) << int(c);
        EXPECT_NE(alternate, raw.glyphIndexesForString(QString::fromUcs4(&c, 1)).value(0)) << int(c);
    }
    for (char32_t c : {U'桜', U'あ', U'A', U'1'})
        EXPECT_EQ(VerticalGlyphOf(raw, c), 0u) << int(c);
    EXPECT_EQ(VerticalGlyphOf(QRawFont(), U'ー'), 0u);
}

TEST(VerticalForms, BoldFormsAreWiderAndStayInTheirCells)
{
    const QImage regular = Drawn(kSample), bold = Drawn(kSample, textdraw::kStyleBold);
    EXPECT_GT(CountInk(bold), CountInk(regular) * 11 / 10);
    const QRect a = InkBox(regular), b = InkBox(bold);
    EXPECT_NEAR(a.top(), b.top(), 3);
    EXPECT_NEAR(a.bottom(), b.bottom(), 3);
    EXPECT_NEAR(a.center().x(), b.center().x(), 2);
}

TEST(VerticalForms, BoldFormsOfAFaceWithoutBoldDrawAtEverySize)
{
    // Each size looks up the bold face and its regular one, whose glyphs a
    // face without a bold style of its own draws: the faces' cache grows
    // between the two lookups now and then, and the first must stay whole.
    const CString text(Utf8ToCp932("ヶー（"));
    for (int size = 6; size <= 160; size += 2) {
        Canvas c(size * 2, size * 4);
        TextDrawParams p = Params(&c.dc, text, RECT{0, 0, size * 2, size * 4}, size);
        p.direction = textdraw::kDirectionVertical;
        p.style = textdraw::kStyleBold;
        qelDrawText(&p, 0);
        EXPECT_GT(CountInk(c.Image()), 0) << size;
    }
}

TEST(VerticalForms, HorizontalTextKeepsItsOwnGlyphs)
{
    // The same characters across: the forms are vertical writing's alone.
    const CString text(Utf8ToCp932(kSample));
    Canvas c(700, 60);
    TextDrawParams p = Params(&c.dc, text, RECT{10, 10, 690, 50}, 40);
    qelDrawText(&p, 0);
    QImage across(700, 60, QImage::Format_RGB32);
    across.fill(Qt::white);
    {
        QPainter painter(&across);
        painter.setPen(Qt::black);
        QRawFont raw(verticalreference::FontFile(QStringLiteral("IPAGothic")), 40, QFont::PreferNoHinting);
        ASSERT_TRUE(raw.isValid());
        const QString s = QString::fromUtf8(kSample);
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(raw.glyphIndexesForString(s));
        QList<QPointF> places;
        for (int i = 0; i < s.size(); ++i)
            places.push_back(QPointF(10 + 40 * i, 10 + raw.ascent()));
        run.setPositions(places);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    pixelcompare::ExpectAlike(across, c.Image(), QStringLiteral("horizontal-sample"), 0.02);
}
