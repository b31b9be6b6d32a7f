#pragma once

// A floor plan on a page: the plan drawn by the floor-plan program, read
// from its object file (*.qvt), kept as a metafile picture among the
// children of a group, with the plan's real size and the drawing scale
// (1/N) that follows the picture's width whenever it is resized. Other
// objects grouped with the plan become its children too.

#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoPaletteServices.h"

#include <cstddef>
#include <string>

class kvoImage;
class kvoImagePool;

constexpr DWORD KVO_KIND_FLOOR_PLAN = 0x400043;
// Documents from this version on store the plan picture's index.
constexpr int KVO_VERSION_PLAN_PICTURE_INDEX = 91510;

class qelQVTObject : public kvoGroup {
public:
    // What a floor-plan object file's first 24 bytes say.
    struct FileHeader {
        double widthMM = 0;
        double heightMM = 0;
    };
    static constexpr size_t kHeaderSize = 24;
    static constexpr double kNewScale = 0.01;

    // Without a path, an empty plan; with one, LoadFile.
    qelQVTObject(const char* path, kvoViewport* owner, kvoImagePool* pool, DWORD flags);
    qelQVTObject(const qelQVTObject& other);

    // The way the view and the palettes make a plan: a new object loaded
    // from path into pool and scaled to 1/denominator, its picture's
    // top-left at (0, 0). NULL when the file is no floor-plan object file
    // (the caller says "間取りファイルではありません"), or owner or pool is missing.
    static qelQVTObject* CreateFromFile(const char* path, kvoViewport* owner, kvoImagePool* pool, int denominator);

    // The file's plan picture as a new child; FALSE when the file cannot be
    // read, is no floor-plan object file or its picture is unreadable, or
    // when path or pool is missing. Children of an earlier load stay.
    BOOL LoadFile(const char* path, kvoViewport* owner, kvoImagePool* pool, DWORD flags);
    // The new plan picture of the file, not yet a child; NULL on failure.
    kvoImage* LoadMetafile(const char* path, kvoImagePool* pool);
    // The same from the file's bytes.
    kvoImage* LoadMetafileBytes(const BYTE* data, size_t size, kvoImagePool* pool);
    // FALSE unless the bytes open with "qvt", a zero byte and the two sizes,
    // and something follows them.
    static BOOL ReadFileHeader(const BYTE* data, size_t size, FileHeader* out);

    // The picture at the plan size times scale, at (0, 0); the scale is
    // kept as given.
    void SetScale(double scale);
    // The scale from the picture's width: 1/N with N the nearest multiple
    // of 10. Nothing changes without a picture, without a plan width, when
    // the picture is drawn at the scale held already, or when no such N
    // above 0 exists.
    void UpdateScale();

    double GetScale() const { return m_dScale; }
    void StoreScale(double scale) { m_dScale = scale; }
    int GetPlanWidth() const { return m_nPlanWidth; }
    int GetPlanHeight() const { return m_nPlanHeight; }
    int GetPictureIndex() const { return m_nPictureIndex; }
    void SetPictureIndex(int index) { m_nPictureIndex = index; }
    // The child at the picture index; NULL when there is none.
    kvoGraphicObject* GetPicture() const { return GetChild(m_nPictureIndex); }

    ~qelQVTObject() override;
    kvoGraphicObject* Clone() override;
    void Track(const POINT* prev, const POINT* cur, UINT keyFlags, kvoGraphicObject* handle, CDC* dc) override;
    void Recalc() override;
    // The group's record, then scale, plan width and height and picture
    // index. A stored child that no class answers to fails the read.
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;
    // Live children only; the picture index is written as the picture's
    // place among them. Damage throws CArchiveException when loading.
    void Serialize(CArchive& ar, kvoDocument* doc) override;
    void RemoveAllChildren() override;

private:
    // Reads the tail after the children; FALSE when it is cut short.
    BOOL ReadTail(CFile* file, BOOL withIndex);
    // Documents older than the picture index go without it.
    void WriteTail(CFile* file, int pictureIndex, BOOL withIndex);
    // An index that names no child reads as none.
    void CheckPictureIndex();

    int m_nPlanWidth = 0;
    int m_nPlanHeight = 0;
    double m_dScale = kNewScale;
    int m_nPictureIndex = -1;
};

// The floor-plan half of the palette services: the factory's plans made
// with the document's image pool, their scale and size for the select
// tool's resize, and the floor-plan palette's pending category text. The
// palette bar's questions answer as when no palette bar is shown.
class qelFloorPlanServices : public kvoPaletteServices {
public:
    kvoGraphicObject* CreateFloorPlanObject(kvoViewport* owner, kvoImagePool* pool, DWORD flags) override;
    void UpdateFloorPlanScale(kvoGraphicObject* floorPlan) override;
    BOOL IsSymbolToolBar(CWnd*) override { return FALSE; }
    int GetPaletteToolId(CWnd*) override { return 0; }
    BOOL GetPreviewWindow(CWnd*, BOOL*, RECT*) override { return FALSE; }
    int GetCategorySelection(CWnd*) override { return -1; }
    void SetPendingFloorPlanCategory(const CString& text) override { m_pending = text; }
    BOOL GetFloorPlanSize(kvoGraphicObject* plan, int* width, int* height) override;
    kvoGraphicObject* GetFloorPlanCurrentFloor(kvoGraphicObject* plan) override;
    // The name of the folder the plan picture's file lay in; empty for a
    // picture without a file.
    CString GetFloorPlanCategory(kvoGraphicObject* plan) override;

    const CString& GetPendingFloorPlanCategory() const { return m_pending; }

private:
    CString m_pending;
};

// The object as a floor plan; NULL for anything else.
qelQVTObject* AsFloorPlan(kvoGraphicObject* object);
