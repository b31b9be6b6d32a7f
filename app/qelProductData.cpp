/*
 * Holds the program's one catalogue layout and lends it to the view, which passes dropped records
 * to it. The layout turns a record's strings into objects through its setting and the template
 * file. RunProductDataSettings reads that file into the setting, lets the user edit it, and puts
 * the result in place for later records.
 */
#include "app/qelProductData.h"

#include "app/qelApp.h"
#include "app/qelQSESettingDialog.h"
#include "drawing/model/kvoGroup.h"
#include "platform/ui/MessageBox.h"
#include "library/qelOrderFile.h"
#include "platform/system/FileSystem.h"

namespace {

std::unique_ptr<qelProductDataLayout> g_layout;

} // namespace

qelProductDataLayout::qelProductDataLayout() = default;

qelQSESetting* qelProductDataLayout::GetSetting()
{
    if (!m_pSetting)
        m_pSetting = std::make_unique<qelQSESetting>();
    return m_pSetting.get();
}

qelProductDataLayout::~qelProductDataLayout() = default;

// Deletes the former setting, so pointers obtained earlier from GetSetting are then dead. Null
// keeps the present one.
void qelProductDataLayout::SetSetting(qelQSESetting* setting)
{
    if (setting)
        m_pSetting.reset(setting);
}

CString qelProductDataLayout::TemplatePath()
{
    const qelApp* app = AfxGetApp();
    if (!app || app->m_strUserDataFolder.IsEmpty())
        return CString();
    return JoinPath(app->m_strUserDataFolder, kProductTemplateFile);
}

kvoGraphicObject* qelProductDataLayout::CreateObjects(const qelCatalogRecord& record, kvoView* view)
{
    if (!view || record.fields.size() < 6)
        return nullptr;
    // GetSetting creates a missing setting, which is what makes the direct use of m_pSetting on
    // the next line valid.
    GetSetting()->SetDocument(view->GetDocument());
    return m_pSetting->CreateObjects(record.fields, TemplatePath());
}

void qelProductDataLayout::InsertProductData(const qelCatalogRecord& record, qelView* view, POINT logical)
{
    if (!view || record.fields.size() < 6)
        return;
    kvoGraphicObject* placed =
        InsertProductObjects(*GetSetting(), view->GetDocument(), record.fields, TemplatePath(), logical.x, logical.y);
    if (!placed)
        return;
    view->SelectObject(placed, FALSE);
    view->SetModifiedFlag(TRUE);
}

qelProductDataLayout* GetProductDataLayout() { return g_layout.get(); }

void InstallProductDataLayout()
{
    if (!g_layout)
        g_layout = std::make_unique<qelProductDataLayout>();
    qelView::SetCatalogLayout(g_layout.get());
}

void RemoveProductDataLayout()
{
    // The view must let go before the layout is destroyed; a different layout set there is left in
    // place.
    if (qelView::GetCatalogLayout() == g_layout.get())
        qelView::SetCatalogLayout(nullptr);
    g_layout.reset();
}

void RunProductDataSettings(qelView* view)
{
    qelProductDataLayout* layout = GetProductDataLayout();
    if (!view || !layout)
        return;
    qelQSESettingDialog dialog(view);
    const CString path = qelProductDataLayout::TemplatePath();
    layout->GetSetting()->Read(path);
    dialog.SetSetting(layout->GetSetting());
    if (dialog.DoModal() != IDOK)
        return;
    qelQSESetting* chosen = dialog.GetSetting();
    chosen->SetDocument(view->GetDocument());
    layout->SetSetting(chosen);
    // With no user data folder the new setting still serves this run but is not saved.
    if (!path.IsEmpty())
        chosen->Save(path);
}
