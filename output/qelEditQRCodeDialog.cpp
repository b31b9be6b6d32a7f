/*
 * Turns typed text or contact, mail and bookmark records into a QR code picture, shows it, and
 * hands the text back when the dialog is accepted. An edit change is trimmed to the byte limit,
 * converted to code page 932 with CR LF breaks, stored in the preview's records, built into a
 * payload, encoded and drawn into a 1-bit image. That image is the shared state: a null one means
 * no code, which leaves the preview frame blank and disables OK. The first show fills the edit and
 * preview before the ready flag lets later edits redraw the code.
 */
#include "output/qelEditQRCodeDialog.h"

#include "output/CQRCodeEncoder.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <memory>

namespace {

// Bytes 0xA0 to 0xDF fall outside both ranges, so single-byte half-width katakana are copied alone
// and do not swallow the byte after them.
bool IsMailLeadByte(BYTE b)
{
    return (b >= 0x80 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFE);
}

// The mail body of the MEMORY form: no line breaks; a double-byte character
// is copied whole, so a trail byte is never taken for one.
CString MemoryMailBody(const CString& body)
{
    CString out;
    const char* p = body.GetString();
    const int n = body.GetLength();
    for (int i = 0; i < n; ++i) {
        const BYTE b = BYTE(p[i]);
        // A lead byte that ends the body has no partner to read; it drops to the branch below and
        // is copied alone.
        if (IsMailLeadByte(b) && i + 1 < n) {
            out += char(b);
            out += p[++i];
        } else if (b != '\r' && b != '\n') {
            out += char(b);
        }
    }
    return out;
}

void Line(CString& out, const char* tag, const CString& value)
{
    out += tag;
    out += value;
    out += "\r\n";
}

// An empty value writes nothing, tag included, so optional fields need no test at the call.
void Field(CString& out, const char* tag, const CString& value)
{
    if (value.IsEmpty())
        return;
    out += tag;
    out += value;
    out += ';';
}

// Contact memo, name and reading lines and the MAILTO line are written even when empty; the other
// lines appear only with a value. A bookmark has no tags, just the title line and then the URL
// line.
CString MemoryForm(int type, const QRPayloadRecords& r)
{
    CString out;
    switch (type) {
    case 1: {
        const QRContactRecord& c = r.contact;
        Line(out, "MEMORY:", c.memo);
        Line(out, "NAME1:", c.name);
        Line(out, "NAME2:", c.reading);
        if (!c.tel1.IsEmpty())
            Line(out, "TEL1:", c.tel1);
        if (!c.tel2.IsEmpty())
            Line(out, "TEL2:", c.tel2);
        if (!c.mail1.IsEmpty())
            Line(out, "MAIL1:", c.mail1);
        if (!c.mail2.IsEmpty())
            Line(out, "MAIL2:", c.mail2);
        break;
    }
    case 2:
        Line(out, "MAILTO:", r.mail.to);
        if (!r.mail.subject.IsEmpty())
            Line(out, "SUBJECT:", r.mail.subject);
        if (!r.mail.body.IsEmpty())
            Line(out, "BODY:", MemoryMailBody(r.mail.body));
        break;
    case 3:
        if (!r.bookmark.title.IsEmpty())
            Line(out, "", r.bookmark.title);
        if (!r.bookmark.url.IsEmpty())
            Line(out, "", r.bookmark.url);
        break;
    default: break;
    }
    return out;
}

// Name "A" with tel1 "1" gives "MECARD:N:A;TEL:1;;": each field brings its own semicolon and one
// more closes the record. An unknown type returns early, so that closing semicolon does not make a
// payload by itself. Unlike the MEMORY form, the mail body keeps its line breaks.
CString MeForm(int type, const QRPayloadRecords& r)
{
    CString out;
    switch (type) {
    case 1: {
        const QRContactRecord& c = r.contact;
        out = "MECARD:";
        Field(out, "N:", c.name);
        Field(out, "SOUND:", c.reading);
        Field(out, "TEL:", c.tel1);
        Field(out, "TEL:", c.tel2);
        Field(out, "EMAIL:", c.mail1);
        Field(out, "EMAIL:", c.mail2);
        Field(out, "NOTE:", c.memo);
        break;
    }
    case 2:
        out = "MATMSG:";
        Field(out, "TO:", r.mail.to);
        Field(out, "SUB:", r.mail.subject);
        Field(out, "BODY:", r.mail.body);
        break;
    case 3:
        out = "MEBKM:";
        Field(out, "TITLE:", r.bookmark.title);
        Field(out, "URL:", r.bookmark.url);
        break;
    default: return CString();
    }
    out += ';';
    return out;
}

// An unknown type counts as empty, which makes BuildQRContent give no payload for it.
bool AllEmpty(int type, const QRPayloadRecords& r)
{
    switch (type) {
    case 1: {
        const QRContactRecord& c = r.contact;
        return c.name.IsEmpty() && c.reading.IsEmpty() && c.tel1.IsEmpty() && c.tel2.IsEmpty() &&
               c.mail1.IsEmpty() && c.mail2.IsEmpty() && c.memo.IsEmpty();
    }
    case 2: return r.mail.to.IsEmpty() && r.mail.subject.IsEmpty() && r.mail.body.IsEmpty();
    case 3: return r.bookmark.title.IsEmpty() && r.bookmark.url.IsEmpty();
    default: return true;
    }
}

// Measures the text as it will be encoded, so a line break costs two bytes: "あ", a break and "b"
// come to 2 + 2 + 1 = 5.
int Cp932Bytes(const QString& s)
{
    return QRTextOfEdit(s).GetLength();
}

} // namespace

CString BuildQRContent(int format, int type, const QRPayloadRecords& records)
{
    // Plain text ignores type and skips the empty check; an empty text goes back as an empty
    // payload.
    if (format == 0)
        return records.text;
    if (format < 0 || format > 3 || AllEmpty(type, records))
        return CString();
    CString out;
    // Format 3 passes both tests, MEMORY first. No separator is needed, since each MEMORY line
    // already ends in CR LF.
    if (format == 2 || format == 3)
        out += MemoryForm(type, records);
    if (format == 1 || format == 3)
        out += MeForm(type, records);
    return out;
}

BOOL RenderQRBitmap(int level, int version, BOOL autoExtend, int mask, int moduleSize, const CString& text,
                    QRRenderResult* result, QImage* bitmap, int* status)
{
    // Stores the status when the caller wants it and yields TRUE for QRRenderOk alone, so every
    // exit sets both answers together.
    auto say = [&](int s) {
        if (status)
            *status = s;
        return s == QRRenderOk;
    };
    // Cleared before any check, so a failure leaves a null image and not the previous code.
    // result, in contrast, is written only on success.
    if (bitmap)
        *bitmap = QImage();
    if (text.IsEmpty())
        return say(QRRenderEmpty);
    if (moduleSize < 0 || moduleSize > 20)
        moduleSize = 1;
    // The encoder keeps its largest buffers inside: too big for the stack.
    auto encoder = std::make_unique<CQRCodeEncoder>();
    if (!encoder->EncodeData(level, version, autoExtend, mask, text.GetString(), text.GetLength()))
        return say(QRRenderNoFit);
    const int size = encoder->m_nSymbolSize;
    // Four quiet modules on each side add 8: a 21-module symbol at 4 pixels a module gives (21 +
    // 8) * 4 = 116 pixels. A moduleSize of 0 passes the range check above but ends here with side
    // 0 and QRRenderNoMemory, as does a null bitmap.
    const int side = (size + 8) * moduleSize;
    if (side <= 0 || !bitmap)
        return say(QRRenderNoMemory);
    QImage image(side, side, QImage::Format_Mono);
    if (image.isNull())
        return say(QRRenderNoMemory);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Index 0 everywhere paints the quiet zone and the light modules at once; the loop then sets
    // only dark ones. At 4 pixels a module, module (0,0) covers pixels 16 to 19 both ways.
    image.fill(0);
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y) {
            if (!encoder->m_modules[x][y])
                continue;
            for (int dy = 0; dy < moduleSize; ++dy)
                for (int dx = 0; dx < moduleSize; ++dx)
                    image.setPixel((x + 4) * moduleSize + dx, (y + 4) * moduleSize + dy, 1);
        }
    *bitmap = image;
    if (result) {
        // Level, version and mask are read back from the encoder, not copied from the arguments.
        result->level = encoder->m_nLevel;
        result->version = encoder->m_nVersion;
        result->moduleSize = moduleSize;
        result->mask = encoder->m_nMask;
        result->width = side;
        result->height = side;
    }
    return say(QRRenderOk);
}

// Expects bare LF breaks, as the edit gives them; a CR LF passed in would come out as CR CR LF.
CString QRTextOfEdit(const QString& shown)
{
    QString text = shown;
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return FromQString(text);
}

// --- the preview ---------------------------------------------------------------------------

CDialogQRPreviewCtrl::CDialogQRPreviewCtrl(QWidget* parent) : QWidget(parent)
{
    // Qt does not clear the background under this attribute, so paintEvent has to fill the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("QRコードのプレビュー"));
}

// Drops the old picture and figures first, so an empty or unencodable payload leaves the null
// image that GetResult and paintEvent test for. Format 0 passes type 0 because plain text has no
// record type.
void CDialogQRPreviewCtrl::Render()
{
    m_bitmap = QImage();
    m_result = QRRenderResult();
    const CString payload = BuildQRContent(m_nFormat, m_nFormat ? m_nType : 0, m_records);
    if (!payload.IsEmpty()) {
        int status = 0;
        RenderQRBitmap(m_nLevel, m_nVersion, TRUE, -1, m_nModuleSize, payload, &m_result, &m_bitmap, &status);
    }
    update();
}

// buffer counts the terminator. With 45, a value of up to 44 bytes is kept whole and a longer one
// is cut with a limit of 44, through Cp932SafeCut. The text setter passes kQRTextLimit + 1 so that
// a full 1024 bytes still fit.
void CDialogQRPreviewCtrl::SetField(CString& field, const CString& value, int buffer)
{
    const std::string_view bytes(value.GetString(), size_t(value.GetLength()));
    const int keep = value.GetLength() < buffer ? value.GetLength() : Cp932SafeCut(bytes, buffer - 1);
    field = CString(value.GetString(), keep);
    Render();
}

void CDialogQRPreviewCtrl::SetLevel(int level) { m_nLevel = level; Render(); }
void CDialogQRPreviewCtrl::SetVersion(int version) { m_nVersion = version; Render(); }
void CDialogQRPreviewCtrl::SetModuleSize(int size) { m_nModuleSize = size; Render(); }
void CDialogQRPreviewCtrl::SetFormat(int format) { m_nFormat = format; Render(); }
void CDialogQRPreviewCtrl::SetContentType(int type) { m_nType = type; Render(); }
void CDialogQRPreviewCtrl::SetText(const CString& s) { SetField(m_records.text, s, kQRTextLimit + 1); }
void CDialogQRPreviewCtrl::SetContactName(const CString& s) { SetField(m_records.contact.name, s, 45); }
void CDialogQRPreviewCtrl::SetContactReading(const CString& s) { SetField(m_records.contact.reading, s, 45); }
void CDialogQRPreviewCtrl::SetContactTel1(const CString& s) { SetField(m_records.contact.tel1, s, 25); }
void CDialogQRPreviewCtrl::SetContactTel2(const CString& s) { SetField(m_records.contact.tel2, s, 25); }
void CDialogQRPreviewCtrl::SetContactMail1(const CString& s) { SetField(m_records.contact.mail1, s, 257); }
void CDialogQRPreviewCtrl::SetContactMail2(const CString& s) { SetField(m_records.contact.mail2, s, 257); }
void CDialogQRPreviewCtrl::SetContactMemo(const CString& s) { SetField(m_records.contact.memo, s, 45); }
void CDialogQRPreviewCtrl::SetMailTo(const CString& s) { SetField(m_records.mail.to, s, 257); }
void CDialogQRPreviewCtrl::SetMailSubject(const CString& s) { SetField(m_records.mail.subject, s, 51); }
void CDialogQRPreviewCtrl::SetMailBody(const CString& s) { SetField(m_records.mail.body, s, 1025); }
void CDialogQRPreviewCtrl::SetBookmarkTitle(const CString& s) { SetField(m_records.bookmark.title, s, 48); }
void CDialogQRPreviewCtrl::SetBookmarkUrl(const CString& s) { SetField(m_records.bookmark.url, s, 257); }

// Any pointer may be null; with all six null this is a plain test for a code. On FALSE the outputs
// are left untouched.
BOOL CDialogQRPreviewCtrl::GetResult(int* level, int* version, int* moduleSize, int* mask, int* width,
                                     int* height) const
{
    if (m_bitmap.isNull())
        return FALSE;
    if (level)
        *level = m_result.level;
    if (version)
        *version = m_result.version;
    if (moduleSize)
        *moduleSize = m_result.moduleSize;
    if (mask)
        *mask = m_result.mask;
    if (width)
        *width = m_result.width;
    if (height)
        *height = m_result.height;
    return TRUE;
}

void CDialogQRPreviewCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // drawRect with a thin pen reaches one pixel past the rectangle's width, hence the extra -1.
    // In a 220-pixel widget the lines fall at 2 and 217, leaving two white pixels on both sides.
    const QRect frame = rect().adjusted(m_nInset, m_nInset, -m_nInset - 1, -m_nInset - 1);
    p.setPen(Qt::black);
    p.drawRect(frame);
    if (!m_bitmap.isNull()) {
        p.setClipRect(rect());
        p.drawImage(frame.topLeft() + QPoint(2, 2), m_bitmap);
    }
}

// --- the dialog --------------------------------------------------------------------------------

qelEditQRCodeDialog::qelEditQRCodeDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("QRコードの編集"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_EDIT_QRCODE));

    auto* label = NamedItem(new QLabel(QStringLiteral("QRコードに埋め込むデータ(&D):"), this), IDC_QRCODE_DATA_LABEL,
                            "QRコードに埋め込むデータ");
    m_pEdit = NamedItem(new QPlainTextEdit(this), IDC_QRCODE_DATA, "QRコードに埋め込むデータ");
    label->setBuddy(m_pEdit);
    m_pPreview = new CDialogQRPreviewCtrl(this);
    SetDlgCtrlID(m_pPreview, IDC_QRCODE_PREVIEW);
    m_pPreview->setMinimumSize(220, 220);

    auto* left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(m_pEdit, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(m_pPreview, 1);

    auto* hints = new QGroupBox(QStringLiteral("QRコード作成のヒント"), this);
    hints->setAccessibleName(hints->title());
    auto* hintText = new QLabel(
        QStringLiteral("　URLやメールをリンク表示するには、URLのみ、または、メールアドレスのみを改行を入れずに入力してください。\n"
                       "　電話番号の場合は、番号の前に「TEL:」をつけると、電話のリンクになります。\n"
                       "\n"
                       "※すべての携帯で、リンク機能が使えるわけではありません。"),
        hints);
    hintText->setWordWrap(true);
    hintText->setAccessibleName(hintText->text());
    (new QVBoxLayout(hints))->addWidget(hintText);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(hints);
    layout->addLayout(AddOkCancelButtons(this));
    // The lookup works only after AddOkCancelButtons has made the buttons. The cast can give null,
    // so users of m_pOk test it.
    m_pOk = qobject_cast<QPushButton*>(GetDlgItem(this, IDOK));
    connect(m_pEdit, &QPlainTextEdit::textChanged, this, &qelEditQRCodeDialog::OnEditChanged);
    resize(560, 400);
}

int qelEditQRCodeDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void qelEditQRCodeDialog::showEvent(QShowEvent* event)
{
    // Runs on the first show only; hiding and showing the dialog again keeps what was typed.
    if (!m_bInitialised) {
        m_bInitialised = TRUE;
        if (!m_strCaption.IsEmpty())
            setWindowTitle(ToQString(m_strCaption));
        // Level, version and module size are set here whatever the caller stored; text and format
        // are taken from the caller.
        m_settings.level = 1;
        m_settings.version = 0;
        m_settings.moduleSize = 4;
        QString shown = ToQString(m_settings.text);
        // The edit works with bare LF; QRTextOfEdit puts the CR back when the bytes are counted or
        // encoded.
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // A text longer than the edit holds is cut at a whole character.
        while (Cp932Bytes(shown) > kQRTextLimit)
            shown.chop(1);
        // This fires OnEditChanged while m_bReady is still FALSE, so the preview is not rendered
        // before its settings arrive below.
        m_pEdit->setPlainText(shown);
        m_accepted = shown;
        m_pPreview->SetLevel(m_settings.level);
        m_pPreview->SetVersion(m_settings.version);
        m_pPreview->SetModuleSize(m_settings.moduleSize);
        m_pPreview->SetFormat(m_settings.format);
        m_pPreview->SetText(QRTextOfEdit(shown));
        EnableOk();
        m_pEdit->setFocus();
        m_bReady = TRUE;
    }
    QDialog::showEvent(event);
}

void qelEditQRCodeDialog::OnEditChanged()
{
    QString now = m_pEdit->toPlainText();
    if (Cp932Bytes(now) > kQRTextLimit) {
        // Keep of what came in only the whole characters that still fit.
        const QString& old = m_accepted;
        // Finds the change by comparing with the last accepted text: "abcd" turned into "abXYcd"
        // gives head 2, tail 2 and inserted "XY".
        int head = 0;
        while (head < old.size() && head < now.size() && old[head] == now[head])
            ++head;
        int tail = 0;
        // Both bounds subtract head so that no character counts twice. For "aa" turned into "aaa",
        // head is 2, tail stays 0 and the insertion is one "a".
        while (tail < old.size() - head && tail < now.size() - head &&
               old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
            ++tail;
        const QString inserted = now.mid(head, now.size() - head - tail);
        const QString before = now.left(head), after = now.right(tail);
        // With 1021 bytes around the insertion the budget is 3: a pasted "ああ" keeps its first
        // character (2 bytes) and stops at the second, as 1 byte is left.
        int budget = kQRTextLimit - Cp932Bytes(before + after);
        QString fits;
        for (int i = 0; i < inserted.size(); ++i) {
            // A surrogate pair is measured and copied as one unit, so a cut cannot leave half of
            // it.
            const int n = inserted[i].isHighSurrogate() && i + 1 < inserted.size() ? 2 : 1;
            const int cost = Cp932Bytes(inserted.mid(i, n));
            if (cost > budget)
                break;
            budget -= cost;
            fits += inserted.mid(i, n);
            i += n - 1;
        }
        now = before + fits + after;
        // Without the block, setPlainText would call this method again from inside itself.
        const QSignalBlocker block(m_pEdit);
        m_pEdit->setPlainText(now);
        QTextCursor cursor = m_pEdit->textCursor();
        // setPlainText sends the cursor to the start; this puts it back just after the part that
        // was kept.
        cursor.setPosition(int(before.size() + fits.size()));
        m_pEdit->setTextCursor(cursor);
    }
    // Stored even before the dialog is ready, as the next overlong change is compared with it.
    m_accepted = now;
    if (!m_bReady)
        return;
    m_pPreview->SetText(QRTextOfEdit(now));
    EnableOk();
}

// Reads the preview's last render, so it must follow the SetText call that made it.
void qelEditQRCodeDialog::EnableOk()
{
    if (m_pOk)
        m_pOk->setEnabled(m_pPreview->GetResult(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

void qelEditQRCodeDialog::accept()
{
    // Enter in the edit makes a new line; only a live OK ends the dialog.
    if (m_pOk && !m_pOk->isEnabled())
        return;
    // Written only on this path, so after a cancel m_settings.text still holds what the caller put
    // there.
    m_settings.text = QRTextOfEdit(m_pEdit->toPlainText());
    QDialog::accept();
}
