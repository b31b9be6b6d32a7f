/*
 * Sets up a company-information folder that does not exist yet: it makes the folder, draws three
 * small default pictures in memory, writes each into an object file, and writes the confirmation
 * page last. The page is held as one UTF-8 literal and converted whenever its text is asked for.
 * SeedCompanyInfoFolder decides by the existence of the folder alone, so once the folder is there,
 * later calls change nothing.
 */
#include "propertydata/CompanyInfoSeed.h"

#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoRect.h"
#include "platform/image/CDib.h"
#include "platform/system/FileSystem.h"
#include "propertydata/PropertyDataRecords.h"

#include <QImage>
#include <QPainter>

namespace {

// The confirmation page of the company-information wizard; the wizard fills
// its <%=...=%> fields. Plain HTML, no script, stored in the program's code
// page.
const char* const kConfirmationTemplate = R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN">
<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">
<title>自社情報の確認</title>
</head>
<body bgcolor="#ffffff">
<p><b>以下の内容で登録します。よろしければ「登録」を押してください。</b></p>
<table border="1" cellspacing="0" cellpadding="4" width="100%">
<tr><td width="150" bgcolor="#dde8f4"><b>会社名</b></td><td><%=Company=%></td></tr>
<tr><td width="150" bgcolor="#dde8f4"><b>本支店名</b></td><td><%=Branch=%></td></tr>
<tr><td width="150" bgcolor="#dde8f4"><b>URL</b></td><td><%=URL=%></td></tr>
<tr><td width="150" bgcolor="#dde8f4"><b>E-mail</b></td><td><%=Email=%></td></tr>
<tr><td width="150" bgcolor="#dde8f4"><b>電話番号</b></td><td><%=TEL=%></td></tr>
<tr><td width="150" bgcolor="#dde8f4"><b>FAX番号</b></td><td><%=FAX=%></td></tr>
<tr><td width="150" bgcolor="#dde8f4"><b>郵便番号</b></td><td><%=ZIP=%></td></tr>
<tr><td width="150" bgcolor="#dde8f4"><b>所在地</b></td><td><%=Location=%></td></tr>
<tr><td width="150" bgcolor="#dde8f4"><b>最寄駅</b></td><td><%=line&station=%></td></tr>
<tr><td width="150" bgcolor="#dde8f4"><b>簡易地図</b></td><td><%=map=%></td></tr>
<tr><td width="150" bgcolor="#dde8f4"><b>営業時間</b></td><td><%=BusinessHours=%></td></tr>
<tr><td width="150" bgcolor="#dde8f4"><b>定休日</b></td><td><%=RegularHoliday=%></td></tr>
<tr><td width="150" bgcolor="#dde8f4"><b>ロゴマーク</b></td><td><%=logo=%></td></tr>
<tr><td width="150" bgcolor="#dde8f4"><b>免許/許可番号</b></td><td><%=License=%></td></tr>
<tr><td width="150" bgcolor="#dde8f4"><b>加盟団体</b></td><td><%=JoiningGroup=%></td></tr>
</table>
<p><b>担当者情報</b></p>
<table border="1" cellspacing="0" cellpadding="4" width="100%">
<tr><td width="150" bgcolor="#dde8f4"><b>担当者</b></td><td><%=FamilyName=%> <%=FirstName=%></td></tr>
<tr><td width="150" bgcolor="#dde8f4"><b>携帯番号</b></td><td><%=PortableNumber=%></td></tr>
<tr><td width="150" bgcolor="#dde8f4"><b>似顔絵</b></td><td><%=Portrait=%></td></tr>
</table>
</body>
</html>
)";

// The 60 x 60 preview of a default picture, drawn here: a street map, a
// logo mark or a face.
CDib* defaultPreview(int kind)
{
    // Kind 0 is the map, 1 the logo and any other value the face. The result is a new CDib, or
    // null when the image cannot be converted.
    QImage image(60, 60, QImage::Format_RGB32);
    // A QImage made from a size starts with undefined pixels, so the background has to be filled
    // before anything is drawn.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case 0:
        // Two grey roads, 5 pixels wide, cross at (34, 22); a red disc of radius 6 marks a spot
        // below and to the right of the crossing. The pen is switched off before the disc so that
        // it gets no grey outline.
        p.setPen(QPen(QColor(150, 150, 150), 5));
        p.drawLine(0, 22, 60, 22);
        p.drawLine(34, 0, 34, 60);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 60, 40));
        p.drawEllipse(QPointF(44, 36), 6, 6);
        break;
    case 1:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 70, 140));
        p.drawRoundedRect(8, 8, 44, 44, 8, 8);
        p.setBrush(QColor(240, 140, 40));
        p.drawPolygon(QPolygonF({QPointF(18, 40), QPointF(30, 18), QPointF(42, 40)}));
        break;
    default:
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.setBrush(QColor(250, 220, 190));
        p.drawEllipse(QPointF(30, 30), 20, 23);
        p.setBrush(QColor(60, 60, 60));
        p.drawEllipse(QPointF(23, 26), 2, 2);
        p.drawEllipse(QPointF(37, 26), 2, 2);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc runs from 200 to 340 degrees, the lower part of its ellipse, and so forms a
        // smile.
        p.drawArc(QRectF(22, 32, 16, 10), 200 * 16, 140 * 16);
        break;
    }
    // The painter has to let go of the image before it is read; otherwise it would stay active
    // until the function returns.
    p.end();
    auto* dib = new CDib;
    if (!dib->CreateFromImage(image, 24)) {
        delete dib;
        return nullptr;
    }
    return dib;
}

} // namespace

// The conversion makes the bytes agree with the Shift_JIS charset that the page declares in its
// head.
CString CompanyInfoTemplateText()
{
    return CStringFromUtf8(kConfirmationTemplate);
}

BOOL SeedCompanyInfoFolder()
{
    // Only a folder that was never made gets the file: one the user emptied
    // stays so.
    const CString folder = GetCommonDataFolder() + "自社情報"_sj;
    // A plain file of this name stops the seeding just as a folder does.
    if (GetFileAttributes(folder) != INVALID_FILE_ATTRIBUTES)
        return FALSE;
    if (!CreateFolderTree(folder))
        return FALSE;
    // The pictures the wizard falls back to when a stored one has gone: an
    // object file per kind, a frame the size of the preview.
    const CString defaults = folder + "/デフォルト"_sj;
    CreateFolderTree(defaults);
    // The order has to match the kinds of defaultPreview, because the index picks the picture: 0
    // the map, 1 the logo, 2 the face. Each name also becomes the file name, as in ロゴ.dmv.
    const char* const kinds[] = {"簡易地図", "ロゴ", "似顔絵"};
    for (int i = 0; i < 3; ++i) {
        const RECT frame{0, 0, 600, 600};
        kvoRect object(&frame, nullptr, 0x311);
        const CString kind = CStringFromUtf8(kinds[i]);
        WriteObjectFile(defaults + "/" + kind + ".dmv", &object, nullptr, kind, " ", defaultPreview(i));
    }
    const CString page = CompanyInfoTemplateText();
    // The result depends on this write alone; the outcome of the picture steps above does not
    // change it.
    return WriteFileAtomically(folder + "/User.html", std::string(page.GetString(), size_t(page.GetLength()))) ? TRUE
                                                                                                                : FALSE;
}
