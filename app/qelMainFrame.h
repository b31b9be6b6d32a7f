#pragma once

#include "drawing/view/kvoFrameWnd.h"
#include "platform/ui/Messages.h"

#include <memory>

class CFolderFrame;
class kvoDocument;
class kvoView;

// The main frame window; its bars, palettes and view come with the shell's
// work. Posted messages reach WindowProc; commands the frame does not handle
// go on to the application.
class qelMainFrame : public kvoFrameWnd, public qelMessageTarget {
    Q_OBJECT
public:
    explicit qelMainFrame(QWidget* parent = nullptr);
    ~qelMainFrame() override;

    // Until the shell's document and view come: a page view of a blank A4 page.
    kvoView* GetPageView() const { return m_pView; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // TRUE when somebody handled the command.
    BOOL OnCommand(UINT id);

protected:
    bool event(QEvent* event) override;

private:
    std::unique_ptr<kvoDocument> m_pDocument;
    kvoView* m_pView = nullptr;
    CFolderFrame* m_pFolder = nullptr;
};
