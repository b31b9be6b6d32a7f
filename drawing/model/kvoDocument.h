#pragma once

// The drawing library's document: one object tree (a canvas with its pages),
// the file header with the document's properties and a thumbnail of the
// first page, written to and read from the stream "Contents" of a compound
// file. The application document derives from it.

#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoImagePool.h"
#include "drawing/model/kvoRecordRanges.h"
#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <chrono>
#include <memory>
#include <vector>

class CArchive;
class CDib;
class CStorage;
class kvoCanvas;
class kvoGraphicObject;
class kvoGroup;
class kvoOleItem;
class kvoPaper;
class kvoThumbnailDrawing;
struct kvoThumbnailMap;
struct kvoOleStore;
template <class T> class qelOwnedPtrArray;

class kvoDocument {
public:
    // The size of the stored thumbnail, in pixels either way.
    static constexpr int kThumbnailSize = 377;

    kvoDocument();
    kvoDocument(const kvoDocument&) = delete;
    kvoDocument& operator=(const kvoDocument&) = delete;
    virtual ~kvoDocument();

    // Deletes the canvas, header, thumbnail, pictures and OLE items.
    void ClearContents();
    // A fresh canvas with one page and a fresh header.
    virtual void Initialize();
    virtual BOOL OnNewDocument();
    // FALSE, with GetErrorMessage, when the file cannot be read; the
    // document is then left as initialised. The file is never written.
    virtual BOOL OnOpenDocument(const char* path);
    // Reads a document only to look at it (a preview, a template's page),
    // on any thread: unlike OnOpenDocument it leaves the factory's document
    // and the undo history, which belong to the document being edited, as
    // they were. Such a document stays aside whatever it reads later.
    BOOL OpenAside(const char* path);
    // Writes a compound file with the stream "Contents"; the old file stays
    // in place until the new one is complete. FALSE with GetErrorMessage.
    virtual BOOL OnSaveDocument(const char* path);
    // The stream "Contents". Loading throws CArchiveException on damage.
    virtual void Serialize(CArchive& ar);
    // Kinds 0, 1 and 2: a new page after the current one, made current.
    virtual void InsertPage(UINT kind);

    // The page drawn into a new cx x cy image by the application's routine,
    // or as printed without one.
    CDib* MakeThumbnail(kvoPaper* page, int cx, int cy);
    // The page as it prints, fitted and centred on white; NULL without a
    // page or with cx or cy below 1.
    static CDib* MakePrintedThumbnail(kvoGraphicObject* page, int cx, int cy);

    kvoCanvas* GetCanvas() const { return m_pCanvas; }
    kvoFileHeader* GetFileHeader() const { return m_pHeader; }
    CDib* GetThumbnail() const { return m_pThumbnail; }
    // Draws the thumbnail a save writes, unless the one held already shows
    // the canvas as it stands (drawn for it, or read with it from the
    // file). The program calls it while idle after an edit, so that a save
    // writes a picture already made and draws one only when none fits.
    // With seconds >= 0 it draws for about so long and goes on where it
    // stopped at the next call (or the save), while the canvas stays as it
    // was; true once the thumbnail held shows the canvas.
    bool PrepareThumbnail(double seconds = -1);
    // Whether a thumbnail is drawn in parts and not finished yet.
    bool IsThumbnailUnderway() const { return m_thumbnailDrawing != nullptr; }
    kvoImagePool* GetImagePool() { return &m_imagePool; }
    int GetOleItemCount() const { return int(m_oleItems.size()); }
    // OLE client items (kvoDocument_Ole.cpp): the entry's index, and entry i
    // or NULL beyond the list.
    int AddOleItem(kvoOleItem* item);
    kvoOleItem* GetOleItem(int i) const;

    // The clipboard (kvoDocument_Clipboard.cpp): the program's own objects,
    // a picture or plain text can be pasted; copy and paste go through
    // message boxes on failure. Pasted objects are on no page yet; a pasted
    // picture is centred on centre (the view's) when one is given.
    BOOL CanPaste();
    void CopyToClipboard(qelOwnedPtrArray<kvoGraphicObject>& objects);
    void PasteFromClipboard(qelOwnedPtrArray<kvoGraphicObject>& out, const POINT* centre = nullptr);

    BOOL IsModified() const { return m_modified; }
    void SetModifiedFlag(BOOL modified = TRUE)
    {
        m_modified = modified;
        ++m_marks;
    }
    // How often the modified flag was set, either way: a change tells that
    // the document was edited, read or saved since.
    uint64_t GetModifiedMarks() const { return m_marks; }
    // Why the last open or save failed.
    const CString& GetErrorMessage() const { return m_error; }
    // The failure's own report (what the user is shown), without the headline.
    const CString& GetErrorReport() const { return m_errorReport; }
    // After an open that succeeded: what the user must still be told (the
    // pictures that could not be read), or empty.
    const CString& GetWarningMessage() const { return m_warning; }

private:
    BOOL OpenFile(const char* path);
    void WriteContents(CArchive& ar);
    // The canvas's record as a save writes it; drawnAlike, when given, a
    // digest of it that leaves out what painting the texts sets in them.
    std::vector<BYTE> RecordCanvas(uint64_t* drawnAlike = nullptr);
    // PrepareThumbnail for the canvas's record as it stands (drawnAlike its
    // digest as RecordCanvas gives it); record becomes the one after drawing.
    bool BringThumbnailUpToDate(std::vector<BYTE>& record, uint64_t drawnAlike, double seconds);
    // Draws on with the drawing under way; once it is done, the thumbnail
    // held and, with record, the canvas's record after it. record, when
    // given, is the canvas's record made in this call, recordAlike its
    // digest as RecordCanvas gives it.
    bool ContinueThumbnail(double seconds, std::vector<BYTE>* record = nullptr, uint64_t recordAlike = 0);
    // made shows the canvas whose record is `record`; planned, when known,
    // is its map.
    void KeepThumbnail(CDib* made, std::vector<BYTE>&& record, std::vector<BYTE>* kept,
                       std::unique_ptr<kvoThumbnailMap> planned = nullptr);
    // A drawing of page 1 in slices, begun on the canvas whose record has
    // stamp (less what painting sets in texts). With record, the canvas's
    // last record, only what changed since the thumbnail held is drawn
    // where that is little; true then.
    bool BeginThumbnail(uint64_t stamp, const std::vector<BYTE>* record = nullptr);
    // That for the drawing just begun; true when it draws only what changed.
    bool PlanPatch(const std::vector<BYTE>& record);
    // Seconds since the current call of PrepareThumbnail began.
    double SliceSpent() const;
    void ReadContents(CArchive& ar);
    // The item list at the end of "Contents" and the storages beside it,
    // kept as read and written back unchanged.
    void ReadOleItems(CArchive& ar);
    void WriteOleItems(CArchive& ar);
    void KeepOleStorages(const CStorage& root);
    void WriteOleStorages(CStorage& root) const;

    // Before the canvas: the canvas's painters release their pictures into it.
    kvoImagePool m_imagePool;
    kvoCanvas* m_pCanvas = nullptr;
    kvoFileHeader* m_pHeader = nullptr;
    CDib* m_pThumbnail = nullptr;
    // A digest of the canvas's record the thumbnail shows; 0 when unknown.
    uint64_t m_thumbnailStamp = 0;
    // The thumbnail being drawn a run at a time, and the digest of the
    // canvas's record it was begun on, less what painting sets in texts: a
    // canvas changed since starts it over. The marks and the page's object count at its last run.
    std::unique_ptr<kvoThumbnailDrawing> m_thumbnailDrawing;
    uint64_t m_drawingStamp = 0;
    uint64_t m_drawingMarks = 0;
    int m_drawingChildren = 0;
    std::chrono::steady_clock::time_point m_sliceStart;
    // What the thumbnail held was drawn from; NULL when unknown.
    std::unique_ptr<kvoThumbnailMap> m_thumbnailMap;
    // The record a drawing in slices began on, while what it draws is not
    // yet planned: that takes the slice after the record's.
    std::vector<BYTE> m_unplannedRecord;
    // How the canvas's last record is laid out, which page was page 1 in it
    // and the record's bytes, to know it by.
    kvoRecordLayout m_recordLayout;
    const kvoGroup* m_recordPage = nullptr;
    const BYTE* m_recordBytes = nullptr;
    // The size of the canvas's last record, and the seconds it took.
    size_t m_recordSize = 0;
    double m_recordSeconds = 0;
    uint64_t m_marks = 0;
    // Not owned: the store below owns the items.
    std::vector<kvoOleItem*> m_oleItems;
    // Owns the items; NULL while the document holds none.
    std::shared_ptr<kvoOleStore> m_oleStore;
    BOOL m_modified = FALSE;
    bool m_aside = false;
    CString m_error;
    CString m_errorReport;
    CString m_warning;
};
