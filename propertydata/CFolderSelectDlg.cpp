/*
 * Lets the user pick one of the link file's image folders by name and turns the choice into a
 * folder path. The constructor fills the list, OnOK stores the result in m_folder and closes the
 * dialog, and DoModal reports the outcome as IDOK or IDCANCEL. The path is meaningful only after
 * IDOK, since cancelling leaves m_folder untouched.
 */
#include "propertydata/CFolderSelectDlg.h"

#include "platform/system/FileSystem.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/CLinkFileData.h"
#include "resources/PropertyDataIds.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The numeric id is kept as a dynamic property, so a widget can be found by its control number as
// well as by its object name.
void identify(QWidget* widget, const QString& name, unsigned id, const QString& text)
{
    widget->setObjectName(name);
    widget->setProperty("controlId", id);
    widget->setAccessibleName(text);
}

} // namespace

CFolderSelectDlg::CFolderSelectDlg(const CLinkFileData& linkFile, const CString& lastImageImportFolder,
                                   QWidget* parent)
    : QDialog(parent), m_linkFile(linkFile), m_lastImageImportFolder(lastImageImportFolder)
{
    const QString caption = QStringLiteral("フォルダの選択");
    identify(this, QStringLiteral("IDD_%1").arg(IDD_FOLDER_SELECT), IDD_FOLDER_SELECT, caption);
    setWindowTitle(caption);

    m_list = new QListWidget(this);
    identify(m_list, QStringLiteral("IDC_%1").arg(IDC_FOLDER_LIST), IDC_FOLDER_LIST, caption);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const auto& entry : m_linkFile.GetImageFolders())
        m_list->addItem(ToQString(entry.first));
    // Preselecting the first row lets OK work at once; with an empty list there is no current
    // item, which OnOK handles.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);

    auto* ok = new QPushButton(QStringLiteral("選択"), this);
    identify(ok, QStringLiteral("IDOK"), IDOK, ok->text());
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    identify(cancel, QStringLiteral("IDCANCEL"), IDCANCEL, cancel->text());
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    // The buttons' own clicks are connected, not the box's accepted and rejected signals, so OnOK
    // runs once per click.
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(320, 240);
}

int CFolderSelectDlg::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CFolderSelectDlg::OnOK()
{
    const QListWidgetItem* item = m_list->currentItem();
    const CString folder = item ? m_linkFile.FindImageFolder(FromQString(item->text())) : CString();
    // If the path's attributes can't be read, as for a folder that has since been removed, the
    // last import folder is used instead. The dialog is accepted either way.
    m_folder = GetFileAttributes(folder) != INVALID_FILE_ATTRIBUTES ? folder : m_lastImageImportFolder;
    accept();
}

void CFolderSelectDlg::OnCancel()
{
    reject();
}
