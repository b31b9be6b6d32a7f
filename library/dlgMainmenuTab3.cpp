/*
 * Shows the file used last and opens it, or another one chosen in the application's prompt.
 * ReadLastFilePath decides whether there is such a file, and the texts, the preview and the state
 * of the first button follow from m_strLastFile, where empty means no file. Both buttons mark the
 * page busy and pass their path to OpenChosen, which opens the document and ends the screen. A
 * prompt that yields no path gives the page back instead.
 */
#include "library/dlgMainmenuTab3.h"

#include "controls/CDibWnd.h"
#include "controls/CImageButtonEx.h"
#include "library/dlgMainMenuHost.h"
#include "library/dlgMainMenuPictures.h"
#include "library/qelDocumentPreview.h"
#include "platform/image/CDibImage.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "resources/StartScreenIds.h"

#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

// An invalid time gives an empty string, so its line in the details keeps the label with nothing
// behind it.
CString Stamp(const QDateTime& t)
{
    return FromQString(t.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
}

} // namespace

LastFileTexts BuildLastFileTexts(const CString& path)
{
    LastFileTexts texts;
    if (path.IsEmpty())
        return texts;
    const QFileInfo info(QString::fromStdString(NativePath(path)));
    if (!info.exists())
        return texts;
    const QDateTime modified = info.lastModified();
    // Creation is the birth time where the file system keeps one, else the
    // last change of the file's status.
    QDateTime created = info.birthTime();
    if (!created.isValid())
        created = info.metadataChangeTime();
    texts.date = FromQString(modified.toString(QStringLiteral("yyyy年 MM月 dd日")));
    // Only the last extension is cut off: "a.b.kzb" shows as "a.b".
    texts.name = FromQString(info.completeBaseName());
    // The whole 64-bit size: a file past 2 GiB shows what it holds.
    texts.details = "作成時間 : "_sj + Stamp(created) + "\r\n" + "最終アクセス時間 : "_sj + Stamp(info.lastRead())
                    + "\r\n" + "最終更新時間 : "_sj + Stamp(modified) + "\r\n" + "サイズ(byte) : "_sj
                    + FromQString(QString::number(info.size()));
    return texts;
}

dlgMainmenuTab3::dlgMainmenuTab3(dlgMainMenu* screen, dlgMainMenuHost* app)
    : dlgMainmenuPage(screen, app, IDD_MAINMENU_OPEN)
{
    AddPagePicture(IDC_OPENPAGE_PICTURE, IDB_MAINMENU_OPEN, "前回使用したファイル"_sj);

    m_pPreview = new CDibWnd(this);
    SetDlgCtrlID(m_pPreview, IDC_OPENPAGE_PREVIEW);
    m_pPreview->setGeometry(42, 76, 377, 377);
    // The preview has no click signal connected here; its double-click reaches the page through
    // eventFilter.
    m_pPreview->installEventFilter(this);
    m_pDate = new QLabel(this);
    SetDlgCtrlID(m_pDate, IDC_OPENPAGE_DATE);
    m_pDate->setGeometry(481, 75, 212, 20);
    m_pName = new QLabel(this);
    SetDlgCtrlID(m_pName, IDC_OPENPAGE_NAME);
    m_pName->setGeometry(481, 113, 212, 20);
    m_pDetails = new QPlainTextEdit(this);
    SetDlgCtrlID(m_pDetails, IDC_OPENPAGE_DETAILS);
    m_pDetails->setGeometry(481, 152, 212, 76);
    m_pDetails->setReadOnly(true);
    m_pDetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_pOpenLast = AddImageButton(IDC_OPENPAGE_LAST, IDB_BUTTON_OPEN_LAST, {481, 238, 210, 36},
                                 "前回使用した\nファイルを開く"_sj);
    connect(m_pOpenLast, &CImageButtonEx::clicked, this, [this] { OnBnClickedButton1(); });
    m_pChoose =
        AddImageButton(IDC_OPENPAGE_CHOOSE, IDB_BUTTON_OPEN_CHOOSE, {590, 487, 163, 36}, "ファイルを開く"_sj);
    connect(m_pChoose, &CImageButtonEx::clicked, this, [this] { OnBnClickedButton2(); });
    for (QWidget* button : {static_cast<QWidget*>(m_pOpenLast), static_cast<QWidget*>(m_pChoose)})
        button->installEventFilter(this);

    // The order matters: the texts and the preview below are both made from the path this call
    // sets.
    ReadLastFilePath();
    LastFileData();
    if (!m_strLastFile.IsEmpty()) {
        // Read on the UI thread, once per screen.
        if (!m_pScreen->HasLastFilePreview())
            m_pScreen->SetLastFilePreview(qelDocumentPreview::ReadFileThumbnail(m_strLastFile, nullptr));
        m_pPreview->m_pImage = m_pScreen->GetLastFilePreview();
    } else {
        m_pOpenLast->setEnabled(false);
    }
}

void dlgMainmenuTab3::FocusFirst()
{
    if (m_pOpenLast->isEnabled())
        m_pOpenLast->setFocus();
    else
        m_pChoose->setFocus();
}

// Enabling the page again must not bring back the first button when there is no last file to open.
void dlgMainmenuTab3::EnableWork(bool enable)
{
    m_pOpenLast->setEnabled(enable && !m_strLastFile.IsEmpty());
    m_pChoose->setEnabled(enable);
}

// A recent path counts only if it exists now and is not a folder. Otherwise the member stays
// empty, since it was cleared first.
void dlgMainmenuTab3::ReadLastFilePath()
{
    m_strLastFile.Empty();
    const CString recent = m_pApp ? m_pApp->GetRecentFile() : CString();
    if (!recent.IsEmpty() && GetFileAttributes(recent) != INVALID_FILE_ATTRIBUTES
        && !(GetFileAttributes(recent) & FILE_ATTRIBUTE_DIRECTORY))
        m_strLastFile = recent;
}

void dlgMainmenuTab3::LastFileData()
{
    const LastFileTexts texts = BuildLastFileTexts(m_strLastFile);
    m_pDate->setText(ToQString(texts.date));
    m_pName->setText(ToQString(texts.name));
    // The details are joined with CR LF; the edit field is given plain line feeds.
    m_pDetails->setPlainText(ToQString(texts.details).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Opening may bring up the main window. Its state is noted beforehand, so a window that was hidden
// is hidden again while the screen is still to end.
void dlgMainmenuTab3::OpenChosen(const CString& path)
{
    QWidget* main = m_pApp ? m_pApp->GetMainWindow() : nullptr;
    const bool wasVisible = main && main->isVisible();
    if (m_pApp)
        m_pApp->OpenDocumentFile(path);
    if (main && !wasVisible)
        main->hide();
    if (m_pApp)
        m_pApp->SetStartState(START_STATE_DOCUMENT);
    EndScreen(MAINMENU_RESULT_OPEN);
}

void dlgMainmenuTab3::OnBnClickedButton1()
{
    // Enter and the queued double-click call this directly, so a disabled button alone would not
    // stop them.
    if (m_strLastFile.IsEmpty() || !m_pOpenLast->isEnabled())
        return;
    m_pScreen->SetPageBusy(4, FALSE);
    OpenChosen(m_strLastFile);
}

// The chosen path reaches OpenChosen only when the prompt succeeds. Without a host there is no
// prompt, and the page is released just as after a cancel.
void dlgMainmenuTab3::OnBnClickedButton2()
{
    m_pScreen->SetPageBusy(4, FALSE);
    m_pChoose->setEnabled(false);
    CString path;
    if (m_pApp && m_pApp->PromptForDocument(path)) {
        OpenChosen(path);
    } else {
        // The page comes anew; this one goes once the handler returns.
        m_pScreen->SetPageBusy(4, TRUE);
    }
    m_pChoose->setEnabled(true);
}

// Watches the preview and both buttons; events other than double-clicks go on to the base class.
// The opening is queued, so it runs after the mouse event is done with, and it is dropped if the
// page is destroyed first.
bool dlgMainmenuTab3::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonDblClick)
        return dlgMainmenuPage::eventFilter(watched, event);
    // The second click of a double-click counts only on the preview.
    if (watched == m_pPreview && m_pPreview->m_pImage)
        QMetaObject::invokeMethod(this, [this] { OnBnClickedButton1(); }, Qt::QueuedConnection);
    // Swallowed for the buttons too: Qt would otherwise take the second press of a double-click as
    // a new press and click the button twice.
    return true;
}
