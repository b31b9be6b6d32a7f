#pragma once

// The main frame's menu manager. It is made and destroyed with the frame and
// never hooked onto a window, so the menus stay Qt's own: no pictures in
// them, no generated shortcut texts, Qt's own radio marks.

#include "controls/CSubclassWnd.h"

class CCoolMenuManager : public CSubclassWnd {
public:
    // writeLog takes the two lines the manager leaves in the log.
    explicit CCoolMenuManager(void (*writeLog)(const char*) = nullptr);
    ~CCoolMenuManager() override;

    bool m_bShowButtons = true;
    bool m_bAutoAccel = true;
};
