#pragma once

// The editing view driven by command id, as the menus and bars drive it,
// with the page's content as saved bytes to compare across undo and redo.

#include "ViewTestFixture.h"

#include "app/qelCmdTarget.h"
#include "drawing/model/kvoCareTaker.h"
#include "resources/ViewMenus.h"

#include <QClipboard>
#include <QGuiApplication>

#include <array>

class ViewEditing : public ViewInFrame {
protected:
    void SetUp() override
    {
        ViewInFrame::SetUp();
        QGuiApplication::clipboard()->clear();
    }

public:
    BOOL Run(UINT id) { return route.Execute(id); }
    BOOL Enabled(UINT id) { return route.IsEnabled(id); }
    std::vector<kvoGraphicObject*> Selected()
    {
        std::vector<kvoGraphicObject*> out;
        for (int i = 0; kvoGraphicObject* o = view->GetSelected(i); ++i)
            out.push_back(o);
        return out;
    }
    void Select(std::initializer_list<kvoGraphicObject*> objects)
    {
        view->DeselectAll();
        for (kvoGraphicObject* o : objects)
            view->SelectObject(o, FALSE);
    }

    // The saved bytes without the selection, which is the view's state and
    // not part of an edit.
    std::vector<BYTE> Content()
    {
        std::vector<DWORD> flags;
        for (int i = 0; i < Page()->GetChildCount(); ++i) {
            kvoGraphicObject* o = Page()->GetChild(i);
            flags.push_back(o->GetFlags());
            o->SetFlags(o->GetFlags() & ~KVO_SELECTED);
        }
        std::vector<BYTE> bytes = Saved();
        for (int i = 0; i < Page()->GetChildCount(); ++i)
            Page()->GetChild(i)->SetFlags(flags[size_t(i)]);
        return bytes;
    }
    // Runs id on the current selection as one edit: the document is marked
    // modified, one undo gives back the bytes from before and its redo the
    // bytes from after.
    void ExpectOneUndoStep(UINT id)
    {
        const std::vector<BYTE> before = Content();
        doc->SetModifiedFlag(FALSE);
        ASSERT_TRUE(Enabled(id));
        ASSERT_TRUE(Run(id));
        EXPECT_TRUE(doc->IsModified());
        const std::vector<BYTE> after = Content();
        EXPECT_NE(after, before);
        ASSERT_TRUE(Enabled(ID_EDIT_UNDO));
        EXPECT_FALSE(Enabled(ID_EDIT_REDO));
        ASSERT_TRUE(Run(ID_EDIT_UNDO));
        EXPECT_EQ(Content(), before);
        EXPECT_FALSE(Enabled(ID_EDIT_UNDO)) << "exactly one step";
        ASSERT_TRUE(Run(ID_EDIT_REDO));
        EXPECT_EQ(Content(), after);
        EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    }
    // Bounds as a comparable tuple.
    static std::array<LONG, 4> Box(kvoGraphicObject* o)
    {
        const RECT r = Bounds(o);
        return {r.left, r.top, r.right, r.bottom};
    }

    qelCommandRoute route{[this] { return std::vector<qelCmdTarget*>{view}; }};
};

