// The document's life: new, opened, read and written with the guides and
// paper size in its header, opened as a template; pages and thumbnails.
#include "app/qelDocument.h"

#include "app/qelApp.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoGuideSource.h"
#include "drawing/view/kvoView.h"
#include "platform/image/CDib.h"
#include "platform/io/CArchive.h"
#include "platform/system/FileSystem.h"
#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

// Carries a document from creation or reading through to writing. The guides live on the window's
// rulers, not in the document, so Serialize fetches them through m_pHost and turns them into
// header text before the library stores the file, and turns that text back into guides once the
// library has read it. m_bTemplate, taken from the header's application flag on reading, decides
// whether guides take part, how the title looks and whether a path may reach the recent files.
// Thumbnails are matched to pages by index alone, so they have to be renewed when pages change.
const char* const kDefaultHeaderKeys[12] = {
    "物件名", "物件住所", "施主名", "施主連絡先1(tel)", "施主連絡先2(tel)", "施主連絡先(携帯)",
    "施主連絡先(メール)", "営業担当者名", "プランナー担当者名", "備考", "用紙幅", "用紙高さ",
};

namespace {

// Both paper keys must stay spelled as in kDefaultHeaderKeys, or WriteGuideKeys would miss the
// pairs that Initialize added.
const char* const kPaperWidthKey = "用紙幅";
const char* const kPaperHeightKey = "用紙高さ";
const char* const kTemplateSuffix = "[ひな型]";

// The last '/' of a CP932 value, trail bytes of double-byte characters skipped.
int LastSlash(const CString& value)
{
    int found = -1;
    const int n = value.GetLength();
    for (int i = 0; i < n; ++i) {
        const BYTE b = BYTE(value[i]);
        // A lead byte as the very last byte has no partner to skip and is looked at as a single
        // one.
        if (IsDBCSLeadByte(b) && i + 1 < n) {
            ++i;
            continue;
        }
        if (b == '/')
            found = i;
    }
    return found;
}

// Closes the loading window however the read ends.
class LoadingWindow {
public:
    // The host must outlive this object, since the destructor calls it again, also when an
    // exception leaves Serialize.
    explicit LoadingWindow(qelDocumentHost* host) : m_host(host) { m_host->ShowLoadingWindow(TRUE); }
    ~LoadingWindow() { m_host->ShowLoadingWindow(FALSE); }
    LoadingWindow(const LoadingWindow&) = delete;
    LoadingWindow& operator=(const LoadingWindow&) = delete;

private:
    qelDocumentHost* m_host;
};

} // namespace

// Stands in when no window is attached: its methods do nothing, so m_pHost is never null and is
// called without a check.
qelDocumentHost qelDocument::s_nullHost;

CString FileNameOfPath(const char* path)
{
    CString p(path);
    // Both separators count and the later one wins; with neither, both searches give -1 and the
    // whole text is the name.
    const int slash = std::max(p.ReverseFind('/'), p.ReverseFind('\\'));
    return slash >= 0 ? p.Mid(slash + 1) : p;
}

qelDocument::qelDocument() = default;

qelDocument::~qelDocument()
{
    delete m_pPageClone;
}

void qelDocument::Initialize()
{
    // The pointer is cleared at once because the destructor and OpenAsTemplate delete it too.
    delete m_pPageClone;
    m_pPageClone = nullptr;
    kvoDocument::Initialize();
    m_pHost->ApplyGridAndPrintSettings();
    // A fresh header holds no pairs yet: only the defaults follow.
    kvoFileHeader* header = GetFileHeader();
    for (const char* key : kDefaultHeaderKeys)
        header->AddValue(CStringFromUtf8(key), "");
}

BOOL qelDocument::OnNewDocument()
{
    if (!kvoDocument::OnNewDocument())
        return FALSE;
    // The rulers would otherwise go on showing the guides of the document that was open before.
    m_pHost->DeleteAllGuides();
    m_strUserPath.Empty();
    m_strPathName.Empty();
    m_strTitle.Empty();
    m_bTemplate = FALSE;
    m_bUntitledPath = FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL qelDocument::OnOpenDocument(const char* path)
{
    {
        // The wait cursor ends with this block, before the message box of ReportUnreadablePictures
        // can appear.
        CWaitCursor wait;
        if (!kvoDocument::OnOpenDocument(path))
            return FALSE;
    }
    // The temporary copy kept from the last save belongs to the earlier document; it goes only
    // after the new one has opened, so a failed open leaves it in place.
    if (qelApp* app = AfxGetApp(); app && !app->m_szSaveCopy.IsEmpty()) {
        DeleteFile(app->m_szSaveCopy);
        app->m_szSaveCopy.Empty();
    }
    m_strUserPath = path;
    m_pHost->OnDocumentLoaded();
    // Cleared after the host has set up its tabs, so that nothing done there leaves a freshly
    // opened document marked as changed.
    SetModifiedFlag(FALSE);
    ReportUnreadablePictures();
    return TRUE;
}

void qelDocument::ReportUnreadablePictures()
{
    if (!GetWarningMessage().IsEmpty())
        AfxMessageBox(GetWarningMessage(), MB_ICONEXCLAMATION);
}

void qelDocument::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        kvoFileHeader* header = GetFileHeader();
        // The application flag is the only template mark in the file: 1 for a template, 0
        // otherwise. It and the guide keys have to be in the header before the base class writes
        // it.
        if (!m_bTemplate) {
            header->SetApplicationFlag(0);
            WriteGuideKeys();
        } else {
            header->SetApplicationFlag(1);
        }
        kvoDocument::Serialize(ar);
        return;
    }
    // Lives to the end of the function, so the loading window also covers the guide and settings
    // steps after the read.
    LoadingWindow loading(m_pHost);
    if (kvoCanvas* canvas = GetCanvas())
        if (kvoPaper* page = canvas->GetCurrentPage())
            for (int i = 0; i < page->GetChildCount(); ++i)
                if (kvoGraphicObject* child = page->GetChild(i))
                    child->SetFlags(child->GetFlags() & ~DWORD(0x8));
    // A read error goes on to the caller, which drops the half-read
    // document: answering it here would leave that one open under the
    // file's path for the next save to write over.
    kvoDocument::Serialize(ar);
    if (kvoView* view = m_pHost->GetDocumentView())
        view->DeselectAll();
    // Known only after the base class has read the header; the choice between locking and guides
    // below depends on it.
    m_bTemplate = GetFileHeader()->GetApplicationFlag() == 1;
    // A template's objects start locked.
    if (m_bTemplate) {
        if (kvoPaper* page = GetCanvas()->GetCurrentPage())
            page->SetChildFlags(0, KVO_LOCKED);
    } else {
        ReadGuideKeys();
    }
    m_pHost->ApplyGridAndPrintSettings();
}

void qelDocument::RestoreGuides()
{
    // Safe to repeat: ReadGuideKeys empties the rulers first, so guides are not doubled.
    if (!m_bTemplate)
        ReadGuideKeys();
}

void qelDocument::WriteGuideKeys()
{
    kvoFileHeader* header = GetFileHeader();
    // Old pairs go first. With two guides left of three, a remaining "GuideH2" would come back as
    // a guide at the next read.
    header->RemoveGuideValues();
    const struct {
        const char* format;
        kvoGuideSource* guides;
    } rulers[] = {{"GuideH%d", m_pHost->GetHorzGuides()}, {"GuideV%d", m_pHost->GetVertGuides()}};
    for (const auto& ruler : rulers) {
        if (!ruler.guides)
            continue;
        // Numbers run from 0 without gaps because ReadGuides stops at the first missing one. A
        // guide at 120 on page index 2 is stored as "120/2".
        for (int i = 0; i < ruler.guides->GetGuideCount(); ++i) {
            CString key, value;
            key.Format(ruler.format, i);
            value.Format("%d/%d", ruler.guides->GetGuidePosition(i), ruler.guides->GetPageIndex(i));
            header->AddValue(key, value);
        }
    }
    // Without a canvas the paper size is written as 0 by 0.
    CSize size(0, 0);
    if (kvoCanvas* canvas = GetCanvas())
        size = canvas->GetPageSize();
    CString w, h;
    w.Format("%d", int(size.cx));
    h.Format("%d", int(size.cy));
    header->SetValue(CStringFromUtf8(kPaperWidthKey), w);
    header->SetValue(CStringFromUtf8(kPaperHeightKey), h);
}

void qelDocument::ReadGuideKeys()
{
    m_pHost->DeleteAllGuides();
    ReadGuides("GuideH%d", m_pHost->GetHorzGuides());
    ReadGuides("GuideV%d", m_pHost->GetVertGuides());
    m_pHost->RepaintRulers();
}

void qelDocument::ReadGuides(const char* format, kvoGuideSource* guides)
{
    if (!guides)
        return;
    // There is no stored count: the first absent or empty value ends the list.
    for (int i = 0;; ++i) {
        CString key;
        key.Format(format, i);
        const char* raw = GetFileHeader()->GetValue(key);
        if (!raw || !*raw)
            break;
        const CString value(raw);
        const int slash = LastSlash(value);
        // "120/2" splits into position 120 and page 2. A value without a slash is taken as the
        // page alone, with position 0.
        const int pos = slash >= 0 ? std::atoi(value.Left(slash)) : 0;
        const int page = std::atoi(slash >= 0 ? value.Mid(slash + 1).GetString() : value.GetString());
        guides->AddGuide(pos, page);
    }
}

void qelDocument::SetTitle(const CString& title)
{
    m_strTitle = title;
    m_pHost->OnDocumentTitleChanged(m_strTitle);
}

void qelDocument::SetPathName(const char* path, BOOL addToMRU)
{
    m_strPathName = path;
    const CString name = FileNameOfPath(path);
    // A template shows its name without the extension, so "flyer.kzb" becomes "flyer[ひな型]", and
    // returns before the recent files are touched.
    if (m_bTemplate) {
        const int dot = name.ReverseFind('.');
        SetTitle((dot >= 0 ? name.Left(dot) : name) + CStringFromUtf8(kTemplateSuffix));
        return;
    }
    SetTitle(name);
    // During a background save the path may be set again without moving the file up in the recent
    // list; AutoSave and SaveAsTemplate rely on this.
    if (addToMRU && !m_bBackgroundSave)
        if (qelApp* app = AfxGetApp())
            app->AddToRecentFileList(path);
}

void qelDocument::SetUntitledPath()
{
    const qelApp* app = AfxGetApp();
    // The path set below is not empty, so this flag is what makes DoSave still ask for a name.
    m_bUntitledPath = TRUE;
    const CString folder = app ? app->m_strMainDocFolder : CString();
    SetPathName(folder + "/" + CStringFromUtf8("無題"), FALSE);
}

BOOL qelDocument::OpenAsTemplate(const char* path, int width, int height)
{
    if (!kvoDocument::OnOpenDocument(path))
        return FALSE;
    kvoCanvas* canvas = GetCanvas();
    canvas->SetCurrentPage(0);
    kvoPaper* page = canvas->GetCurrentPage();
    const CSize size = canvas->GetPageSize();
    // Each axis has its own factor, so proportions can change: a 1000 x 2000 page asked for at
    // 2000 x 2000 is scaled by 2 and 1. The checks on size keep zero out of the division.
    if (page && width > 0 && height > 0 && size.cx > 0 && size.cy > 0)
        page->Scale(double(width) / size.cx, double(height) / size.cy);
    delete m_pPageClone;
    // The clone is taken after scaling, so it has the requested size.
    m_pPageClone = page ? static_cast<kvoPaper*>(page->Clone()) : nullptr;
    // The file served only as a source, so its path is not kept as the user's.
    m_strUserPath.Empty();
    if (kvoView* view = m_pHost->GetDocumentView())
        view->Redraw();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void qelDocument::InsertPageObject(kvoPaper* page)
{
    kvoCanvas* canvas = GetCanvas();
    if (!canvas || !page)
        return;
    // The place is taken while the current page is still known: once its
    // visible flag is gone there is no current page, and the new one would
    // land in front of all others.
    const int after = canvas->GetCurrentPageIndex();
    if (kvoPaper* current = canvas->GetCurrentPage())
        current->SetFlags(current->GetFlags() & ~KVO_VISIBLE);
    canvas->InsertPage(after, page);
    // Recorded once the page is in the canvas. With no canvas or a null page the method has
    // returned before changing anything.
    GetCareTaker().RecordAdded(page);
    SetModifiedFlag();
}

CString qelDocument::GetHeaderValue(const char* key) const
{
    // A missing header and a missing key both come back as an empty string.
    const char* value = GetFileHeader() ? GetFileHeader()->GetValue(key) : nullptr;
    return value ? CString(value) : CString();
}

void qelDocument::SetHeaderValue(const char* key, const char* value)
{
    if (GetFileHeader())
        GetFileHeader()->SetValue(key, value);
}

void qelDocument::UpdatePageThumbnails()
{
    m_thumbnails.RemoveAll(TRUE);
    kvoCanvas* canvas = GetCanvas();
    if (!canvas)
        return;
    kvoView* view = m_pHost->GetDocumentView();
    // Add is called for each page, even when the picture is null, to keep index i of the list on
    // page i.
    for (int i = 0; i < canvas->GetPageCount(); ++i)
        m_thumbnails.Add(CreatePageThumbnail(view, canvas->GetPage(i), 60, 60));
}

void qelDocument::UpdatePageThumbnail(kvoPaper* page)
{
    kvoCanvas* canvas = GetCanvas();
    if (!canvas)
        return;
    // Both counts limit the search, since the list may be shorter than the canvas before
    // UpdatePageThumbnails has run; a page beyond it is ignored.
    for (int i = 0; i < canvas->GetPageCount() && i < m_thumbnails.GetCount(); ++i) {
        if (canvas->GetPage(i) != page)
            continue;
        CDib* old = m_thumbnails.GetAt(i);
        // The slot takes the new picture before the old one is deleted, so it does not point at
        // freed memory in between.
        m_thumbnails.SetAt(i, CreatePageThumbnail(m_pHost->GetDocumentView(), page, 60, 60));
        delete old;
        return;
    }
}

CDib* qelDocument::CreatePageThumbnail(kvoView* view, kvoGraphicObject* page, int cx, int cy)
{
    // The view is only tested, not drawn with: without one there is no thumbnail.
    if (!view || !page || cx < 1 || cy < 1)
        return nullptr;
    const qelApp* app = AfxGetApp();
    if (!app || app->m_bDrawPreview)
        return kvoDocument::MakePrintedThumbnail(page, cx, cy);
    // The outline only: a frame and the paper's shape, fitted and centred.
    QImage image(cx, cy, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawRect(QRect(QPoint(10, 10), QPoint(cx - 10, cy - 10)));
    RECT bounds;
    page->GetBoundRect(&bounds);
    const int w = bounds.right - bounds.left;
    const int h = bounds.bottom - bounds.top;
    if (w > 0 && h > 0) {
        RECT fitted{0, 0, w, h};
        const RECT frame{0, 0, cx, cy};
        // The paper is enlarged or shrunk to the frame, then reduced to 95 percent. If the fit
        // gives 42 x 60 in a 60 x 60 image, sx is 39.9 and sy 57, and the outline starts at
        // (10.05, 1.5).
        kvoLibrary::FitRectKeepAspect(fitted, frame);
        const double sx = (fitted.right - fitted.left) * 0.95;
        const double sy = (fitted.bottom - fitted.top) * 0.95;
        p.drawRect(QRectF((cx - sx) / 2, (cy - sy) / 2, sx - 1, sy - 1));
    }
    // The painter has to finish with the image before CreateFromImage reads it.
    p.end();
    auto* dib = new CDib;
    if (!dib->CreateFromImage(image)) {
        delete dib;
        return nullptr;
    }
    return dib;
}
