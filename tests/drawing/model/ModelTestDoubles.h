#pragma once

// Stand-ins for what the object tests need of the view and of the fill
// painters, which live elsewhere.

#include "drawing/model/kvoControlKitServices.h"
#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoViewInterface.h"
#include "platform/base/Types.h"
#include "platform/gdi/CDC.h"
#include "platform/io/CFile.h"

#include <QImage>

#include <cstdint>
#include <cstring>

// A page view at a fixed scale of num / den pixels per logical unit.
class FakeView : public kvoViewInterface {
public:
    FakeView(int num, int den) : m_num(num), m_den(den) {}
    CSize* LogicalToDeviceSize(CSize* out, SIZE* s) override
    {
        s->cx = MulDiv(s->cx, m_num, m_den);
        s->cy = MulDiv(s->cy, m_num, m_den);
        *out = CSize(*s);
        return out;
    }
    CSize* DeviceToLogicalSize(CSize* out, SIZE* s) override
    {
        s->cx = MulDiv(s->cx, m_den, m_num);
        s->cy = MulDiv(s->cy, m_den, m_num);
        *out = CSize(*s);
        return out;
    }
    int GetCurrentToolId() override { return m_toolId; }

    int m_num, m_den;
    int m_toolId = 0;
};

// A window whose client area is its back buffer; remembers what it was asked to repaint.
class RecordingWindow : public GdiWindowSurface {
public:
    RecordingWindow(int w, int h) : m_buffer(w, h, QImage::Format_RGB32) { m_buffer.fill(Qt::white); }
    QImage* BackBuffer() override { return &m_buffer; }
    void ScheduleRepaint(const QRect& r) override { m_repainted = m_repainted.united(r); }

    QImage m_buffer;
    QRect m_repainted;
};

// A fill painter with a record of kind 0x30000 and two words of body.
class FakeFill : public kvoFillDraw {
public:
    static constexpr DWORD kKind = 0x30000;
    FakeFill(DWORD a = 0, DWORD b = 0) : m_a(a), m_b(b) { m_dwKind = kKind; }
    kvoFillDraw* Clone() override { return new FakeFill(*this); }
    BOOL Write(CFile* file, kvoFileHeader*) override
    {
        const uint32_t words[3] = {m_dwKind, m_a, m_b};
        file->Write(words, sizeof words);
        return TRUE;
    }
    BOOL Read(CFile* file, kvoFileHeader*) override
    {
        uint32_t words[2];
        if (file->Read(words, sizeof words) != sizeof words)
            return FALSE;
        m_a = words[0];
        m_b = words[1];
        return TRUE;
    }
    DWORD m_a, m_b;
};

inline kvoFillDraw* MakeFakeFill(DWORD kind)
{
    return kind == FakeFill::kKind ? new FakeFill : nullptr;
}

// Installs the fake fill factory for the life of a test.
class FakeFillFactory {
public:
    FakeFillFactory() : m_previous(kvoLibrary::SetFillDrawFactory(&MakeFakeFill)) {}
    ~FakeFillFactory() { kvoLibrary::SetFillDrawFactory(m_previous); }

private:
    kvoLibrary::FillDrawFactory m_previous;
};

// The control kit answering with one active view.
class FakeControlKit : public kvoControlKitServices {
public:
    explicit FakeControlKit(kvoViewInterface* view) : m_view(view) { SetControlKitServices(this); }
    ~FakeControlKit() override { SetControlKitServices(nullptr); }
    kvoViewInterface* GetActiveKvoView() override { return m_view; }

private:
    kvoViewInterface* m_view;
};
