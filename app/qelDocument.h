#pragma once

// The program's document: the drawing library's document with the default
// properties of a new flyer, the ruler guides and the paper size kept in the
// file header, template documents, saving through a temporary file copied
// over the target, the save query, timed autosave and page thumbnails.

#include "drawing/model/kvoDocument.h"
#include "platform/base/qelOwnedPtrArray.h"
#include "platform/text/CString.h"

class CDib;
class kvoGraphicObject;
class kvoGuideSource;
class kvoPaper;
class kvoView;

// What the document needs of the window around it. The main frame is one;
// tests give their own. Every call may do nothing.
class qelDocumentHost {
public:
    virtual ~qelDocumentHost() = default;
    // The guides of the horizontal (top) and vertical (left) ruler.
    virtual kvoGuideSource* GetHorzGuides() { return nullptr; }
    virtual kvoGuideSource* GetVertGuides() { return nullptr; }
    // Deletes the guides of both rulers, rebuilds their tips, repaints them.
    virtual void DeleteAllGuides() {}
    virtual void RepaintRulers() {}
    virtual kvoView* GetDocumentView() { return nullptr; }
    // Enabled and without a modal dialog in front of it.
    virtual BOOL IsMainWindowEnabled() { return TRUE; }
    virtual void EnableMainWindow(BOOL) {}
    virtual void KillAutoSaveTimer() {}
    // Never called with an interval below 1.
    virtual void StartAutoSaveTimer(int) {}
    virtual void SetStatusText(const CString&) {}
    // The document's title changed (file name, "[ひな型]").
    virtual void OnDocumentTitleChanged(const CString&) {}
    // The pages were read: page tabs in line, the current one selected.
    virtual void OnDocumentLoaded() {}
    // The modeless window shown while a file is read.
    virtual void ShowLoadingWindow(BOOL) {}
    // The grid and print settings of the application into canvas and view.
    virtual void ApplyGridAndPrintSettings() {}
};

// The twelve properties every new document carries, in their order.
extern const char* const kDefaultHeaderKeys[12];

class qelDocument : public kvoDocument {
public:
    qelDocument();
    ~qelDocument() override;

    void SetHost(qelDocumentHost* host) { m_pHost = host ? host : &s_nullHost; }
    qelDocumentHost* GetHost() const { return m_pHost; }

    // --- the library's hooks ---
    void Initialize() override;
    BOOL OnNewDocument() override;
    // Opens path; FALSE leaves a blank document. Pictures that could not be
    // read are named to the user.
    BOOL OnOpenDocument(const char* path) override;
    // A message naming the pictures the open document could not read, if any.
    void ReportUnreadablePictures();
    // Guides, paper size and template mark around the library's contents.
    // A read error is passed on, so that no half-read document stays open.
    void Serialize(CArchive& ar) override;

    // The guides of the header back on the rulers, once the view shows this
    // document (a template has none).
    void RestoreGuides();

    // --- path and title ---
    const CString& GetPathName() const { return m_strPathName; }
    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(const CString& title);
    void SetPathName(const char* path, BOOL addToMRU = TRUE);
    // The untitled placeholder: last document folder + "/無題".
    void SetUntitledPath();

    // --- templates ---
    // Loads path as a new untitled document, scaled to width x height (0.1 mm)
    // when both are above 0.
    BOOL OpenAsTemplate(const char* path, int width, int height);
    BOOL IsTemplateDocument() const { return m_bTemplate; }
    void SetTemplateDocument(BOOL on) { m_bTemplate = on; }
    // Saves a copy into path without changing the document's own path.
    BOOL SaveAsTemplate(const char* path);

    // --- saving ---
    // The save query before the document is closed or replaced; FALSE when
    // the user cancelled or the save failed.
    virtual BOOL SaveModified();
    BOOL CDocument_SaveModified();
    // Save (path the document's own) and save as (path empty).
    BOOL DoSave(const char* path, BOOL replace = TRUE);
    // Writes a temporary file and copies it over path.
    BOOL OnSaveDocument(const char* path, BOOL replace);
    BOOL OnSaveDocument(const char* path) override { return OnSaveDocument(path, TRUE); }
    BOOL OnFileSave();
    BOOL OnFileSaveAs();
    void AutoSave();

    // --- pages ---
    void InsertPageObject(kvoPaper* page);
    CString GetHeaderValue(const char* key) const;
    void SetHeaderValue(const char* key, const char* value);

    // --- thumbnails, 60 x 60, one per live page ---
    void UpdatePageThumbnails();
    void UpdatePageThumbnail(kvoPaper* page);
    static CDib* CreatePageThumbnail(kvoView* view, kvoGraphicObject* page, int cx, int cy);
    int GetPageThumbnailCount() const { return m_thumbnails.GetCount(); }
    CDib* GetPageThumbnail(int i) const { return m_thumbnails.GetAt(i); }

    // --- flags ---
    BOOL IsSaving() const { return m_bSaving; }
    BOOL IsInSaveQuery() const { return m_bInSaveQuery; }
    // Either of the two: another file must not be opened now.
    BOOL IsBusy() const { return m_bSaving || m_bInSaveQuery; }
    BOOL IsIgnoreAutoSave() const { return m_bIgnoreAutoSave; }
    void SetIgnoreAutoSave(BOOL on) { m_bIgnoreAutoSave = on; }
    BOOL IsUntitledPlaceholder() const { return m_bUntitledPath; }
    void SetUntitledPlaceholder(BOOL on) { m_bUntitledPath = on; }
    const CString& GetUserPath() const { return m_strUserPath; }

private:
    void WriteGuideKeys();
    void ReadGuideKeys();
    void ReadGuides(const char* format, kvoGuideSource* guides);
    // Restarts the autosave timer when the application's interval is above 0.
    void RestartAutoSaveTimer();
    void DeleteAutoSaveSurplus(const CString& folder);

    static qelDocumentHost s_nullHost;
    qelDocumentHost* m_pHost = &s_nullHost;
    BOOL m_bTemplate = FALSE;
    kvoPaper* m_pPageClone = nullptr;
    BOOL m_bBackgroundSave = FALSE;
    BOOL m_bSaving = FALSE;
    CString m_strUserPath;
    BOOL m_bIgnoreAutoSave = FALSE;
    qelOwnedPtrArray<CDib> m_thumbnails{TRUE};
    BOOL m_bUntitledPath = FALSE;
    BOOL m_bInSaveQuery = FALSE;
    CString m_strPathName;
    CString m_strTitle;
};

// Copies from over to through a sibling temporary file that is synced and
// renamed: to is the old file or the whole new one, never a part. FALSE with
// the reason in error.
BOOL CopyFileSafely(const char* from, const char* to, CString* error = nullptr);

// The file name of a path: the part after the last '/' or '\'.
CString FileNameOfPath(const char* path);
