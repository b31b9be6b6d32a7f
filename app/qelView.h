#pragma once

// The program's editing view: the page view inside the folder frame, with
// the rules around its tools (what a click, a right click or a release
// ends), the context menus, middle-button panning, wheel zoom through the
// zoom presets, the keyboard manager and the start-up state of every
// document (the whole page, the selection tool, nothing selected). It
// reaches the main frame only through qelViewHost.

#include "app/qelCmdTarget.h"
#include "app/qelKeyManager.h"
#include "drawing/view/kvoView.h"
#include "platform/base/qelOwnedPtrArray.h"
#include "platform/text/CString.h"
#include "resources/MainMenu.h"

#include <QPoint>

#include <functional>
#include <memory>
#include <vector>

class CBitmap;
class CFolderFrame;
class CToolTipCtrlEx;
class CTwoColorSeparator;
class QDialog;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QScrollBar;
class QTimer;
class kvoCanvas;
class qelDialogBar;
class kvoGraphicObject;
class kvoImage;
class kvoImagePool;
class kvoPaper;
class kvoViewport;
class qelQVTObject;
class qelView;

// A catalogue record of the property-data explorer, as dropped: the
// strings of the record in order, the first the path of the product's
// picture (code page 932).
struct qelCatalogRecord {
    std::vector<CString> fields;
};
// The record's strings from its bytes; FALSE when the picture path does not
// end within them. A last string without its terminator is left out.
BOOL ParseCatalogRecord(const char* bytes, size_t size, qelCatalogRecord& record);
// The MIME type a catalogue record travels under.
inline constexpr const char* kCatalogRecordMime = "application/x-quillstone-explorer";

// What a dropped catalogue record becomes on the page: the catalogue's
// layout, which the view only calls.
class qelCatalogLayout {
public:
    virtual ~qelCatalogLayout() = default;
    // The record's objects as one group, their pictures in the view's
    // document; NULL when the layout makes none.
    virtual kvoGraphicObject* CreateObjects(const qelCatalogRecord& record, kvoView* view) = 0;
    // The record's objects inserted into the view's document at the logical
    // point.
    virtual void InsertProductData(const qelCatalogRecord& record, qelView* view, POINT logical) = 0;
};

// A dropped text file's bytes: UTF-8 becomes code page 932, anything else
// stays as it is. FALSE when the file cannot be read.
BOOL ReadDroppedText(const char* path, CString& text);

// The drop effects of a drag over the view.
constexpr UINT DROPEFFECT_NONE = 0;
constexpr UINT DROPEFFECT_COPY = 1;

// The size check of a picture file before it is inserted as it is: the
// limits go by the ending; a file that cannot be opened or is too large is
// refused with its message. TRUE when it may be inserted.
BOOL CheckPictureFileSize(const char* path);

// What the view asks of the main frame. The base answers as a frame without
// bars would; the main frame and tests give their own.
class qelViewHost {
public:
    virtual ~qelViewHost() = default;
    // WM_COMMAND to the parent frame, which routes it.
    virtual void SendCommand(UINT) {}
    // The frame's deselect command (802).
    virtual void OnDeselect() {}
    virtual void UpdateStatusBar() {}
    // The zoom box's entries in list order (code page 932).
    virtual std::vector<CString> GetZoomList();
    // Selects the zoom box's entry of that text: its index, -1 when absent.
    virtual int SelectZoomEntry(const CString&) { return -1; }
    // -1: the frame keeps no page tabs.
    virtual int GetPageTabCount() { return -1; }
    virtual void UpdatePageTabs() {}
    // Repaints the visible bars at once.
    virtual void UpdateBarWindows() {}
    // The property bar of the current selection shown, or brought up to date.
    virtual void ShowPropertyBar();
    virtual void UpdatePropertyBar();
    // The palette's drag-out flag: TRUE when it was set (it is cleared).
    virtual BOOL TakePaletteDrag() { return FALSE; }
    // Where menu entries about to open ask for their states; NULL: none.
    virtual CCmdUIRoute* GetCommandRoute() { return nullptr; }
    // The navigation palette: its open shape picker marks the tool of a
    // menu command (-1 none); its mode and picker cleared; a button shown
    // pressed without running it.
    virtual void SetNaviGraphicsTool(int) {}
    virtual void ResetNaviSelection() {}
    virtual void PressNaviButton(UINT) {}
    // The frame's map-program and company-information commands.
    virtual void OnMapProgram() {}
    virtual void OnCompanyInfo() {}
    // The main window's autosave timer.
    virtual void KillAutoSaveTimer() {}
    virtual void StartAutoSaveTimer(int) {}
};

// The presets of a zoom list: the leading integer of every entry holding
// "%", in list order.
std::vector<int> ZoomPresets(const std::vector<CString>& list);
// The wheel's next zoom: towards the user (delta < 0) the first preset
// below 90 % of zoom in list order, else 25; away, the first preset above
// 110 % scanning from the list's end, else 400.
int WheelZoom(const std::vector<int>& presets, int zoom, int delta);
// ZoomStep's next zoom between the smallest and largest presets.
double StepZoom(const std::vector<int>& presets, double zoom, BOOL zoomIn);

// Drops a final backslash of a code-page-932 path unless it is the second
// byte of a double-byte character. A lead byte just before the terminator
// ends the walk there.
void StripTrailingBackslash(char* path);

// The papers the output devices know (0.1 mm), in table order, with the
// EPS device's exact paper bit (the oversize paper is the next lower bit)
// and the resolution index a PDF page of it is drawn at.
struct ExportPaper {
    int width;
    int height;
    DWORD exactMask;
    int pdfResolution;
};
extern const ExportPaper kExportPapers[12];
// The entry of a page size; -1 for a size of the user's own.
int FindExportPaper(CSize size);
int ExportPaperOfMask(DWORD exactMask);
// Where an EPS page with crop marks starts on its oversize paper (0.1 mm).
constexpr int kCropMarkOffset = 127;
// The crop marks around a page on the oversize paper of that mask, each a
// polyline in 0.1 mm; none for any other mask.
std::vector<std::vector<POINT>> CropMarkSegments(DWORD oversizeMask);
// Writes a new file beside target through write and renames it into place
// when write succeeded; otherwise target stays as it was.
BOOL WriteFileReplacing(const CString& target, const std::function<BOOL(const CString& temporary)>& write);


// The fax sheet of a page: the fax device's paper bit (1 A4, 2 B4, 4 A3,
// 16 B5), orientation (1 portrait, 2 landscape) and the size the page is
// drawn at on it (0 x 0: true size).
struct FaxSheet {
    DWORD paper;
    int orientation;
    int widthMm;
    int heightMm;
};
// A page of a size of the user's own keeps the previous sheet, at true size.
FaxSheet FaxSheetFor(CSize pageSize, const FaxSheet& previous);
// "FAXP{number}", or the program's name without a number.
CString FaxJobName(const CString& number);

// What the EPS output dialog shows and gives back.
struct EpsDialogValues {
    CString previewFile;
    int color = 2;
    DWORD paperMask = 0x20;
    int orientation = 1;
    int widthMm = 0;
    int heightMm = 0;
    BOOL cropMarks = TRUE;
    // The two-colour mode's settings shown beside the preview; mode -1
    // outside the mode.
    int separationMode = -1;
    int separationOutput = 0;
    int separationColour1 = 1;
    // What the page allows: a plate of the two-colour mode is black only.
    BOOL forceMonochrome = FALSE;
    BOOL forceColor = FALSE;
};

class qelView : public kvoView, public qelCmdTarget {
    Q_OBJECT
public:
    // Picks the command of a shown menu (0 for none); tests answer menus.
    using MenuPresenter = std::function<UINT(QMenu* menu, QPoint globalPos)>;
    static MenuPresenter SetMenuPresenter(MenuPresenter presenter);
    // The favourites folder's categories; tests give their own.
    using CategoryLoader = std::function<std::vector<CString>()>;
    static CategoryLoader SetCategoryLoader(CategoryLoader loader);
    // Shows menu at the screen point through the presenter; the chosen id.
    static UINT PresentMenu(QMenu* menu, QPoint globalPos);
    // Runs a command's dialog modally and gives its IDOK or IDCANCEL; tests
    // answer the dialog instead.
    using DialogRunner = std::function<int(QDialog* dialog)>;
    static DialogRunner SetDialogRunner(DialogRunner runner);
    static int RunDialog(QDialog* dialog);

    explicit qelView(QWidget* parent = nullptr, qelViewHost* host = nullptr);
    ~qelView() override;

    // Not owned; NULL puts the plain host back.
    void SetHost(qelViewHost* host);
    qelViewHost* GetHost() const { return m_pHost; }
    // The parent window as a folder frame; NULL outside one.
    CFolderFrame* GetParentFrame() const;
    // The folder frame's bar (SB_HORZ 0, SB_VERT 1); the view's own outside a frame.
    QScrollBar* GetScrollBarCtrl(int bar) const;
    qelKeyManager* GetQelKeyManager() { return &m_keyManager; }

    // --- lifetime of a document ---
    // A new or opened document: shown, the frame's deselect run, the text
    // input made anew.
    void OnInitialUpdate(kvoDocument* doc);
    void Initialize() override;
    void ZoomStep(BOOL zoomIn) override;
    void OnSelectObject(kvoGraphicObject* obj) override;
    void OnCurrentPageChanged() override;

    // --- operations of the other parts of the program ---
    // A clone of src centred on the client point, one undo step; the view
    // is left without a tool.
    void InsertObjectAt(CPoint pt, kvoGraphicObject* src);
    BOOL IsTextInputVisible() const;
    QPlainTextEdit* GetTextInput() const { return m_pTextInput; }
    // The object the text input edits; NULL when it edits none.
    void SetTextInputObject(kvoGraphicObject* obj) { m_pTextInputObject = obj; }
    kvoGraphicObject* GetTextInputObject() const { return m_pTextInputObject; }
    BOOL ReloadFavoriteCategories();
    // Fills a favourites submenu: one entry per category from 1524, as many
    // as the ids allow, a separator when any, then addText for a new one.
    void FillFavoriteEntries(QMenu* favorites, const char* addText);
    // The company palette's default category made anew from the company
    // information: its three pictures as object files and its order file
    // listing those pictures and the fields that hold a value.
    void BuildCompanyInfoObjects();
    // One company picture as the category's object file item + ".dmv"; an
    // empty source deletes that file and gives FALSE. ok (when given) says
    // whether the file now holds the picture.
    BOOL CopyCompanyPicture(const char* source, const char* item, BOOL* ok = nullptr);
    // The picture file as an object file holding one picture object, the
    // name as both its texts; FALSE (after telling the user when the
    // picture could not be read) when nothing was written.
    BOOL ImageToObjectFile(const char* picture, const char* objectFile, const char* name);
    const std::vector<CString>& GetFavoriteCategories() const { return m_favoriteCategories; }
    BOOL OnBackspace();
    BOOL OnCancelStep();
    // The Esc accelerator (1190).
    void OnEscapeCommand();
    // The vertex handle of the last vertex menu; NULL once the document, the
    // page or the selection changed since.
    kvoGraphicObject* GetVertexHandleToDelete();
    void ForgetVertexHandle();
    BOOL GetKeepTool() const { return m_bKeepTool; }
    void SetKeepTool(BOOL on) { m_bKeepTool = on; }
    static BOOL GetPendingBarRefresh();
    static void SetPendingBarRefresh(BOOL on);
    // --- texts and titles edited again (qelView_TextEdit.cpp) ---
    // A text, leader-line text or balloon replaced by a copy as one undo
    // step, the old one hidden, the text input laid over the copy's text,
    // shown and focused; point in client pixels. FALSE (nothing done) for
    // other objects.
    BOOL BeginTextEdit(UINT nFlags, CPoint point, kvoGraphicObject* obj);
    // The title dialog on banner's style; OK gives every selected banner
    // the chosen style in one undo step.
    void EditBannerStyle(kvoGraphicObject* banner);
    void OnLButtonDblClk(UINT nFlags, CPoint point);

    // A frame or vertex handle's tip at a logical point; FALSE elsewhere.
    BOOL GetToolTipText(const POINT& logical, CString* text);

    // --- pictures and floor plans from files (qelView_Insert.cpp) ---
    // 32865: a picture file (or floor plan) chosen in the file dialog,
    // centred on the view, selected, one undo step.
    void InsertPictureFile();
    // 32901: a floor-plan file the same way.
    void InsertVorlanMetafile();
    // 33044 (qelView_PictureEdit.cpp): a picture file passed through the
    // picture editor, then inserted as 32865 does.
    void InsertEditedPicture();
    // The picture of a PDF page, through the editor the same way.
    void InsertPdfPicture(const CString& path);
    // 693 (qelView_QRCode.cpp): a QR code made in its dialog, as a picture
    // centred on the view, selected, one undo step.
    void InsertQRCode();
    // --- property outlines (qelView_Outline.cpp) ---
    // 151: a sample chosen and edited in "物件概要枠の作成", as text.
    void OnInsertOutline();
    // The outline text as a new text object centred on the view and moved
    // by offset along both axes, selected alone, one undo step. FALSE when
    // there is no page to take it.
    BOOL InsertOutlineText(const CString& text, int offset);
    // A new picture object loaded from path into pool (the document's image
    // pool when NULL) and sized to its picture; NULL when the file does not
    // read as one.
    kvoImage* LoadPictureObject(const char* path, kvoImagePool* pool = nullptr);
    // A new floor plan read from path at the floor-plan scale setting, with
    // no frame line; NULL when the file is no floor-plan object file.
    kvoGraphicObject* LoadFloorPlanObject(const char* path, kvoImagePool* pool = nullptr);
    // The start folder of the picture commands; FALSE when the user
    // cancelled the choice among the link file's folders.
    BOOL ChooseImageStartFolder(CString& folder);

    // --- drops onto the view (qelView_Drop.cpp) ---
    // The catalogue layout the view hands records to; none (the default)
    // refuses catalogue records. Returns the old one.
    static qelCatalogLayout* SetCatalogLayout(qelCatalogLayout* layout);
    static qelCatalogLayout* GetCatalogLayout();
    // point in client pixels; control: Ctrl held. The effect of the drag.
    UINT OnDragEnter(const QMimeData* data, CPoint point);
    UINT OnDragOver(const QMimeData* data, CPoint point);
    BOOL OnDrop(const QMimeData* data, CPoint point);
    // The local files of a drop, in its order (code page 932).
    static std::vector<CString> DroppedFiles(const QMimeData* data);
    void BuildDropPreview(const std::vector<CString>& files);
    void OpenDroppedFiles(const std::vector<CString>& files, CPoint point);
    void InsertCatalogRecord(const qelCatalogRecord& record, CPoint point);
    void InsertCatalogPicture(const qelCatalogRecord& record, CPoint point);

    // --- output of the page as files (qelView_Export.cpp) ---
    // Answers the EPS output dialog in place of CEPSDlg (tests).
    using EpsDialogRunner = std::function<int(EpsDialogValues& values)>;
    static EpsDialogRunner SetEpsDialogRunner(EpsDialogRunner runner);
    // The largest page bitmap an export makes; a larger page fails as short
    // of memory. Returns the old limit.
    static int64_t SetMaxExportPixels(int64_t pixels);
    // The fax product's master window, by window class: FALSE when there is
    // none, else the answer to the message. Without a link there is none.
    using FaxMasterLink = std::function<BOOL(const char* windowClass, UINT message, LRESULT* answer)>;
    static FaxMasterLink SetFaxMasterLink(FaxMasterLink link);
    // The wait between two questions to the master (milliseconds).
    using FaxSleep = std::function<void(int ms)>;
    static FaxSleep SetFaxSleep(FaxSleep sleep);
    void OnSendFax();
    // Wakes the master of that fax generation and waits up to 15 s for it.
    void WakeFaxMaster(int driverIndex);
    // widthMm x heightMm of the page fill the sheet; 0 means true size.
    void RenderFaxPage(CDC* dc, kvoCanvas* canvas, kvoPaper* page, int widthMm, int heightMm);
    void OnSaveAsImage();
    void OnSaveAsImage_OLDTYPE();
    void OnExportEps();
    void OnExportPdf();
    // page NULL draws the canvas (its current page).
    void RenderPageToBitmap(CDC* dc, kvoCanvas* canvas, kvoPaper* page, int width, int height);
    void RenderPageTrueSize(CDC* dc, kvoCanvas* canvas, kvoPaper* page, int = 0, int = 0);
    void RenderEpsPage(CDC* dc, kvoGraphicObject* object, DWORD paperMask);

    // --- the two-colour output mode (qelView_TwoColour.cpp) ---
    // A new separation engine and the text drawing's two-colour form; leaving
    // drops the engine and puts the normal form back.
    void EnterTwoColourMode();
    void LeaveTwoColourMode();
    BOOL IsTwoColourMode() const { return m_pSeparator != nullptr; }
    // The text library's switch: 0 while a view is in the mode, else 1.
    static int GetTextDrawFlag();
    // The setters are FALSE and the getters 0 outside the mode.
    BOOL SetSeparationValues(int output, int mode, int colour1);
    BOOL SetSeparationOutput(int output);
    BOOL SetSeparationColour1(int colour1);
    int GetSeparationMode() const;
    int GetSeparationOutput() const;
    int GetSeparationColour1() const;
    // The engine's preview, colour-2 plate and red plate (owned by it).
    BOOL GetSeparationBitmaps(CBitmap** preview, CBitmap** plate2, CBitmap** plate1);
    // The output as it would print with colour 1 in black.
    BOOL GetMonochromeBitmap(CBitmap** out);
    BOOL RebuildSeparationBitmaps();
    // Page index (0-based, live pages) at 96 dpi to the engine; FALSE,
    // changing nothing, for an index that names no page.
    BOOL SetSeparationPage(int index);
    int GetSeparationPage() const { return m_nSeparationPage; }
    // The page drawn through the EPS device at dpi; NULL when the device or
    // the page is missing. The caller owns it.
    CBitmap* RenderPageDib(int index, int dpi);
    // The page drawn as on screen at 100 % and dpi; NULL without the page.
    CBitmap* RenderScreenPageDib(int index, int dpi);
    // Printing: the current page separated at 300 dpi; FALSE when its image
    // could not be made. On screen the page as the editing view paints it.
    BOOL DrawTwoColour(CDC* dc);
    void OnPrint(CDC* dc, kvoPrintInfo* info) override;
    // TRUE when the last two-colour print stopped for want of a page image.
    BOOL TwoColourPrintFailed() const { return m_bTwoColourPrintFailed; }
    // The separated page (0-based) as an image, an EPS file or a one-page
    // PDF; FALSE at once outside the mode or for an index naming no page.
    BOOL SaveTwoColourImage(int index);
    BOOL ExportTwoColourEps(int index);
    BOOL ExportTwoColourPdf();
    // The separated output at the page's size, with the crop marks of an
    // oversize paper, in place of the page on an EPS page.
    void RenderTwoColourEpsPage(CDC* dc, CTwoColorSeparator* output, CSize pageSize, DWORD paperMask);

    // --- messages, as the window delivers them (client pixels) ---
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMButtonDown(UINT nFlags, CPoint point);
    void OnMButtonUp(UINT nFlags, CPoint point);
    // screen: the cursor in screen pixels.
    BOOL OnMouseWheel(UINT nFlags, int zDelta, QPoint screen);
    void OnDragLeave();
    BOOL IsPanning() const { return m_bPanning; }
    // The key state the key manager reads, as of the message being handled.
    BOOL IsKeyDown(UINT vk) const;
    void SetKeyModifiers(Qt::KeyboardModifiers m) { m_keyModifiers = m; }

    // --- tools, palettes and settings (qelView_Tools.cpp) ---
    // Ticks a menu entry, or latches the button of a bitmap tool bar the
    // entry belongs to; radio ticks a menu entry as a radio item.
    static void UpdateToolCheck(CCmdUI* ui, BOOL check, BOOL radio);
    // The property bar the last palette command showed; read by Esc.
    qelDialogBar* GetPaletteBar() const { return m_pPaletteBar; }

    // --- drag feedback (the drop handlers fill these) ---
    qelOwnedPtrArray<kvoGraphicObject>& GetDragPreviewList() { return m_dragPreview; }
    void SetDragRects(const RECT& picture, const RECT& catalogue) { m_rcCataloguePicture = picture, m_rcCatalogue = catalogue; }
    void SetLastDragPoint(POINT p) { m_ptLastDrag = p; }
    const RECT& GetFeedbackRect() const { return m_rcFeedback; }
    BOOL IsFeedbackPending() const { return m_bFeedbackPending; }
    void SetFeedbackPending(BOOL on) { m_bFeedbackPending = on; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The current tool goes; a new selection tool and the frame's
    // selection command come; the property bar follows and the view redraws.
    void EndTool();
    void ShowContextMenu(CPoint point);
    void FillFavoritesMenu(QMenu* menu);
    void MakeTextInput();
    // The page hit at a client point (the page itself counts as nothing).
    kvoGraphicObject* HitAt(CPoint point);
    std::vector<kvoGraphicObject*> SelectedNow();

    void MapExportCommands();
    void MapFaxCommands();
    void MapInsertCommands();
    void MapQRCodeCommand();
    void MapPictureEditCommands();
    // The editor on path; its result inserted on OK.
    void EditAndInsertPicture(const CString& path);
    void MapFavoriteCommands();
    // お気に入りの登録 of the selected object into category id - 1524; the
    // entry past the last category makes a new category first.
    void AddToFavorites(UINT id);
    void MapOutlineCommand();
    // --- the palette's list commands (qelView_PaletteList.cpp) ---
    void MapPaletteListCommands();
    void MoveToCategory(UINT id);
    void DeletePaletteItem();
    void RenamePaletteItem();
    // One step up (-1) or down (+1); FALSE when the selection stays.
    BOOL MovePaletteItem(int direction);
    // The selected tile's index, its name and the bar, when a palette bar
    // is shown and a tile is selected.
    struct PaletteSelection;
    BOOL GetPaletteSelection(PaletteSelection& out);
    void SaveSelectedObject();
    void OnLoadScale();
    // A new object added to the current page centred on the logical point,
    // recorded as one undo step, selected alone when select is set.
    void AddCentred(kvoGraphicObject* obj, POINT logical, BOOL select);
    // What a successful insertion ends with: the document marked modified,
    // the page redrawn, the selection bar's document line refreshed.
    void AfterInsert();
    // Drops onto the view.
    kvoGraphicObject* NewDroppedText(const char* path, BOOL* opened);
    kvoGraphicObject* NewDroppedSymbol(const char* path);
    void DrawDragFeedback(BOOL erase);
    void DragScroll(CPoint point);
    BOOL m_bCatalogDrag = FALSE;
    qelCatalogRecord m_dragRecord;
    std::vector<CString> m_dragFiles;
    // The drag preview's pictures: never the document's, which may go
    // before a preview that was never dropped.
    std::unique_ptr<kvoImagePool> m_pPreviewPool;
    QTimer* m_pDragScrollTimer = nullptr;
    CPoint m_ptDragClient{0, 0};
    // The exports' bodies: page (NULL: the current page; the PDF's: all
    // pages) and, in the two-colour mode, the separation of each image.
    struct TwoColourOutput;
    void SaveImageOfPage(kvoPaper* page, const TwoColourOutput* separate);
    void ExportEpsOfPage(kvoPaper* page, const TwoColourOutput* separate);
    void ExportPdfOfPages(kvoPaper* only, const TwoColourOutput* separate);
    // The white area and crop marks of an oversize mask, then content in
    // the mapping of the EPS page (window extent, viewport extent, offset).
    void RenderEpsMarked(CDC* dc, DWORD paperMask, const std::function<void(CSize, CSize, POINT)>& content);
    // Draws what (page or canvas) with window extent onto viewport extent,
    // the printer description in attributeMode with dc, at 100 %.
    void RenderMapped(CDC* dc, kvoGraphicObject* what, CSize window, CSize viewport, int attributeMode, POINT offset);

    // --- editing commands (qelView_Edit.cpp) ---
    void MapEditCommands();
    // The selected objects whose locked flag is clear, in page order.
    std::vector<kvoGraphicObject*> UnlockedSelection();
    // What every edit ends with: the document marked modified, the
    // property bar brought in line, the focus taken, the page redrawn.
    void AfterEdit();
    void OnEditClear();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditUndoRedo(BOOL redo);
    void OnSelectAll();
    void OnLock(BOOL lock);
    void OnGroup();
    void OnUngroup();
    // Group with exactly one floor plan: the others become its children.
    void GroupIntoPlan(kvoGraphicObject* plan, const std::vector<kvoGraphicObject*>& list, int pos);
    // Ungroup of a floor plan: what was grouped into it goes back onto the
    // page, a copy holding only the plan picture takes the plan's place.
    // FALSE when nothing was released.
    BOOL ReleaseFromPlan(kvoPaper* page, qelQVTObject* plan);

    // --- texts and titles edited again (qelView_TextEdit.cpp) ---
    void MapTextEditCommands();
    // 32963: the one text or leader-line text of the selection.
    void OnTextEdit();
    // The text dialog over the input, its text committed into the object.
    void FinishTextEdit();
    void DropBalloonText();
    // A balloon is edited through a copy of its text, kept here until the
    // edit is done.
    std::unique_ptr<kvoGraphicObject> m_pBalloonText;

    // --- arrangement commands (qelView_Arrange.cpp) ---
    void MapArrangeCommands();
    // anchor 2 top, 3 left, 4 right, 5 bottom.
    void OnAlignEdge(int anchor);
    void OnAlignCentre(BOOL vertical);
    // mode 1 horizontal, 2 vertical.
    void OnFlip(int mode);
    // The single selected object's new place in the page for an order
    // command: the index to insert after, -2 when it stays where it is.
    int OrderTarget(UINT id);
    void OnOrder(UINT id);
    void OnRotateByAngle();
    void OnVertexDelete();
    // The last selected floor plan at the typed scale, about its centre.
    void OnPlanScale();
    void WatchFrameBars();
    // --- tools, palettes and settings (qelView_Tools.cpp) ---
    void MapToolCommands();
    void MapSettingsCommands();
    void RunToolCommand(size_t row);
    void RunPaletteCommand(UINT id);
    void OnRotateMode();
    // The current property bar is of that class.
    static BOOL IsCurrentBar(const char* className);
    UINT FlagsOutside(UINT nFlags, CPoint point) const;

    qelViewHost* m_pHost;
    // The vertex handle and what it was taken from.
    kvoGraphicObject* m_pVertexHandle = nullptr;
    kvoDocument* m_pVertexDocument = nullptr;
    kvoPaper* m_pVertexPage = nullptr;
    std::vector<kvoGraphicObject*> m_vertexSelection;
    BOOL m_bFeedbackPending = FALSE;
    qelKeyManager m_keyManager;
    CToolTipCtrlEx* m_pToolTip = nullptr;
    QPlainTextEdit* m_pTextInput = nullptr;
    kvoGraphicObject* m_pTextInputObject = nullptr;
    std::vector<CString> m_favoriteCategories;
    qelOwnedPtrArray<kvoGraphicObject> m_dragPreview{TRUE};
    BOOL m_bTracking = FALSE;
    BOOL m_bKeepTool = FALSE;
    RECT m_rcCataloguePicture{0, 0, 0, 0};
    RECT m_rcCatalogue{0, 0, 0, 0};
    RECT m_rcFeedback{0, 0, 0, 0};
    POINT m_ptLastDrag{0, 0};
    CPoint m_ptPanStart{0, 0};
    BOOL m_bPanning = FALSE;
    Qt::KeyboardModifiers m_keyModifiers;
    bool m_barsWatched = false;
    qelDialogBar* m_pPaletteBar = nullptr;
    // The two-colour state.
    std::unique_ptr<CTwoColorSeparator> m_pSeparator;
    int m_nSeparationPage = 0;
    BOOL m_bTwoColourPrintFailed = FALSE;
    // A local engine with the view's three settings and the page image.
    std::unique_ptr<CTwoColorSeparator> LocalSeparator(CBitmap* pageImage);
};

// The text input's control id.
constexpr int IDC_VIEW_TEXT_INPUT = 115;
