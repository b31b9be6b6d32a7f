/*
 * Builds a fixed-size box once, with a placeholder in the version label, and puts the real version
 * in whenever the box is shown. The text comes from the stored setting that qelApp reads, not from
 * the build's own constants. SeedCurrentVersion closes that gap: run before the box is shown, it
 * stores the build's number when no version is there yet.
 */
#include "app/CAboutDlg.h"

#include "app/qelApp.h"
#include "app/qelDialogParts.h"
#include "app/qelSettingsRegistry.h"
#include "app/qelView.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "resources/HelpIds.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

namespace {

// The program's icon: a flyer page with a house on it, drawn here so that
// the box needs no picture file.
QPixmap ProgramIcon()
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(Qt::white);
    QPainterPath page;
    // The top right corner is cut off: the edge runs from (32, 3) to (41, 12), 9 across and 9
    // down.
    page.moveTo(8, 3);
    page.lineTo(32, 3);
    page.lineTo(41, 12);
    page.lineTo(41, 45);
    page.lineTo(8, 45);
    page.closeSubpath();
    p.drawPath(page);
    p.setBrush(QColor(0xC0, 0x30, 0x30));
    p.setPen(Qt::NoPen);
    // Roof, wall and door share the centre line x = 24.5. The eaves lie at y = 24, where the wall
    // starts, and the door ends at 28 + 8 = 36, the wall's lower edge.
    p.drawPolygon(QPolygonF({QPointF(12, 24), QPointF(24.5, 13), QPointF(37, 24)}));
    p.setBrush(QColor(0x30, 0x60, 0xB0));
    p.drawRect(QRectF(15, 24, 19, 12));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(22, 28, 5, 8));
    p.setBrush(QColor(0x80, 0x80, 0x80));
    p.drawRect(QRectF(12, 39, 25, 2));
    return pm;
}

// Hands the label back so that the call fits inside addWidget. The accessible name is a copy of
// the text at this moment; a later setText has to set it again, as showEvent does.
QLabel* Labelled(QLabel* label, int id)
{
    SetDlgCtrlID(label, id);
    label->setAccessibleName(label->text());
    return label;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ブリンケルトデザイナー3のバージョン情報"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_ABOUTBOX));
    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon());
    SetDlgCtrlID(icon, IDC_ABOUT_ICON);
    icon->setAccessibleName(QStringLiteral("ブリンケルトデザイナー3"));
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(Labelled(new QLabel(QStringLiteral("ブリンケルトデザイナー3"), this), IDC_ABOUT_NAME), 0, 1);
    m_version = Labelled(new QLabel(QStringLiteral("*.**.***"), this), IDC_ABOUT_VERSION);
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(m_version, 1, 1);
    auto* ijg = Labelled(
        new QLabel(QStringLiteral("このソフトウェアの一部は、Independent JPEG Group の成果に基づいています。"), this),
        IDC_ABOUT_IJG);
    ijg->setWordWrap(true);
    // A wrapping label can shrink to a narrow column, and the box takes its fixed size from the
    // layout, so the width needs a floor.
    ijg->setMinimumWidth(300);
    grid->addWidget(ijg, 2, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("OK"));
    ok->setAccessibleName(ok->text());
    SetDlgCtrlID(ok, IDOK);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(buttons, 3, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void CAboutDlg::showEvent(QShowEvent* event)
{
    // Reading here instead of in the constructor picks up a version stored after the box was
    // built. An unreadable version leaves the label blank.
    QDialog::showEvent(event);
    m_version->setText(ToQString(GetVersionText()));
    m_version->setAccessibleName(QStringLiteral("バージョン ") + m_version->text());
}

int CAboutDlg::DoModal()
{
    return qelView::RunDialog(this);
}

CString CAboutDlg::GetVersionText() const
{
    return qelApp::ReadCurrentVersion();
}

// The widths are minimums filled with zeros: 3, 1, 7 gives "3.01.007".
CString CAboutDlg::BuildVersion()
{
    CString v;
    v.Format("%d.%02d.%03d", BRINKELT_VERSION_MAJOR, BRINKELT_VERSION_MINOR, BRINKELT_VERSION_PATCH);
    return v;
}

// A version already stored stays, even when it differs from this build's.
void CAboutDlg::SeedCurrentVersion()
{
    if (!qelApp::ReadCurrentVersion().IsEmpty())
        return;
    // Both handles start as null, so the closing call gets defined values even when a key could
    // not be made. The result in ok is passed from step to step.
    HKEY product = nullptr, info = nullptr;
    BOOL ok = SettingsCreateKey(HKEY_LOCAL_MACHINE, kProductKey, &product, TRUE);
    ok = SettingsCreateKey(product, "VersionInfo", &info, ok);
    SettingsWriteString(info, "CurrentVersion", BuildVersion(), ok);
    SettingsCloseKeys({info, product});
}
