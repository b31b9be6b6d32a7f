/*
 * Shows the picture files of a folder as tiles, for two palettes that differ in their folder, file
 * types and description box. Create builds the bar's frame, and CreateControls later puts the tile
 * view in it and lists the folder. The parts palette hands its files to ListFiles: pool threads
 * read the JPEG data, while a timer on the window's thread turns finished files into tiles in list
 * order. The perspective palette makes its tiles directly in ListPictures. Threads and bar share
 * one listing object, whose atomic state per file says when the data may be used.
 */
#include "app/qelPictureToolBar.h"

#include "app/qelApp.h"
#include "app/qelPartsToolBar.h"
#include "app/qelPerszuToolBar.h"
#include "app/qelView.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLineDraw.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoView.h"
#include "library/qelOrderFile.h"
#include "platform/gdi/CDC.h"
#include "platform/image/ImageIO.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/WaitCursor.h"
#include "propbars/qelBarHost.h"
#include "propbars/qelBarTemplate.h"
#include "propbars/qelDialogBars.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QStyle>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr DWORD kKindRect = 3;
// Carried first by the template's frame, then passed on to the tile view in CreateControls.
constexpr int kPreviewId = 770;
constexpr int kDescriptionId = 1214;

using K = qelBarItemKind;

const qelBarItem kPartsItems[] = {
    {K::BlackFrame, kPreviewId, "", 10, 10, 60, 267},
};
const qelBarTemplate kPartsTemplate{11702, 80, 350, kPartsItems, int(std::size(kPartsItems))};
const qelBarTemplate kPerszuTemplate{1337, 80, 350, kPartsItems, int(std::size(kPartsItems))};

qelBarHost* Host() { return g_pDialogBars ? g_pDialogBars->GetHost() : nullptr; }

// Null while the bars have no host; CreateImageObject then makes nothing and no tile appears.
kvoDocument* HostDocument()
{
    qelBarHost* host = Host();
    return host ? host->GetDocument() : nullptr;
}

// Null counts as an empty string. The cast is needed because tolower is undefined for negative
// values, which bytes above 0x7F can be.
std::string Lower(const char* s)
{
    std::string out(s ? s : "");
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The palettes read their files on threads of their own: Qt's painting
// shares out large fills and scalings to its global pool and waits for
// them, so files read there would hold every paint of the window until the
// last one is read.
QThreadPool& ReadingThreads()
{
    static QThreadPool pool;
    return pool;
}

qelDialogBar* MakeParts() { return new qelPartsToolBar; }
qelDialogBar* MakePerszu() { return new qelPerszuToolBar; }

} // namespace

// The object sits in a unique_ptr until it is complete, so each early return frees it; on success
// the caller owns it.
kvoGraphicObject* CreateImageObject(const char* path, kvoDocument* document, kvoViewport* owner,
                                    ImageIO::JpegForShowing* shown)
{
    if (!path || !*path || !document)
        return nullptr;
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    std::unique_ptr<kvoGraphicObject> made(factory->CreateObjectOfKind(KVO_KIND_RECT | KVO_KIND_PICTURE_BIT));
    auto* image = dynamic_cast<kvoImage*>(made.get());
    if (!image)
        return nullptr;
    factory->ApplyPrototype(image);
    // The prototype may have brought a viewport already; owner fills in only when there is none.
    if (!image->GetViewport())
        image->SetOwnerViewport(owner);
    if (!image->SetImageFile(document->GetImagePool(), path, TRUE, shown))
        return nullptr;
    image->Recalc();
    return made.release();
}

// The keys are the same strings that GetClassName returns in the two classes.
void RegisterPictureToolBars()
{
    SetDialogBarMaker("qelPartsToolBar", &MakeParts);
    SetDialogBarMaker("qelPerszuToolBar", &MakePerszu);
}

// --- qelPictureToolBar ---------------------------------------------------------------------

qelPictureToolBar::qelPictureToolBar(const char* folder, BOOL description)
    : qelTileDragBar(kKindRect), m_folder(folder), m_bHasDescription(description)
{
    m_bDarkLook = TRUE;
}

qelPictureToolBar::~qelPictureToolBar()
{
    // The tiles' names become the folder's order file; the listing itself
    // never reads it. A listing cut short would leave tiles out of it.
    const bool listed = !m_pListing;
    // Clears m_pListing, which is why the listing's state was noted just before.
    StopListing();
    if (m_pPreview && !m_strShownFolder.IsEmpty() && listed)
        m_pPreview->WriteOrderFile(JoinPath(m_strShownFolder, kOrderFileName));
    m_dragList.clear();
    if (m_pPreview)
        m_pPreview->RemoveAllItems();
}

// The bar keeps only the pointer to the folder name it was constructed with, so that text must
// live as long as the bar. Both palettes pass literals.
CString qelPictureToolBar::GetPaletteFolder() const
{
    const qelApp* app = AfxGetApp();
    const CString base = app ? app->m_strCommonDataFolder : CString();
    return JoinPath(base, CStringFromUtf8(m_folder));
}

// Makes the frame and, for the parts palette, the description box. There is no tile view yet, so
// methods that may run before CreateControls must test m_pPreview.
BOOL qelPictureToolBar::Create(QWidget* parent, UINT id)
{
    setParent(parent);
    hide();
    BuildBarItems(this, m_bHasDescription ? kPartsTemplate : kPerszuTemplate);
    m_nBarId = id;
    SetDlgCtrlID(this, int(id));
    if (m_bHasDescription) {
        m_pDescription = new QPlainTextEdit(this);
        m_pDescription->setReadOnly(true);
        m_pDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_pDescription->setGeometry(DialogUnitsToPixels(this, 8, 280, 64, 64));
        m_pDescription->setAccessibleName(QStringLiteral("説明"));
        SetDlgCtrlID(m_pDescription, kDescriptionId);
    }
    UseDarkLook();
    return TRUE;
}

void qelPictureToolBar::CreateControls()
{
    // Once the flag is set, a further call ends here and no second tile view is made.
    if (m_bControlsCreated)
        return;
    Stretch();
    qelDrawToolBar::CreateControls();
    m_pPlaceholder = GetDlgItem(this, kPreviewId);
    QRect place = m_pPlaceholder ? m_pPlaceholder->geometry() : rect();
    if (m_pPlaceholder) {
        // The id is taken from the placeholder before the tile view gets it, so a lookup of 770
        // finds one control. The hidden placeholder stays, because RepositionControls starts from
        // its geometry.
        SetDlgCtrlID(m_pPlaceholder, 0);
        m_pPlaceholder->hide();
    }
    m_pPreview = new qelObjectPreviewView(this);
    SetDlgCtrlID(m_pPreview, kPreviewId);
    m_pPreview->setAccessibleName(QStringLiteral("パレット"));
    m_pPreview->setFrameShape(QFrame::Box);
    m_pPreview->SetOwner(this);
    m_pPreview->setGeometry(place);
    if (m_pPreview)
        connect(m_pPreview, &qelObjectPreviewView::selectionChanged, this, [this](int) { ShowDescription(); });
    const CString folder = GetPaletteFolder();
    // Both sides carry the trailing separator, so a folder already listed compares equal and is
    // not read again.
    if (m_strShownFolder != JoinPath(folder, CString())) {
        // Tile size and gaps are set before ListPictures, which can add tiles before it returns.
        int tile = 0, gapX = 0, gapY = 0;
        GetTileSize(&tile, &gapX, &gapY);
        m_pPreview->SetTileSize(tile, tile);
        m_pPreview->m_nGapX = gapX;
        m_pPreview->m_nGapY = gapY;
        ListPictures(folder);
        m_pPreview->ResetScrollSizes();
        m_pPreview->LayoutItems();
        // When the listing has added no tile yet, AddReadyTiles selects the first one as it
        // arrives.
        m_pPreview->SetSelection(0);
        m_pPreview->show();
    }
    RepositionControls();
    m_pPreview->setFocus();
}

// Stacks the tile view above the description box with 20 pixels below each. In a client area 600
// high, bottom is 580; a box 100 high then starts at 480, and the tile view's last row is 459.
void qelPictureToolBar::RepositionControls()
{
    // A resize can arrive before CreateControls has made the tile view.
    if (!m_pPlaceholder || !m_pPreview)
        return;
    Stretch();
    const QRect client = rect();
    QRect preview = m_pPlaceholder->geometry();
    // Rectangles in the Windows sense: bottom is one past the last row.
    int bottom = client.bottom() + 1 - 20;
    if (m_pDescription) {
        QRect edit = m_pDescription->geometry();
        edit.moveTop(bottom - edit.height());
        // Setting the geometry only on a change spares the box a needless resize and layout.
        if (m_pDescription->geometry() != edit)
            m_pDescription->setGeometry(edit);
        bottom = edit.top() - 20;
    }
    preview.setBottom(bottom - 1);
    if (m_pPreview->geometry() != preview)
        m_pPreview->setGeometry(preview);
    ShowDescription();
}

// The name must be longer than the ending: ".jpg" takes "A.JPG" but neither "a.jpeg" nor a file
// called just ".jpg".
std::vector<CString> qelPictureToolBar::FilesEndingIn(const CString& folder, const char* ending)
{
    const std::string want = Lower(ending);
    std::vector<CString> out;
    for (const CString& name : ListFolderFiles(folder)) {
        const std::string lower = Lower(name);
        if (lower.size() > want.size() && lower.compare(lower.size() - want.size(), want.size(), want) == 0)
            out.push_back(name);
    }
    // The folder search of the file system the palettes came from gives
    // names in order, whatever their case.
    std::sort(out.begin(), out.end(), [](const CString& a, const CString& b) {
        const std::string la = Lower(a), lb = Lower(b);
        // Names differing only in case are ordered by their exact bytes, so the order does not
        // depend on how the folder was read: "A.bmp" comes before "a.bmp".
        return la != lb ? la < lb : std::string(a.GetString()) < std::string(b.GetString());
    });
    return out;
}

BOOL qelPictureToolBar::AddPicture(const CString& folder, const CString& file, const CString& name, BOOL withTitle,
                                   ImageIO::JpegForShowing* shown)
{
    kvoView* view = ActiveView();
    kvoGraphicObject* object =
        CreateImageObject(JoinPath(folder, file), HostDocument(), view ? view->GetViewport() : nullptr, shown);
    // A file that does not load leaves no tile, and the callers go on with the next one.
    if (!object)
        return FALSE;
    m_pPreview->AddItem(object, name);
    if (withTitle) {
        CString text;
        // The new tile is the last item, hence the count less one. Without a text file the title
        // is not set here, and ShowDescription falls back to the name for an empty one.
        if (ReadDroppedText(JoinPath(folder, name + ".txt"), text))
            if (qelObjectPreviewItem* item = m_pPreview->GetItem(m_pPreview->GetItemCount() - 1))
                item->m_strTitle = text;
    }
    return TRUE;
}

// --- listing ---------------------------------------------------------------------------------

// One listing: its files and what the reading threads made of them. The
// threads hold it while they run; a listing stopped takes no more files.
struct qelPictureListing {
    CString folder;
    BOOL withTitles = FALSE;
    // This vector, jpeg, read and state run in parallel: index i means the same file in each. They
    // get their size before the threads start and must not be resized afterwards, as the threads
    // use their elements without a lock.
    std::vector<qelPictureToolBar::ListedFile> files;
    std::vector<char> jpeg;
    std::vector<ImageIO::JpegForShowing> read;
    // 0 waiting, 1 read, 2 not read (the tile is tried as any file).
    std::unique_ptr<std::atomic<int>[]> state;
    std::atomic<size_t> next{0};
    std::atomic<bool> stopped{false};

    // Run by several threads at once. Each next++ hands out a different index, so no file is read
    // twice; with three files, indexes 3 and above end the loops. A stop is noticed between files,
    // so a file already begun is read to its end.
    void ReadFiles()
    {
        for (size_t i; !stopped.load() && (i = next++) < files.size();) {
            const bool ok = jpeg[i] && ImageIO::ReadJpegForShowing(JoinPath(folder, files[i].file), read[i]);
            // Stored after read[i] is filled. The release here pairs with the acquire in
            // AddReadyTiles, so whoever sees 1 also sees the finished picture data.
            state[i].store(ok ? 1 : 2, std::memory_order_release);
        }
    }
};

void qelPictureToolBar::ListFiles(const CString& folder, std::vector<ListedFile> files, BOOL withTitles)
{
    // An earlier listing must end first, or its files would go on being read for tiles no longer
    // wanted.
    StopListing();
    auto listing = std::make_shared<qelPictureListing>();
    listing->folder = folder;
    listing->withTitles = withTitles;
    listing->files = std::move(files);
    const size_t count = listing->files.size();
    listing->jpeg.resize(count);
    listing->read.resize(count);
    listing->state = std::make_unique<std::atomic<int>[]>(count);
    size_t jpegs = 0;
    for (size_t i = 0; i < count; ++i) {
        // Both tests look at the last four characters, so ".jpeg" is recognised by "jpeg" without
        // its dot.
        const std::string lower = Lower(listing->files[i].file);
        const bool jpeg = lower.size() > 4 && (lower.compare(lower.size() - 4, 4, ".jpg") == 0 ||
                                              lower.compare(lower.size() - 4, 4, "jpeg") == 0);
        listing->jpeg[i] = jpeg;
        jpegs += jpeg;
        // The others are read here, as their tiles are added.
        listing->state[i].store(jpeg ? 0 : 2);
    }
    m_pListing = listing;
    m_nListed = 0;
    QThreadPool& pool = ReadingThreads();
    // Starts no more tasks than there are JPEG files: three files on a pool of eight threads give
    // three tasks, none give none. Each task holds its own shared pointer, so the listing outlives
    // the bar's hold on it while a thread still reads.
    for (size_t t = 0; t < std::min<size_t>(jpegs, size_t(std::max(1, pool.maxThreadCount()))); ++t)
        pool.start([listing] { listing->ReadFiles(); });
    if (!m_pListingTimer) {
        m_pListingTimer = new QTimer(this);
        m_pListingTimer->setInterval(5);
        connect(m_pListingTimer, &QTimer::timeout, this, &qelPictureToolBar::AddReadyTiles);
    }
    m_pListingTimer->start();
    // Adds what is ready without waiting for the first tick. It has to follow the start: an empty
    // folder finishes in this call, which stops the timer, and a later start would leave it
    // ticking for nothing.
    AddReadyTiles();
}

// Runs on the window's thread, from the timer and once from ListFiles. It stops at the first file
// still waiting, even if later ones are read: states 1, 0, 1 give one tile now and the others on a
// later tick.
void qelPictureToolBar::AddReadyTiles()
{
    if (!m_pListing)
        return;
    qelPictureListing& listing = *m_pListing;
    // A tile takes well under a millisecond: what fits in half a frame at a
    // time keeps the window answering.
    QElapsedTimer spent;
    spent.start();
    // Noted before the loop, so the first tile is selected when it appears and later batches leave
    // the user's selection alone.
    const bool none = m_pPreview->GetItemCount() == 0;
    while (m_nListed < listing.files.size() && spent.elapsed() < 8) {
        const size_t i = m_nListed;
        const int state = listing.state[i].load(std::memory_order_acquire);
        if (state == 0)
            break;
        const ListedFile& f = listing.files[i];
        AddPicture(listing.folder, f.file, f.name, listing.withTitles, state == 1 ? &listing.read[i] : nullptr);
        // The data is not needed again; replacing it keeps the memory of a long listing down.
        listing.read[i] = ImageIO::JpegForShowing();
        // Counts files that failed to load too, otherwise one bad file would hold up the rest.
        ++m_nListed;
    }
    if (none && m_pPreview->GetItemCount() > 0) {
        m_pPreview->SetSelection(0);
        ShowDescription();
    }
    // Comes last because it drops the bar's hold on the listing that the reference above still
    // points to.
    if (m_nListed == listing.files.size())
        StopListing();
}

// Does not wait for the threads: they see the flag before their next file, and the last holder
// frees the listing. Calling it with no listing under way does no harm.
void qelPictureToolBar::StopListing()
{
    if (m_pListing)
        m_pListing->stopped = true;
    m_pListing.reset();
    if (m_pListingTimer)
        m_pListingTimer->stop();
}

void qelPictureToolBar::resizeEvent(QResizeEvent* event)
{
    qelTileDragBar::resizeEvent(event);
    RepositionControls();
}

// --- the two palettes ------------------------------------------------------------------------

qelPartsToolBar::qelPartsToolBar() : qelPictureToolBar("商品画像", TRUE) {}

BOOL qelPartsToolBar::ListPictures(const char* folder)
{
    if (!folder)
        return FALSE;
    m_pPreview->RemoveAllItems();
    m_pPreview->SetDocument(HostDocument());
    const CString shown = JoinPath(CString(folder), CString());
    // A name loses its whole extension: "c.jpeg" is "c", described by "c.txt".
    std::vector<ListedFile> files;
    // ".jpg" does not match "c.jpeg", so no file is listed twice. Each ending is sorted by itself,
    // which keeps all bitmaps ahead of the JPEG files.
    for (const char* ending : {".bmp", ".jpg", ".jpeg"})
        for (const CString& file : FilesEndingIn(shown, ending))
            files.push_back({file, file.Left(file.GetLength() - int(std::strlen(ending)))});
    m_strShownFolder = shown;
    ListFiles(shown, std::move(files), TRUE);
    return TRUE;
}

BOOL qelPartsToolBar::BeginDrag(kvoGraphicObject* object, int count)
{
    qelTileDragBar::BeginDrag(object, count);
    ShowDescription();
    return TRUE;
}

void qelPartsToolBar::ShowDescription()
{
    if (!m_pDescription || !m_pPreview)
        return;
    CString text;
    const int selected = m_pPreview->GetSelectedIndex();
    if (qelObjectPreviewItem* item = selected >= 0 ? m_pPreview->GetItem(selected) : nullptr)
        text = item->m_strTitle.IsEmpty() ? item->m_strName : item->m_strTitle;
    const QString shown = ToQString(text);
    // Setting the text again would throw the box back to its top, and this runs on each resize as
    // well as on a new selection.
    if (m_pDescription->toPlainText() != shown)
        m_pDescription->setPlainText(shown);
}

qelPerszuToolBar::qelPerszuToolBar() : qelPictureToolBar("パース図", FALSE) {}

// Reads all its bitmaps before returning, so IsListing stays FALSE for this palette. The 4 cut
// from each name is the length of ".bmp".
BOOL qelPerszuToolBar::ListPictures(const char* folder)
{
    if (!folder)
        return FALSE;
    m_pPreview->RemoveAllItems();
    m_pPreview->SetDocument(HostDocument());
    const CString shown = JoinPath(CString(folder), CString());
    for (const CString& file : FilesEndingIn(shown, ".bmp"))
        AddPicture(shown, file, file.Left(file.GetLength() - 4), FALSE);
    m_strShownFolder = shown;
    return TRUE;
}
