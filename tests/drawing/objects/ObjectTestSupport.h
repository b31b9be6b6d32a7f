/*
 * Supplies ready-made drawing objects, the bytes they are written as, and a record of the message
 * boxes raised. A FactoryScope has to be alive first, because EveryClass takes two of its objects
 * from the factory singleton and the tests pass the scope's viewport to the constructors.
 * EveryClass draws on the given document's image pool and on MakePicture, Triangle and TextureFile
 * for its fills, and BuildEveryClassDocument puts the result on page 0. ClipboardRecord turns one
 * object into bytes, so that two objects can be compared by what they write.
 */
#pragma once

// Fixtures of the clipboard, OLE and every-class tests: a document with one
// object of every class and every fill kind, the record bytes of an object,
// and message boxes caught instead of shown.

#include "drawing/model/CJRX.h"
#include "drawing/model/kvo2DBannerDraw.h"
#include "drawing/model/kvoArc.h"
#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoBanner.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoChord.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoMemFile.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoOleObject.h"
#include "drawing/model/kvoPatternDraw.h"
#include "drawing/model/kvoPie.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/model/kvoSymbol.h"
#include "drawing/model/kvoSymbolDraw.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "drawing/model/kvoTextureDraw.h"
#include "drawing/model/kvoViewport.h"
#include "platform/image/CDibImage.h"
#include "platform/textdraw/TextDrawParams.h"
#include "platform/ui/MessageBox.h"

#include "drawing/image/ImageTestSupport.h"
#include "drawing/model/DocumentTestHelpers.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>
#include <vector>

namespace objtest {

using Bytes = std::vector<BYTE>;
using docfiles::ReadContents;
using docfiles::FileBytes;
using imagetest::Quadrants;

using imagetest::TempPath;

// The factory's viewport for the test's life, with the default prototypes.
class FactoryScope {
public:
    FactoryScope()
    {
        // The factory is shared by the whole process, so whatever an earlier test left in it is
        // dropped before it is set up here.
        kvoObjectFactory::DestroyInstance();
        kvoObjectFactory::GetInstance()->SetOwnerViewport(&viewport);
        kvoObjectFactory::GetInstance()->CreateDefaultPrototypes(0);
    }
    // The body runs before the member viewport is destroyed, so the factory goes while the
    // viewport it was given still exists.
    ~FactoryScope() { kvoObjectFactory::DestroyInstance(); }
    kvoViewport viewport;
};

// Message boxes answered at once and kept.
class MessageCatcher {
public:
    MessageCatcher()
    {
        // The hook holds the address of this catcher, so the catcher must stay where it was built
        // for as long as it lives.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            texts.push_back(call.text);
            return IDOK;
        });
    }
    // An empty hook is set, not the one that was there before, so catchers are to be used one
    // after another and not nested.
    ~MessageCatcher() { SetMessageBoxHook({}); }
    std::vector<CString> texts;
};

inline CDibImage* MakePicture(int w, int h)
{
    auto* image = new CDibImage;
    image->GetDib()->CreateFromImage(Quadrants(w, h), 24);
    return image;
}

// A 100 x 100 design of one blue triangle.
inline CJRXEx* Triangle()
{
    auto* s = new CJRXEx;
    const POINT pts[3] = {{0, 100}, {50, 0}, {100, 100}};
    s->SetPoints(pts, 3);
    s->SetHeaderWord(5, 1000);
    s->SetHeaderWord(6, 1000);
    s->SetHeaderWord(7, 100);
    s->SetHeaderWord(8, 100);
    auto* p = new CJRXPolygon;
    // Indices into the three points given to SetPoints, so each must stay below 3.
    const int idx[3] = {0, 1, 2};
    p->SetIndices(idx, 3);
    p->brush = LOGBRUSH{BS_SOLID, RGB(0, 0, 200), 0};
    p->drawFlags = 8;
    p->fillMode = 2;
    s->AddPolygon(p);
    return s;
}

// A texture picture on disk, for the texture fill.
inline std::string TextureFile()
{
    const std::string path = TempPath("texture.bmp");
    CDib dib;
    dib.CreateFromImage(Quadrants(16, 16), 24);
    dib.SaveBMP(QString::fromStdString(path));
    return path;
}

// One object of every class the factory makes, each fill kind once among
// them; OLE object 0 refers to no item. Returned in page order.
inline std::vector<kvoGraphicObject*> EveryClass(kvoDocument& doc, kvoViewport* vp)
{
    kvoObjectFactory* f = kvoObjectFactory::GetInstance();
    kvoImagePool* pool = doc.GetImagePool();
    // Two sizes, 500 x 300 and 600 x 400, shared by the objects, many of which therefore lie on
    // one another; the tests compare records and kinds, not drawings.
    const RECT r1{100, 100, 600, 400};
    const RECT r2{700, 100, 1300, 500};
    const TextDrawParams params = docfiles::SampleTextParams();
    const kvoBannerParam banner;
    // Plain pointers from new: the caller has to hand them to an owner, as the tests do with a
    // qelOwnedPtrArray or a page.
    std::vector<kvoGraphicObject*> made;

    auto* rect = new kvoRect(&r1, vp, 0x311);
    rect->SetFillDraw(new kvoBrushDraw(RGB(10, 20, 30)));
    made.push_back(rect);
    auto* round = new kvoRoundRect(&r2, vp, 0x311);
    auto* gradient = new kvoGradientDraw;
    gradient->SetGradientType(3);
    round->SetFillDraw(gradient);
    made.push_back(round);
    auto* ellipse = new kvoEllipse(&r1, vp, 0x311);
    ellipse->SetFillDraw(new kvoPatternDraw(nullptr, 4, RGB(255, 255, 0), RGB(0, 0, 128)));
    made.push_back(ellipse);
    auto* chord = new kvoChord(&r2, vp, 0x311, 30, 200);
    // The string from TextureFile lives until the end of this statement, so its pointer is good
    // during the constructor call and no longer.
    chord->SetFillDraw(new kvoTextureDraw(TextureFile().c_str()));
    made.push_back(chord);
    auto* pie = new kvoPie(&r1, vp, 0x311, 0, 90);
    auto* pictureFill = new kvoImageDraw;
    pictureFill->SetImage(MakePicture(8, 6), pool);
    pie->SetFillDraw(pictureFill);
    made.push_back(pie);
    made.push_back(new kvoArc(&r2, vp, 0x151, 10, 270));
    auto* polygon = new kvoPolygon(vp);
    const POINT pts[4] = {{10, 10}, {300, 40}, {200, 260}, {20, 200}};
    polygon->SetPoints(pts, 4, vp, 0x311);
    polygon->SetFillDraw(new kvoTextDraw(&params));
    made.push_back(polygon);
    made.push_back(new kvoText(&r1, vp, &params, 0x311));
    made.push_back(new kvo2DBanner(&r2, vp, &banner, 0x311));
    // A second kvoRect, there to carry the banner as a fill; the object before it is the banner as
    // a class of its own.
    auto* bannerFilled = new kvoRect(&r2, vp, 0x311);
    bannerFilled->SetFillDraw(new kvo2DBannerDraw(&banner));
    made.push_back(bannerFilled);

    auto* picture = new kvoImage(pool, nullptr, vp);
    // The copy test expects this 40 x 30 picture on the clipboard beside the records, so its size
    // must be changed in both places.
    picture->SetImage(pool, MakePicture(40, 30), FALSE);
    picture->SetRect(&r1, vp, 0x311);
    made.push_back(picture);
    auto* symbol = new kvoSymbol(&r2, vp, 0x311);
    auto* symbolFill = new kvoSymbolDraw;
    symbolFill->SetSymbol(Triangle());
    symbol->SetFillDraw(symbolFill);
    made.push_back(symbol);
    made.push_back(new kvoOleObject(&r1, 0, vp, &doc));

    // The leader and the object after it are made by kind, which needs the factory already set up
    // by a FactoryScope.
    kvoGraphicObject* leader = f->CreateObject(0x40043, &r1);
    const POINT line[3] = {{100, 100}, {400, 300}, {700, 300}};
    leader->SetPoints(line, 3, vp, 0x311);
    made.push_back(leader);
    made.push_back(f->CreateObject(0x80005, &r2));

    // The children make a record that holds other records, among them a banner below the top
    // level.
    auto* group = new kvoGroup(&r1, vp, 0x311);
    group->AddChild(new kvoRect(&r2, vp, 0x311));
    group->AddChild(new kvo2DBanner(&r1, vp, &banner, 0x311));
    made.push_back(group);
    return made;
}

inline void BuildEveryClassDocument(kvoDocument& doc, kvoViewport* vp)
{
    // Initialize is called here, so the caller passes a document it has not set up itself; page 0
    // is asked for only afterwards.
    doc.Initialize();
    kvoPaper* page = doc.GetCanvas()->GetPage(0);
    for (kvoGraphicObject* o : EveryClass(doc, vp))
        page->AddChild(o);
}

// The record of an object as the clipboard writes it.
inline Bytes ClipboardRecord(kvoGraphicObject* o, kvoFileHeader* header)
{
    // Only the object's own kind chooses the version: a banner (0x100003) is written at 91530,
    // while a group with a banner inside is still written at 91100.
    kvoScopedHeaderVersion version(header, o->GetKind() == 0x100003 ? 91530 : 91100);
    kvoMemFile file(1024);
    // EXPECT and not ASSERT, since a failing ASSERT returns no value and cannot stand in a
    // function that returns Bytes.
    EXPECT_TRUE(o->Write(&file, header));
    // The bytes are copied before file is destroyed, and GetFileSize, not the 1024 above, tells
    // how many there are.
    return Bytes(file.GetData(), file.GetData() + file.GetFileSize());
}

} // namespace objtest
