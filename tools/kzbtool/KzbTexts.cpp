/*
 * Puts six text objects at fixed places on the first page. The factory makes the plain texts, the
 * others are constructed directly, and a local helper adds each to the page and counts it.
 * Positions and strings are also written down in the header, so the two have to be changed
 * together.
 */
#include "KzbTexts.h"

#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoBanner.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "platform/text/Cp932.h"
#include "platform/textdraw/BannerParam.h"

namespace kzb {

namespace {

// Returns null if the factory makes no text, so callers test the result before setting anything on
// it.
kvoText* MakeText(const RECT& r, const char* utf8)
{
    const RECT box = r;
    auto* text = static_cast<kvoText*>(kvoObjectFactory::GetInstance()->CreateObject(KVO_KIND_TEXT, &box));
    if (text)
        text->SetText(CStringFromUtf8(utf8));
    return text;
}

kvoGraphicObject* MakeBanner(const RECT& r, const char* utf8)
{
    kvoBannerParam style;
    style.horizontal = 1;
    style.ownText = CStringFromUtf8(utf8);
    // Called once the text is set and before the banner is built from the style.
    style.SyncPointers();
    const RECT box = r;
    return new kvo2DBanner(&box, kvoObjectFactory::GetInstance()->GetOwnerViewport(), &style, 0x311);
}

} // namespace

int GenerateTexts(kvoDocument& doc)
{
    kvoCanvas* canvas = doc.GetCanvas();
    kvoPaper* page = canvas ? canvas->GetPage(0) : nullptr;
    if (!page)
        return 0;
    const RECT a4{0, 0, 2100, 2970};
    page->SetPaperRect(&a4);
    kvoViewport* owner = kvoObjectFactory::GetInstance()->GetOwnerViewport();
    int made = 0;
    // Skips null, so the count covers only what is really on the page.
    auto add = [&](kvoGraphicObject* o) {
        if (!o)
            return;
        page->AddChild(o);
        ++made;
    };

    kvoText* vertical = MakeText(RECT{300, 300, 700, 1500}, "駅から徒歩五分");
    if (vertical)
        vertical->GetTextDraw()->SetDirection(90);
    add(vertical);

    auto* leader = new kvoLineText;
    // The line starts at the first point, and the text sits at the second.
    const POINT points[] = {{1700, 900}, {1300, 400}};
    leader->SetPoints(points, 2, owner, 0x311);
    if (leader->GetText()) {
        leader->GetText()->SetText(CStringFromUtf8("最寄駅"));
        leader->GetText()->AutoSize(TRUE);
    }
    // Comes last, after the text has been set and sized.
    leader->Recalc();
    add(leader);

    auto* balloon = new kvoBalloon(owner);
    const RECT body{300, 1800, 1000, 2300};
    // The body is set before the text is filled in, and the balloon recalculated after both.
    balloon->SetBody(new kvoRect(&body, owner, 0x311), owner, 0x311);
    if (balloon->GetText())
        balloon->GetText()->SetText(CStringFromUtf8("新築"));
    balloon->Recalc();
    add(balloon);

    add(MakeBanner(RECT{1100, 1300, 1900, 1600}, "売地"));
    add(MakeBanner(RECT{1100, 1800, 1900, 2100}, "新築戸建"));

    kvoText* locked = MakeText(RECT{1200, 2400, 1900, 2700}, "ロック中");
    // Adds the lock to the flags already there, leaving the others set.
    if (locked)
        locked->SetFlags(locked->GetFlags() | KVO_LOCKED);
    add(locked);
    return made;
}

} // namespace kzb
