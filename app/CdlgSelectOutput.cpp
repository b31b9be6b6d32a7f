/*
 * Lets the user choose which image of a colour separation to output and stores the answer in the
 * engine. AskStencilOutput has the engine make its bitmaps, lends them to one of two dialogs
 * according to the mode, and writes the choice back only on OK. DoModal of either dialog hands the
 * bitmaps to the thumbnails, resets the choice and goes through Run, which a presenter can take
 * over. The thumbnails keep only pointers, so the bitmaps must last until the dialog has ended. A
 * separate modeless window shows a help picture.
 */
#include "app/CdlgSelectOutput.h"

#include "app/CdlgTwoColorBars.h"
#include "output/CTwoColorSeparator.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceLookup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

OutputChoicePresenter g_presenter;

// An installed presenter answers in place of the modal loop, and its value is passed on unchanged.
// AskStencilOutput compares it with IDOK, so any other value counts as cancelled.
int Run(QDialog& dialog)
{
    if (g_presenter)
        return g_presenter(dialog);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

QLabel* Text(const char* utf8, QWidget* parent, int id = 0)
{
    auto* label = new QLabel(QString::fromUtf8(utf8), parent);
    label->setAccessibleName(label->text());
    label->setWordWrap(true);
    if (id)
        SetDlgCtrlID(label, id);
    return label;
}

QPushButton* Button(const char* utf8, QDialog* dialog, int id)
{
    auto* b = new QPushButton(QString::fromUtf8(utf8), dialog);
    b->setAccessibleName(b->text());
    SetDlgCtrlID(b, id);
    QObject::connect(b, &QPushButton::clicked, dialog, id == IDOK ? &QDialog::accept : &QDialog::reject);
    return b;
}

} // namespace

// Gives back the one replaced, so that a caller can install it again afterwards; an empty
// presenter brings the modal dialog back.
OutputChoicePresenter SetOutputChoicePresenter(OutputChoicePresenter presenter)
{
    OutputChoicePresenter old = std::move(g_presenter);
    g_presenter = std::move(presenter);
    return old;
}

// Scales to the frame's width first, falls back to its height if the result is too tall, then
// centres. In a frame 133 by 98 at (1, 1), a 2000 x 1000 picture becomes 133 x 66 at (1, 17); a
// 1000 x 2000 one would be 266 high, so it becomes 49 x 98 at (43, 1). The products are 64-bit, as
// those of large pictures could overflow an int. Sizes of zero or less give an empty rectangle at
// the frame's corner.
CRect FitThumbnail(CSize picture, const CRect& frame)
{
    const int fw = frame.Width(), fh = frame.Height();
    if (picture.cx <= 0 || picture.cy <= 0 || fw <= 0 || fh <= 0)
        return CRect(frame.left, frame.top, frame.left, frame.top);
    int w = fw, h = int(int64_t(picture.cy) * fw / picture.cx);
    if (h > fh) {
        h = fh;
        w = int(int64_t(picture.cx) * fh / picture.cy);
    }
    const int x = frame.left + (fw - w) / 2, y = frame.top + (fh - h) / 2;
    return CRect(x, y, x + w, y + h);
}

// --- thumbnail ---

CStencilThumbnail::CStencilThumbnail(QWidget* parent) : QWidget(parent) {}

void CStencilThumbnail::SetBitmap(CBitmap* bitmap)
{
    m_pBitmap = bitmap;
    update();
}

void CStencilThumbnail::paintEvent(QPaintEvent*)
{
    const QImage* image = m_pBitmap && m_pBitmap->Bitmap() ? &m_pBitmap->Bitmap()->image : nullptr;
    if (!image || image->isNull())
        return;
    // One pixel in from the frame, so that the rectangle around stays inside.
    const CRect r = FitThumbnail(CSize(image->width(), image->height()), CRect(1, 1, width() - 1, height() - 1));
    QPainter p(this);
    p.setPen(QColor(0, 0, 0));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen covers one pixel more than the rectangle's size says, so the outline runs
    // just outside the picture: columns left - 1 and right, rows top - 1 and bottom.
    p.drawRect(QRect(r.left - 1, r.top - 1, r.Width() + 1, r.Height() + 1));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(r.left, r.top, r.Width(), r.Height()), *image);
}

// --- two-colour choice ---

CdlgSelectOutputStencil::CdlgSelectOutputStencil(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("2色刷り出力選択"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_SELECT_OUTPUT_STENCIL));
    auto* box = new QVBoxLayout(this);
    box->addWidget(Text("出力する画像を選んでください", this));
    auto* grid = new QGridLayout;
    // The value is what m_nSelect, and from there the engine's m_nOutput, receives; it is not the
    // column. The middle button gives 2 and the right one 1, so reordering the columns must carry
    // the values along.
    const struct {
        const char* text;
        int radio, thumb, value;
    } items[3] = {
        {"そのまま", IDC_STENCIL_AS_IS, IDC_STENCIL_THUMB_PREVIEW, 0},
        {"色1　版下", IDC_STENCIL_RED_PLATE, IDC_STENCIL_THUMB_RED, 2},
        {"色2　版下", IDC_STENCIL_BASE_PLATE, IDC_STENCIL_THUMB_BASE, 1},
    };
    for (int i = 0; i < 3; ++i) {
        m_radios[i] = new QRadioButton(QString::fromUtf8(items[i].text), this);
        m_radios[i]->setAccessibleName(m_radios[i]->text());
        SetDlgCtrlID(m_radios[i], items[i].radio);
        const int value = items[i].value;
        connect(m_radios[i], &QRadioButton::toggled, this, [this, value](bool on) {
            if (on)
                m_nSelect = value;
        });
        m_thumbs[i] = new CStencilThumbnail(this);
        m_thumbs[i]->setAccessibleName(m_radios[i]->text());
        SetDlgCtrlID(m_thumbs[i], items[i].thumb);
        m_thumbs[i]->setFixedSize(135, 100);
        grid->addWidget(m_radios[i], 0, i);
        grid->addWidget(m_thumbs[i], 1, i);
    }
    box->addLayout(grid);
    box->addWidget(Text("単色用の輪転機などで色1/色2を別々に印刷して２色のチラシを作成する場合は版下を選択してください。",
                        this, IDC_STENCIL_NOTE));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = Button("OK", this, IDOK);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(Button("キャンセル", this, IDCANCEL));
    box->addLayout(buttons);
}

// The bitmap pointers must be set before this call. m_nSelect is set by hand because setChecked on
// a button already checked sends no signal.
int CdlgSelectOutputStencil::DoModal()
{
    m_thumbs[0]->SetBitmap(m_pPreview);
    m_thumbs[1]->SetBitmap(m_pRedPlate);
    m_thumbs[2]->SetBitmap(m_pBasePlate);
    m_nSelect = 0;
    m_radios[0]->setChecked(true);
    return Run(*this);
}

// --- single-colour choice ---

CdlgSelectOutputSingle::CdlgSelectOutputSingle(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("出力選択"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_SELECT_OUTPUT_SINGLE));
    setFixedSize(320, 300);
    QLabel* prompt = Text("出力する画像を選んでください", this, IDC_SINGLE_PROMPT);
    prompt->setGeometry(10, 15, 300, 18);
    const struct {
        const char* text;
        int radio, thumb, x;
    } items[2] = {
        {"そのまま", IDC_SINGLE_AS_IS, IDC_SINGLE_THUMB_PREVIEW, 10},
        {"版下", IDC_SINGLE_PLATE, IDC_SINGLE_THUMB_PLATE, 168},
    };
    for (int i = 0; i < 2; ++i) {
        m_radios[i] = new QRadioButton(QString::fromUtf8(items[i].text), this);
        m_radios[i]->setAccessibleName(m_radios[i]->text());
        SetDlgCtrlID(m_radios[i], items[i].radio);
        m_radios[i]->setGeometry(items[i].x, 37, 135, 20);
        const int value = i;
        connect(m_radios[i], &QRadioButton::toggled, this, [this, value](bool on) {
            if (on)
                m_nSelect = value;
        });
        m_thumbs[i] = new CStencilThumbnail(this);
        m_thumbs[i]->setAccessibleName(m_radios[i]->text());
        SetDlgCtrlID(m_thumbs[i], items[i].thumb);
        m_thumbs[i]->setGeometry(items[i].x, 80, 135, 100);
    }
    QLabel* note = Text("単色用の輪転機などで印刷する場合は版下を選択してください。", this, IDC_SINGLE_NOTE);
    note->setGeometry(10, 200, 300, 32);
    QPushButton* ok = Button("OK", this, IDOK);
    ok->setDefault(true);
    ok->setGeometry(138, 238, 75, 23);
    Button("キャンセル", this, IDCANCEL)->setGeometry(220, 238, 75, 23);
}

int CdlgSelectOutputSingle::DoModal()
{
    m_thumbs[0]->SetBitmap(m_pPreview);
    m_thumbs[1]->SetBitmap(m_pMonochrome);
    m_nSelect = 0;
    m_radios[0]->setChecked(true);
    return Run(*this);
}

// Returns IDOK with the choice in engine.m_nOutput, or IDCANCEL with m_nOutput as it was; the
// bitmaps made for the thumbnails are new even after a cancel.
int AskStencilOutput(QWidget* parent, CTwoColorSeparator& engine)
{
    if (engine.m_nMode == CTwoColorSeparator::kTwoColor) {
        // The old output is kept aside because the Make calls work from m_nOutput. It is put back
        // before the dialog opens, so that cancelling needs no undoing.
        const int output = engine.m_nOutput;
        // The thumbnails show each image as it would print.
        engine.m_nOutput = CTwoColorSeparator::kAsPrinted;
        engine.MakePreviewBitmap();
        engine.MakeBasePlateBitmap();
        engine.MakeRedPlateBitmap();
        engine.m_nOutput = output;
        CdlgSelectOutputStencil dialog(parent);
        dialog.m_pPreview = engine.GetPreviewBitmap();
        dialog.m_pRedPlate = engine.GetRedPlateBitmap();
        dialog.m_pBasePlate = engine.GetBasePlateBitmap();
        if (dialog.DoModal() != IDOK)
            return IDCANCEL;
        engine.m_nOutput = dialog.m_nSelect;
        return IDOK;
    }
    // One black ink is not asked about: the call succeeds without a dialog and with m_nOutput
    // untouched.
    if (engine.m_nInk == CTwoColorSeparator::kBlack)
        return IDOK;
    const int output = engine.m_nOutput;
    engine.m_nOutput = CTwoColorSeparator::kAsPrinted;
    engine.MakePreviewBitmap();
    CdlgSelectOutputSingle dialog(parent);
    dialog.m_pPreview = engine.GetPreviewBitmap();
    dialog.m_pMonochrome = engine.MakeMonochromeBitmap();
    engine.m_nOutput = output;
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    // Choosing 1 also turns the ink black, and that stays in the engine: another call in the same
    // mode then returns IDOK at once without asking.
    engine.m_nOutput = dialog.m_nSelect;
    // The master of one ink is the plain grey page.
    if (dialog.m_nSelect == 1)
        engine.m_nInk = CTwoColorSeparator::kBlack;
    return IDOK;
}

// --- help ---

CdlgStencilHelp::CdlgStencilHelp(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("画像が荒れる場合は"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_STENCIL_HELP));
    setModal(false);
    // Comes before LoadBitmapResource so that the picture is registered when it is looked up. If
    // the loading fails, the label stays empty.
    RegisterStencilPictures();
    auto* box = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setAccessibleName(windowTitle());
    picture->setAlignment(Qt::AlignCenter);
    CBitmap bitmap;
    if (LoadBitmapResource(IDB_STENCIL_HELP, &bitmap) && bitmap.Bitmap())
        picture->setPixmap(QPixmap::fromImage(bitmap.Bitmap()->image));
    box->addWidget(picture, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setAccessibleName(close->text());
    SetDlgCtrlID(close, IDCANCEL);
    // Hides rather than destroys, so the window can be shown again with the picture it has already
    // loaded.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    buttons->addWidget(close);
    box->addLayout(buttons);
    resize(638, 540);
}
