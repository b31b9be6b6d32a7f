/*
 * Offers two ways to a map and tells the caller the choice through the dialog's result code. The
 * constructor works out both page addresses from the settings file and the installation folder,
 * and the click handlers then use just the stored strings. The program button ends the dialog with
 * 0 and leaves the start to the caller; the web button opens its page and ends with IDOK; the link
 * opens the description and leaves the dialog up.
 */
#include "app/CCreateMapDlg.h"

#include "app/qelApp.h"
#include "app/qelLog.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Profile.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellOpen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Addresses from the settings file are cut to one less than this, 1023 characters.
constexpr DWORD kUrlBuffer = 1024;

// Push buttons in a QDialog are auto-default, so a focused one would take Enter. Turning that off
// leaves Enter to the close button, the dialog's default.
QPushButton* Button(QWidget* parent, int id, const char* utf8)
{
    auto* b = NamedItem(new QPushButton(QString::fromUtf8(utf8), parent), id, utf8);
    b->setAutoDefault(false);
    b->setMinimumSize(150, 48);
    return b;
}

} // namespace

CString CCreateMapDlg::SettingsFile()
{
    // The program's folder as the application knows it, as the help menu
    // reads the same file.
    const qelApp* app = AfxGetApp();
    CString folder = app ? app->m_strAppFolder : CString();
    if (folder.IsEmpty()) {
        const CString program = GetModuleFileName();
        // Without an application folder, the program's own path up to its last slash is used:
        // "/opt/x/prog" gives "/opt/x" and in the end "/opt/x/Brinkelt.ini". A path without a
        // slash makes ReverseFind negative, which max turns into a count of 0.
        folder = program.Left(std::max(0, program.ReverseFind('/')));
    }
    if (folder.Right(1) != "/")
        folder += "/";
    return folder + "Brinkelt.ini";
}

CCreateMapDlg::CCreateMapDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("地図を作成"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_CREATE_MAP));

    const CString ini = SettingsFile();
    m_strServicePage = GetPrivateProfileString("URL", "AREACUTTER_URL", "", ini).Left(int(kUrlBuffer - 1));
    // The help installed with the program describes the service; without an
    // installation the settings name a page.
    const CString installDir = qelApp::ReadInstallDir();
    // An installation folder takes precedence over AREACUTTERSERVICE_URL, which is read just when
    // this branch has set nothing.
    if (!installDir.IsEmpty()) {
        CString folder = installDir;
        // One closing slash is dropped so that "/opt/b/" and "/opt/b" both lead to
        // "/opt/b/help/chizu/chizu.html".
        if (folder.Right(1) == "/")
            folder = folder.Left(folder.GetLength() - 1);
        m_strServiceDescription = folder + "/help/chizu/chizu.html";
    }
    if (m_strServiceDescription.IsEmpty())
        m_strServiceDescription = GetPrivateProfileString("URL", "AREACUTTERSERVICE_URL", "", ini).Left(int(kUrlBuffer - 1));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NamedLabel("地図の作成方法を選択してください。", this));
    auto* programRow = new QHBoxLayout;
    auto* program = Button(this, IDC_MAP_PROGRAM, "zovazeを起動");
    programRow->addWidget(program);
    programRow->addWidget(NamedLabel("ブリンケルトデザイナーに同梱されている地図作成ソフトを\n使用し、地図を描きます。", this));
    layout->addLayout(programRow);
    auto* webRow = new QHBoxLayout;
    auto* web = Button(this, IDC_MAP_WEB, "インターネットから\n地図を切り出す");
    webRow->addWidget(web);
    auto* webTexts = new QVBoxLayout;
    webTexts->addWidget(NamedLabel("WEB上の地図から画像を切り出します(※)", this));
    webTexts->addWidget(NamedLabel("※株式会社ミルダ地図の「マップクリッパー」を利用します。", this));
    webRow->addLayout(webTexts);
    layout->addLayout(webRow);
    // The "#" is there to make the text a link. QLabel does not open links by itself unless told
    // to, so the click arrives as linkActivated and OnServiceLink picks the address.
    auto* link = NamedItem(new QLabel(QStringLiteral("<a href=\"#\">「マップクリッパー」の詳細、ご利用方法はこちら</a>"), this),
                           IDC_MAP_SERVICE_LINK, "「マップクリッパー」の詳細、ご利用方法はこちら");
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    layout->addWidget(link);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    auto* close = NamedItem(new QPushButton(QStringLiteral("閉じる"), this), IDOK, "閉じる");
    close->setDefault(true);
    closeRow->addWidget(close);
    layout->addLayout(closeRow);

    connect(program, &QPushButton::clicked, this, [this] { OnMapProgram(); });
    connect(web, &QPushButton::clicked, this, [this] { OnWebMap(); });
    connect(link, &QLabel::linkActivated, this, [this] { OnServiceLink(); });
    connect(close, &QPushButton::clicked, this, [this] { done(IDOK); });
}

int CCreateMapDlg::DoModal()
{
    return exec();
}

// The base class ends with QDialog::Rejected, which has the same value as MAP_START_PROGRAM, so
// the override must stay.
void CCreateMapDlg::reject()
{
    // Esc and the close box must not read as "start the map program" (0).
    done(IDCANCEL);
}

void CCreateMapDlg::OnMapProgram()
{
    done(MAP_START_PROGRAM);
}

void CCreateMapDlg::OnWebMap()
{
    // A failed open is not reported; the dialog ends all the same.
    ShellExecuteOpen(m_strServicePage);
    done(IDOK);
}

void CCreateMapDlg::OnServiceLink()
{
    // Logged before the open, so the address tried is on record even when no page appears.
    WriteLog("OpenAreaCutterServiceUrl:" + m_strServiceDescription);
    ShellExecuteOpen(m_strServiceDescription);
}
