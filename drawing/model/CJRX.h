#pragma once

// Symbols: vector pictograms in the program's own "jrx" block, a list of
// polygons whose corners index one shared point list, each polygon with its
// own brush and pen. A block stands alone as a *.jrx file or sits inside the
// symbol fill's record; its offsets count from its first byte. CJRXEx is the
// newer block with a 64-byte extension that carries the mirror state.

#include "platform/base/Geometry.h"
#include "platform/base/Types.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDC;
class CFile;

struct _JRXPOLYGON {
    int count = 0;
    int* indices = nullptr;
    LOGBRUSH brush{BS_NULL, 0, 0};
    LOGPEN pen{PS_NULL, {0, 0}, 0};
    // Bit 0 alternate, bit 1 winding, 0 neither.
    int fillMode = 0;
    int reserved = 0;
    // 8: a closed filled polygon, 4: an open polyline; both draw both.
    int drawFlags = 0;
};

class CJRXPolygon : public _JRXPOLYGON {
public:
    CJRXPolygon() = default;
    CJRXPolygon(const CJRXPolygon& other);
    CJRXPolygon& operator=(const CJRXPolygon&) = delete;
    virtual ~CJRXPolygon();
    // The indices become a copy of those given.
    void SetIndices(const int* values, int n);
};

class CJRX {
public:
    static constexpr int kHeaderWords = 18;
    static constexpr int kPolygonSectionOffset = 75;

    CJRX() = default;
    CJRX(const CJRX& other);
    CJRX& operator=(const CJRX&) = delete;
    virtual ~CJRX();

    virtual void InitHeader();
    virtual void Reserved1();
    // Draws the symbol fitted into rect (the DC's logical units), turned by
    // angle clock degrees; 0 without polygons.
    virtual BOOL Draw(CDC* dc, const RECT* rect, int angle);
    virtual void Clear();
    // FALSE, writing nothing, for a symbol without points.
    virtual BOOL Write(CFile* file);
    // Through a temporary file that replaces the target only when complete.
    virtual BOOL SaveFile(const char* path);
    // A block that does not hold together (counts, offsets or extension past
    // the bytes left, an index beyond the points, a design size of 0) is
    // refused and leaves the symbol empty.
    virtual BOOL Read(CFile* file);
    virtual BOOL LoadFile(const char* path);
    // The symbol owns it.
    virtual void AddPolygon(CJRXPolygon* polygon);
    virtual void Reserved2();
    // From the laid-out points; (0, 0) out of range.
    virtual POINT GetPoint(int index);
    virtual BOOL Layout(const RECT* rect, int angle);

    CJRX* Clone() const { return new CJRX(*this); }
    // The physical size in 0.1 mm.
    CSize GetSize() const { return CSize(m_header[4], m_header[5]); }
    // Header words 1 to 18.
    int GetHeaderWord(int word) const { return word >= 1 && word <= kHeaderWords ? m_header[word - 1] : 0; }
    void SetHeaderWord(int word, int value);
    int GetPolygonCount() const { return int(m_polygons.size()); }
    const CJRXPolygon* GetPolygon(int i) const;
    int GetPointCount() const { return int(m_points.size()); }
    const std::vector<POINT>& GetSourcePoints() const { return m_points; }
    // The source points; the design box (words 7 to 12) is left to the caller.
    void SetPoints(const POINT* points, int n);
    double GetScaleX() const { return m_dScaleX; }
    double GetScaleY() const { return m_dScaleY; }

protected:
    // The block's tail after the points; the plain block has none.
    virtual BOOL WriteTail(CFile* file, uint64_t start);
    virtual BOOL ReadTail(CFile* file, uint64_t start);
    virtual int TailSize() const { return 0; }
    virtual void Mirror() {}
    BOOL WriteBlock(CFile* file);
    BOOL ReadBlock(CFile* file);

    std::vector<std::unique_ptr<CJRXPolygon>> m_polygons;
    std::vector<POINT> m_points;
    std::vector<POINT> m_work;
    int m_header[kHeaderWords] = {};
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    RECT m_cachedRect{0, 0, 0, 0};
    int m_nCachedAngle = 0;
    bool m_bLaidOut = false;
};

class CJRXEx : public CJRX {
public:
    static constexpr int kExtensionSize = 64;
    static constexpr int kMirrorVertical = 1;
    static constexpr int kMirrorHorizontal = 2;

    CJRXEx() = default;
    CJRXEx(const CJRXEx& other);
    ~CJRXEx() override;

    BOOL Write(CFile* file) override;
    BOOL SaveFile(const char* path) override;
    BOOL Read(CFile* file) override;
    BOOL LoadFile(const char* path) override;
    BOOL Layout(const RECT* rect, int angle) override;

    CJRXEx* Clone() const { return new CJRXEx(*this); }
    int GetMirror() const { return m_nMirror; }
    void SetMirror(int flags);
    const BYTE* GetExtension() const { return m_extension; }
    // The extension's first 16-bit field, low byte first; the picture
    // palette marks the symbols it inserts with 2.
    int GetExtensionWord() const { return m_extension[0] | (m_extension[1] << 8); }
    void SetExtensionWord(int value)
    {
        m_extension[0] = BYTE(value & 0xFF);
        m_extension[1] = BYTE((value >> 8) & 0xFF);
    }

protected:
    BOOL WriteTail(CFile* file, uint64_t start) override;
    BOOL ReadTail(CFile* file, uint64_t start) override;
    int TailSize() const override { return kExtensionSize; }
    void Mirror() override;

private:
    int m_nMirror = 0;
    BYTE m_extension[kExtensionSize] = {};
};
