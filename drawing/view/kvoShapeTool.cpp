/*
 * Sets up a variant of the select tool for each object palette and adds no gesture code here. The
 * constructors all end in the protected one, which fills the inherited state with tool id, caption
 * and flags. Creating a tool also switches the view's drag mode at once, so it should be built
 * only when it is to become current.
 */
#include "drawing/view/kvoShapeTool.h"

#include "drawing/view/kvoView.h"

// The image palette's drag mode.
constexpr int KVO_DRAG_INSERT_IMAGE = 1012;

// The only tool here whose drag mode differs from its tool id.
kvoShapeTool::kvoShapeTool(kvoView* view) : kvoShapeTool(view, KVO_TOOL_SHAPE, KVO_DRAG_INSERT_IMAGE, "画像の挿入", FALSE)
{
}

kvoShapeTool::kvoShapeTool(kvoView* view, int toolId, int dragMode, const char* caption, BOOL barControlsOff)
    : kvoSelectTool(nullptr)
{
    // The base was given a null view, so m_pView is set here; a null view leaves just the drag
    // mode untouched.
    m_bFirstFeedback = TRUE;
    m_nToolId = toolId;
    m_pView = view;
    if (m_pView)
        m_pView->SetDragMode(dragMode);
    // The captions are narrow literals read as UTF-8.
    m_strCaption = CStringFromUtf8(caption);
    m_bOneShot = TRUE;
    m_bBarControlsOff = barControlsOff;
}

kvoShapeTool::~kvoShapeTool() = default;

// The palette tools name their palette by tool id, which is also their drag mode.
kvoSymbolTool::kvoSymbolTool(kvoView* v) : kvoShapeTool(v, KVO_TOOL_SYMBOL, KVO_TOOL_SYMBOL, "シンボルの挿入", TRUE) {}
kvoFavoriteTool::kvoFavoriteTool(kvoView* v)
    : kvoShapeTool(v, KVO_TOOL_FAVORITE, KVO_TOOL_FAVORITE, "お気に入りの挿入", FALSE)
{
}
kvoVorlanzuTool::kvoVorlanzuTool(kvoView* v)
    : kvoShapeTool(v, KVO_TOOL_FLOOR_PLAN, KVO_TOOL_FLOOR_PLAN, "間取り図の挿入", TRUE)
{
}
kvoPerszuTool::kvoPerszuTool(kvoView* v)
    : kvoShapeTool(v, KVO_TOOL_PERSPECTIVE, KVO_TOOL_PERSPECTIVE, "パース図の挿入", TRUE)
{
}
// Shares its caption with the symbol tool; only the id tells them apart.
kvoPartsTool::kvoPartsTool(kvoView* v) : kvoShapeTool(v, KVO_TOOL_PARTS, KVO_TOOL_PARTS, "シンボルの挿入", TRUE) {}
kvoNewDocTool::kvoNewDocTool(kvoView* v) : kvoShapeTool(v, KVO_TOOL_NEW_DOC, KVO_TOOL_NEW_DOC, "作成開始", TRUE) {}
kvoInsertImageTool::kvoInsertImageTool(kvoView* v)
    : kvoShapeTool(v, KVO_TOOL_INSERT_IMAGE, KVO_TOOL_INSERT_IMAGE, "画像読み込み", TRUE)
{
}
kvoMapTool::kvoMapTool(kvoView* v) : kvoShapeTool(v, KVO_TOOL_MAP, KVO_TOOL_MAP, "地図の挿入", FALSE) {}
kvoLikenessTool::kvoLikenessTool(kvoView* v)
    : kvoShapeTool(v, KVO_TOOL_PORTRAIT, KVO_TOOL_PORTRAIT, "似顔絵の挿入", FALSE)
{
}
kvoCompanyTool::kvoCompanyTool(kvoView* v)
    : kvoShapeTool(v, KVO_TOOL_COMPANY, KVO_TOOL_COMPANY, "自社情報の挿入", FALSE)
{
}
