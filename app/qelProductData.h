#pragma once

// The property-data explorer's items on the page: the catalogue layout the
// view hands dropped records to, after the template "qs.dmv" of the user
// data folder, and the setting the view's command 32930 edits.

#include "app/qelView.h"
#include "library/qelQSESetting.h"

#include <memory>

class qelProductDataLayout : public qelCatalogLayout {
public:
    qelProductDataLayout();
    ~qelProductDataLayout() override;

    // A record of fewer than six strings makes nothing.
    kvoGraphicObject* CreateObjects(const qelCatalogRecord& record, kvoView* view) override;
    void InsertProductData(const qelCatalogRecord& record, qelView* view, POINT logical) override;

    // Made at the first use, once the drawing library stands.
    qelQSESetting* GetSetting();
    // Takes the setting.
    void SetSetting(qelQSESetting* setting);
    // "qs.dmv" of the user data folder; empty without an application.
    static CString TemplatePath();

private:
    std::unique_ptr<qelQSESetting> m_pSetting;
};

// The program's layout, installed for its run; NULL before.
qelProductDataLayout* GetProductDataLayout();
void InstallProductDataLayout();
void RemoveProductDataLayout();

// Command 32930: the settings dialog over the setting read from "qs.dmv";
// on OK the new setting replaces the old and is saved there.
void RunProductDataSettings(qelView* view);
