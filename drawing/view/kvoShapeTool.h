#pragma once

// The insertion tools: current while one of the object palettes is open.
// In the view they work as the select tool; each names its palette by its
// tool id and drag mode, and ends at the first release in the view (one-shot)
// unless that release dropped an object on the favourites palette.

#include "drawing/view/kvoSelectTool.h"

class kvoShapeTool : public kvoSelectTool {
public:
    // The image palette's tool.
    explicit kvoShapeTool(kvoView* view);
    ~kvoShapeTool() override;

protected:
    kvoShapeTool(kvoView* view, int toolId, int dragMode, const char* caption, BOOL barControlsOff);
};

class kvoSymbolTool : public kvoShapeTool {
public:
    explicit kvoSymbolTool(kvoView* view);
};
class kvoFavoriteTool : public kvoShapeTool {
public:
    explicit kvoFavoriteTool(kvoView* view);
};
class kvoVorlanzuTool : public kvoShapeTool {
public:
    explicit kvoVorlanzuTool(kvoView* view);
};
class kvoPerszuTool : public kvoShapeTool {
public:
    explicit kvoPerszuTool(kvoView* view);
};
class kvoPartsTool : public kvoShapeTool {
public:
    explicit kvoPartsTool(kvoView* view);
};
class kvoNewDocTool : public kvoShapeTool {
public:
    explicit kvoNewDocTool(kvoView* view);
};
class kvoInsertImageTool : public kvoShapeTool {
public:
    explicit kvoInsertImageTool(kvoView* view);
};
class kvoMapTool : public kvoShapeTool {
public:
    explicit kvoMapTool(kvoView* view);
};
class kvoLikenessTool : public kvoShapeTool {
public:
    explicit kvoLikenessTool(kvoView* view);
};
class kvoCompanyTool : public kvoShapeTool {
public:
    explicit kvoCompanyTool(kvoView* view);
};
