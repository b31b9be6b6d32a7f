/*
 * Lets the user pick a document from a folder tree and pages of picture tiles. A change in the
 * tree reaches OnFolderChanged, which rescans the folder, resets the scroll bar, fills the first
 * page and selects its first tile. The scan keeps entries, pictures and information texts in step,
 * sub-folders first, so one index serves all three lists; the tiles only borrow pointers to the
 * pictures. Documents are checked during the scan, partly on helper threads, while a picture is
 * read when its tile is first shown. OK on a folder moves the tree there instead of ending the
 * dialog.
 */
#include "library/qelFileOpenDialog.h"

#include "controls/CColorEdit.h"
#include "controls/CDibWnd.h"
#include "library/qelDocumentPreview.h"
#include "library/qelFolderTree.h"
#include "platform/image/CDibImage.h"
#include "platform/io/CFile.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SysColors.h"
#include "platform/ui/WaitCursor.h"
#include "propbars/qelBarTemplate.h"
#include "resources/OpenDialogIds.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Dialog units of the template.
struct Place {
    int x, y, cx, cy;
};
constexpr Place kDialog{0, 0, 442, 371};
constexpr Place kPathBox{140, 7, 292, 14};
constexpr Place kTree{7, 7, 126, 338};
constexpr Place kTileFrame{140, 28, 280, 259};
// Tile k stands in column k % 3 and row k / 3: tile 4 is at x 238, y 161, with its name at y 268.
// A name box starts 2 units below its tile, as in 35 + 105 + 2 = 142.
constexpr int kTileX[3] = {147, 238, 329};
constexpr int kTileY[2] = {35, 161};
constexpr int kNameY[2] = {142, 268};
constexpr int kTileCx = 84, kTileCy = 105, kNameCy = 12;
// Pixels a line edit keeps free beside its text, and room for the cursor.
constexpr int kNameMargins = 6;
constexpr Place kScroll{420, 28, 11, 259};
constexpr Place kInfoBox{140, 294, 292, 49};
constexpr Place kOk{155, 351, 50, 14};
constexpr Place kCancel{221, 351, 50, 14};

// Names in byte order of their code-page-932 text, capitals first.
bool ByBytes(const CString& a, const CString& b)
{
    // strcmp compares bytes as unsigned, so names that begin with a double-byte character, whose
    // lead byte is 0x81 or above, come after the ASCII ones.
    return std::strcmp(a.GetString(), b.GetString()) < 0;
}

CString JoinPath(const CString& folder, const CString& name)
{
    CString path = folder;
    // Looking at one byte is enough: '/' is 0x2F, and the second byte of a double-byte character
    // is 0x40 or above. The root "/" gets no second separator.
    if (path.IsEmpty() || path.Right(1) != "/")
        path += "/";
    return path + name;
}

QString FromCrLf(const CString& text)
{
    return ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Whether a document gives a picture, and its information. The picture
// itself is read, or an old document's page drawn, once its tile is shown.
struct DocumentRead {
    BOOL listed = FALSE;
    CString info;
    // Stays set after the page has been opened, so only listed tells whether the document is
    // shown.
    BOOL needsDrawing = FALSE;
};

// Whether qelDocumentPreview::ReadFileThumbnail gives a picture for each
// path, and its information, in the paths' order. The stored pictures'
// headers are read on several threads at once, each file on its own. Old
// documents are opened on the calling thread alone, one after the other, as
// the drawing library's shared state asks; it opens those the others have
// found while they go on reading.
std::vector<DocumentRead> ReadDocuments(const std::vector<CString>& paths)
{
    // Has its full size before a thread starts and is not resized, so that threads may write
    // different elements without the lock. The lock guards toOpen and readersLeft.
    std::vector<DocumentRead> reads(paths.size());
    std::mutex lock;
    std::condition_variable found;
    std::vector<size_t> toOpen;
    size_t readersLeft = 0;
    std::atomic<size_t> next{0};
    // One file's stored picture; true when it is an old one to open.
    auto readOne = [&](size_t i) {
        try {
            reads[i].listed =
                qelDocumentPreview::CheckStoredThumbnail(paths[i], &reads[i].info, &reads[i].needsDrawing);
        } catch (...) {
            // Nothing may leave a thread; such a file gives no picture.
            reads[i] = DocumentRead{};
        }
        return reads[i].needsDrawing != FALSE;
    };
    auto openOne = [&](size_t i) {
        try {
            reads[i].listed = qelDocumentPreview::HasOldPage(paths[i], &reads[i].info);
        } catch (...) {
            // The readers are still to be joined.
            reads[i].listed = FALSE;
        }
    };
    // With 8 hardware threads and 40 files this gives min(7, 5) = 5 helpers; fewer than 8 files
    // give none, and the calling thread does it all. hardware_concurrency may return 0, and
    // without the max the unsigned subtraction would wrap round.
    const size_t helpers =
        std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()) - 1, paths.size() / 8);
    auto readForTheOpener = [&] {
        // The counter hands each index to one thread. Relaxed order is enough for that, as the
        // results themselves pass between threads through the lock and the joins. It may run past
        // the size, which just ends the loops.
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < paths.size();)
            if (readOne(i)) {
                const std::lock_guard<std::mutex> hold(lock);
                // The reader is done with reads[i] before it pushes i under the lock, so the
                // calling thread sees the finished check and is the only one to write that element
                // afterwards.
                toOpen.push_back(i);
                found.notify_one();
            }
        const std::lock_guard<std::mutex> hold(lock);
        // Lowered under the lock: otherwise the calling thread could test the count, miss this
        // notification and then wait for ever.
        --readersLeft;
        found.notify_one();
    };
    // Counted in full before the first thread starts, since a quick helper may take itself off at
    // once.
    readersLeft = helpers;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(readForTheOpener);
        } catch (const std::system_error&) {
            // No thread to be had: this one reads the rest itself.
            const std::lock_guard<std::mutex> hold(lock);
            // Threads 0 to t - 1 are running and will take themselves off. With 5 helpers and a
            // failure at t = 2, the 3 that never start are removed here; otherwise the wait below
            // would not end.
            readersLeft -= helpers - t;
            break;
        }
    }
    for (;;) {
        size_t i = SIZE_MAX;
        {
            const std::lock_guard<std::mutex> hold(lock);
            if (!toOpen.empty()) {
                // Takes the latest find first. The order does not matter, because each result goes
                // into its own element of reads.
                i = toOpen.back();
                toOpen.pop_back();
            }
        }
        if (i != SIZE_MAX) {
            openOne(i);
            continue;
        }
        // Nothing to open: read a file, or wait for the readers' finds.
        if ((i = next.fetch_add(1, std::memory_order_relaxed)) < paths.size()) {
            if (readOne(i))
                openOne(i);
            continue;
        }
        std::unique_lock<std::mutex> hold(lock);
        // Reached when every index has been handed out. A find pushed earlier is seen by the test
        // at once, and a later one wakes the wait; without helpers the count is 0 and there is no
        // wait. If the list is still empty afterwards, no reader is left to add to it and the loop
        // can end.
        found.wait(hold, [&] { return !toOpen.empty() || readersLeft == 0; });
        if (toOpen.empty())
            break;
    }
    // The helpers use this function's locals by reference, so they must have ended before it
    // returns; destroying a thread that is not joined would also terminate the program.
    for (std::thread& thread : threads)
        thread.join();
    return reads;
}

} // namespace

qelFileOpenDialog::qelFileOpenDialog(QWidget* parent) : QDialog(parent)
{
    BuildControls();
}

qelFileOpenDialog::~qelFileOpenDialog()
{
    // The tiles are child widgets, deleted by the base class after this class's members have gone.
    // Their pointers are dropped while the pictures still exist.
    ClearTiles();
}

void qelFileOpenDialog::BuildControls()
{
    setWindowTitle(QStringLiteral("ファイルを開く"));
    SetDlgCtrlID(this, int(IDD_FILE_OPEN));
    QFont f = font();
    f.setPointSize(9);
    setFont(f);
    auto place = [this](QWidget* w, int id, const Place& p, const QString& name) {
        SetDlgCtrlID(w, id);
        w->setGeometry(DialogUnitsToPixels(this, p.x, p.y, p.cx, p.cy));
        w->setAccessibleName(name);
    };
    setFixedSize(DialogUnitsToPixels(this, 0, 0, kDialog.cx, kDialog.cy).size());

    m_pPathBox = new CColorEdit(this);
    m_pPathBox->setReadOnly(true);
    place(m_pPathBox, IDC_OPEN_PATH, kPathBox, QStringLiteral("ファイルのパス"));

    m_pTree = new qelFolderTree(this);
    place(m_pTree, IDC_OPEN_TREE, kTree, QStringLiteral("フォルダ"));
    // A name without a folder (the network entry) lists only its sub-folders.
    connect(m_pTree, &qelFolderTree::folderNotify, this, [this](int id, int type, const CString& text) {
        OnFolderChanged(id, type == qelFolderTree::kNotifyPath ? text : CString());
    });

    m_pTileFrame = new QWidget(this);
    place(m_pTileFrame, IDC_OPEN_TILE_FRAME, kTileFrame, QString());
    // Never shown: only its geometry is used, by paintEvent to draw the sunken frame.
    m_pTileFrame->hide();

    for (int k = 0; k < kTiles; ++k) {
        const int x = kTileX[k % 3], row = k / 3;
        m_tiles[k] = new CDibWnd(this);
        place(m_tiles[k], IDC_OPEN_TILES[k], Place{x, kTileY[row], kTileCx, kTileCy},
              QStringLiteral("ファイル %1").arg(k + 1));
        // Presses, double-clicks and wheel turns on a tile are handled in eventFilter.
        m_tiles[k]->installEventFilter(this);
        m_names[k] = new QLineEdit(this);
        m_names[k]->setReadOnly(true);
        m_names[k]->setFrame(false);
        place(m_names[k], IDC_OPEN_NAMES[k], Place{x, kNameY[row], kTileCx, kNameCy},
              QStringLiteral("ファイル名 %1").arg(k + 1));
    }

    m_pScroll = new QScrollBar(Qt::Vertical, this);
    place(m_pScroll, IDC_OPEN_SCROLL, kScroll, QStringLiteral("ページ"));
    m_pScroll->setEnabled(false);
    m_pScroll->setRange(0, 0);
    connect(m_pScroll, &QScrollBar::actionTriggered, this, [this](int action) {
        // The bar would move on its own; the dialog decides the page.
        const int code = action == QAbstractSlider::SliderSingleStepAdd   ? SB_LINEDOWN
                         : action == QAbstractSlider::SliderSingleStepSub ? SB_LINEUP
                         : action == QAbstractSlider::SliderPageStepAdd   ? SB_PAGEDOWN
                         : action == QAbstractSlider::SliderPageStepSub   ? SB_PAGEUP
                                                                          : SB_THUMBTRACK;
        // At this signal Qt has moved the slider position but not yet the value. The new position
        // is saved for a drag and the old one put back, so that OnVScroll can still refuse the
        // move; Qt then sets the value from whatever position is left.
        const int pos = m_pScroll->sliderPosition();
        m_pScroll->setSliderPosition(m_pScroll->value());
        OnVScroll(code, pos);
    });

    m_pInfoBox = new QPlainTextEdit(this);
    m_pInfoBox->setReadOnly(true);
    m_pInfoBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(m_pInfoBox, IDC_OPEN_INFO, kInfoBox, QStringLiteral("ファイルの情報"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    place(ok, IDOK, kOk, ok->text());
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    place(cancel, IDCANCEL, kCancel, cancel->text());
    connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

int qelFileOpenDialog::DoModal()
{
    OnInitDialog();
    // Escape ends a QDialog with its own Rejected code, 0, so everything but IDOK is reported as a
    // cancel.
    return exec() == IDOK ? IDOK : IDCANCEL;
}

BOOL qelFileOpenDialog::PromptForDocument(const FileDialogCall& call, CString& chosen)
{
    chosen.Empty();
    if (IsFileDialogScripted())
        return ShowFileDialog(call, chosen);
    qelFileOpenDialog dlg;
    dlg.SetInitialFolder(call.folder);
    // OK can end the dialog with nothing selected. The empty path then counts as a cancel, and
    // chosen stays empty.
    if (dlg.DoModal() != IDOK || !*dlg.GetPathName())
        return FALSE;
    chosen = dlg.GetPathName();
    return TRUE;
}

BOOL qelFileOpenDialog::OnInitDialog()
{
    m_pTree->InitTree();
    CString folder = m_strInitialFolder;
    // A start folder that is not set or no longer exists is replaced by the program's own folder.
    if (folder.IsEmpty() || !QFileInfo(QString::fromStdString(OsPath(folder))).isDir())
        folder = FromOsPath(QCoreApplication::applicationDirPath().toUtf8().toStdString());
    if (!folder.IsEmpty()) {
        CWaitCursor wait;
        m_pTree->SelectPath(folder);
    }
    m_pTree->setFocus();
    // OnFolderChanged, connected to the tree's signal, may have filled the lists by now. With
    // nothing listed the focus stays in the tree.
    if (!m_thumbnails.empty()) {
        ConfigureScrollBar();
        FillTiles(0);
        SelectTile(0);
        m_tiles[0]->setFocus();
        SetBoxesToWindowColours();
    }
    return TRUE;
}

void qelFileOpenDialog::SetBoxesToWindowColours()
{
    m_pPathBox->SetBkColor(GetSysColor(COLOR_WINDOW));
    QPalette palette = m_pInfoBox->palette();
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    palette.setColor(QPalette::Base, QColor(GetRValue(window), GetGValue(window), GetBValue(window)));
    m_pInfoBox->setPalette(palette);
}

void qelFileOpenDialog::ConfigureScrollBar()
{
    const int pages = GetPageCount();
    // Blocks the bar's signals while its range and value are changed from here.
    QSignalBlocker quiet(m_pScroll);
    // Values are page numbers from 0, so 3 pages give the range 0 to 2. With one page or none the
    // bar is disabled and rests at 0, which keeps the index sum in SelectTile right.
    if (pages > 1) {
        m_pScroll->setEnabled(true);
        m_pScroll->setRange(0, pages - 1);
        m_pScroll->setPageStep(1);
        m_pScroll->setSingleStep(1);
    } else {
        m_pScroll->setRange(0, 0);
        m_pScroll->setEnabled(false);
    }
    m_pScroll->setValue(0);
}

void qelFileOpenDialog::OnFolderChanged(int id, const CString& folder)
{
    if (id != IDC_OPEN_TREE)
        return;
    // The new folder may have nothing to list, and SelectTile(0) then returns without touching the
    // boxes, so the old texts are removed here.
    m_pPathBox->clear();
    m_pInfoBox->clear();
    // What was chosen in the folder left behind is no answer any more.
    m_strPathName.Empty();
    m_nSelected = -1;
    CWaitCursor wait;
    m_strCurrentFolder = folder;
    ScanFolder(folder);
    // The order matters: SelectTile adds the bar's page to the tile number, so the bar must be
    // back at 0, and it passes over a tile without a picture, so the tiles must be filled.
    ConfigureScrollBar();
    FillTiles(0);
    SelectTile(0);
}

void qelFileOpenDialog::ClearTiles()
{
    for (int k = 0; k < kTiles; ++k) {
        if (!m_tiles[k])
            continue;
        m_tiles[k]->m_pImage = nullptr;
        m_tiles[k]->m_bSelected = FALSE;
        m_tiles[k]->update();
    }
}

std::unique_ptr<CDibImage> qelFileOpenDialog::MakeFolderTile() const
{
    const QSize size = m_tiles[0]->size();
    // At least one pixel each way, as a QImage of no size is a null image that cannot be painted
    // on.
    QImage image(std::max(1, size.width()), std::max(1, size.height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are converted below.
        QPainter p(&image);
        const QPixmap icon = QApplication::style()->standardIcon(QStyle::SP_DirIcon).pixmap(32, 32);
        p.drawPixmap((image.width() - 32) / 2, (image.height() - 32) / 2, 32, 32, icon);
    }
    auto picture = std::make_unique<CDibImage>();
    if (!picture->GetDib()->CreateFromImage(image, 24))
        return nullptr;
    return picture;
}

BOOL qelFileOpenDialog::ScanFolder(const CString& folder)
{
    // Must come before the lists are cleared: the tiles point at pictures that m_thumbnails owns
    // and deletes.
    ClearTiles();
    m_entries.clear();
    m_thumbnails.clear();
    m_infos.clear();
    std::vector<Entry> files;
    if (!folder.IsEmpty()) {
        const QDir dir(QString::fromStdString(OsPath(folder)));
        // Without QDir::Hidden in the filter, hidden files are left out.
        for (const QString& name : dir.entryList(QDir::Files)) {
            const CString cpName = FromOsPath(name.toUtf8().toStdString());
            if (qelDocumentPreview::IsDocumentName(cpName))
                files.push_back(Entry{cpName, JoinPath(folder, cpName), false});
        }
    }
    std::vector<Entry> folders;
    if (QTreeWidgetItem* item = m_pTree->currentItem()) {
        // Comes before the loop, which takes only the children the item has by then. It is done
        // for an empty folder name too, so such an entry still shows its sub-folders.
        m_pTree->FillChildren(item);
        for (int i = 0; i < item->childCount(); ++i)
            folders.push_back(
                Entry{FromQString(item->child(i)->text(0)), qelFolderTree::PathOf(item->child(i)), true});
    }
    // FALSE means there was nothing to look at. TRUE does not promise a tile, since documents that
    // give no picture are dropped below.
    if (files.empty() && folders.empty())
        return FALSE;
    // Only the documents are sorted; the folders keep the order of the tree.
    std::stable_sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) { return ByBytes(a.name, b.name); });
    for (Entry& entry : folders) {
        if (std::unique_ptr<CDibImage> picture = MakeFolderTile()) {
            m_thumbnails.push_back(std::move(picture));
            m_infos.emplace_back();
            m_entries.push_back(std::move(entry));
        }
    }
    std::vector<CString> paths;
    for (const Entry& entry : files)
        paths.push_back(entry.path);
    // paths was built after the sort and in the same order, so reads[i] belongs to files[i].
    std::vector<DocumentRead> reads = ReadDocuments(paths);
    const CString* lastInfo = nullptr;
    for (size_t i = 0; i < files.size(); ++i) {
        DocumentRead& read = reads[i];
        if (read.listed) {
            // An empty place for the picture, which keeps the three lists equally long until
            // FillTiles reads it.
            m_thumbnails.emplace_back();
            m_infos.push_back(read.info);
            m_entries.push_back(std::move(files[i]));
            lastInfo = &read.info;
        }
    }
    // The box shows the last listed document's text, as it always has.
    if (lastInfo)
        m_pInfoBox->setPlainText(FromCrLf(*lastInfo));
    return TRUE;
}

void qelFileOpenDialog::FillTiles(int page)
{
    ClearTiles();
    for (QLineEdit* name : m_names)
        ShowName(name, QString());
    int filled = 0;
    for (size_t i = 0; i < m_thumbnails.size() && filled < kTiles; ++i) {
        // Skips the entries of earlier pages: with six tiles, page 1 begins at entry 6, as 5 / 6
        // is 0 and 6 / 6 is 1.
        if (int(i) / kTiles < page)
            continue;
        // A document's picture is read (an old one's page drawn) the first
        // time it is shown.
        if (!m_thumbnails[i] && !m_entries[i].folder)
            m_thumbnails[i] = qelDocumentPreview::ReadFileThumbnail(m_entries[i].path, nullptr);
        // Still null when the file could not be read this time. The tile then has a name but
        // cannot be selected, and the next fill that reaches it tries again.
        m_tiles[filled]->m_pImage = m_thumbnails[i].get();
        m_tiles[filled]->update();
        ShowName(m_names[filled], ToQString(m_entries[i].name));
        ++filled;
    }
    if (m_pScroll->isEnabled()) {
        QSignalBlocker quiet(m_pScroll);
        m_pScroll->setValue(std::max(0, page));
    }
}

void qelFileOpenDialog::SelectTile(int k)
{
    // A tile without a picture is passed over and the earlier selection stays as it was.
    if (k < 0 || k >= kTiles || !m_tiles[k]->m_pImage)
        return;
    for (CDibWnd* tile : m_tiles) {
        if (tile->m_bSelected) {
            tile->m_bSelected = FALSE;
            tile->update();
        }
    }
    m_tiles[k]->m_bSelected = TRUE;
    m_tiles[k]->update();
    // Turns the place on the page into an index over all entries: tile 2 on page 3, with six tiles
    // to a page, is 2 + 6 * 3 = 20. The bar must already stand at the page shown.
    const int index = k + kTiles * m_pScroll->value();
    if (index < 0 || index >= GetEntryCount())
        return;
    // This may be a folder's path as well; OnOK looks at the entry's folder flag before the path
    // is given out.
    m_strPathName = m_entries[size_t(index)].path;
    m_pPathBox->setText(ToQString(m_strPathName));
    m_pInfoBox->setPlainText(FromCrLf(m_infos[size_t(index)]));
    m_nSelected = index;
}

void qelFileOpenDialog::OnVScroll(int code, int pos)
{
    const int last = GetPageCount() - 1;
    int page = m_pScroll->value();
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
        // Held at 0, so a step up on the first page fills it again and selects its first tile. A
        // step down past the last page is refused below and changes nothing.
        page = std::max(0, page - 1);
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        page = page + 1;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        page = pos;
        break;
    default:
        return;
    }
    // If there are no pages, last is -1 and page 0 is refused too.
    if (page > last || page < 0)
        return;
    {
        QSignalBlocker quiet(m_pScroll);
        m_pScroll->setValue(page);
    }
    FillTiles(page);
    SelectTile(0);
}

void qelFileOpenDialog::wheelEvent(QWheelEvent* event)
{
    // One event turns one page, however large its delta; a purely sideways turn has 0 here and
    // does nothing.
    const int delta = event->angleDelta().y();
    if (delta < 0)
        OnVScroll(SB_LINEDOWN, 0);
    else if (delta > 0)
        OnVScroll(SB_LINEUP, 0);
    event->accept();
}

int qelFileOpenDialog::TileOf(const QObject* watched) const
{
    for (int k = 0; k < kTiles; ++k)
        if (m_tiles[k] == watched)
            return k;
    return -1;
}

bool qelFileOpenDialog::eventFilter(QObject* watched, QEvent* event)
{
    const int k = TileOf(watched);
    if (k >= 0) {
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Returning true keeps the press from the tile itself, so selection and focus are set
            // here.
            SelectTile(k);
            m_tiles[k]->setFocus();
            return true;
        }
        // Qt delivers a double-click after a first ordinary press, so the tile has been through
        // SelectTile once already.
        if (event->type() == QEvent::MouseButtonDblClick
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_tiles[k]->m_pImage) {
            OnTileDoubleClicked(k);
            return true;
        }
        if (event->type() == QEvent::Wheel) {
            // Returning true also stops Qt from passing the event on to the dialog, which would
            // turn a second page.
            wheelEvent(static_cast<QWheelEvent*>(event));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void qelFileOpenDialog::OnTileDoubleClicked(int k)
{
    if (!m_tiles[k]->m_pImage)
        return;
    SelectTile(k);
    if (m_nSelected >= 0)
        OnOK();
}

void qelFileOpenDialog::OnOK()
{
    // A folder is never a document: OK, Enter and a double-click enter it.
    if (m_nSelected >= 0 && size_t(m_nSelected) < m_entries.size() && m_entries[size_t(m_nSelected)].folder) {
        EnterSelectedFolder();
        return;
    }
    // Also reached with nothing selected; PromptForDocument then finds an empty path.
    done(IDOK);
}

void qelFileOpenDialog::EnterSelectedFolder()
{
    // Folder entries come first and in the tree's order, so the selected
    // entry's index is its item's place among the current item's children.
    QTreeWidgetItem* item = m_pTree->currentItem();
    if (!item || m_nSelected >= item->childCount())
        return;
    // Copied because changing the current item can come back through OnFolderChanged, which
    // empties m_strPathName and selects the first tile of the new folder. The path box is set last
    // so that it names the folder just entered.
    const CString chosen = m_strPathName;
    QTreeWidgetItem* child = item->child(m_nSelected);
    item->setExpanded(true);
    m_pTree->setCurrentItem(child);
    m_pPathBox->setText(ToQString(chosen));
}

void qelFileOpenDialog::ShowName(QLineEdit* box, const QString& name)
{
    // The start of a long name and an ellipsis; the whole name is the tip.
    const int room = box->contentsRect().width() - kNameMargins;
    box->setText(box->fontMetrics().elidedText(name, Qt::ElideRight, room));
    // Brings the start of the text into view, as setText leaves the cursor at the end.
    box->setCursorPosition(0);
    box->setToolTip(name);
}

void qelFileOpenDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    QStyleOptionFrame frame;
    // Sets the rectangle and state from the whole dialog, so both are adjusted after it; called
    // later it would undo them.
    frame.initFrom(this);
    frame.rect = m_pTileFrame->geometry();
    frame.lineWidth = 2;
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);
}
