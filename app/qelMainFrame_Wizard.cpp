// スキャナやカメラ: the picture wizard's result on the current page; and the
// company-information wizard.
#include "app/qelMainFrame.h"

#include "app/CTextureWizard.h"
#include "app/qelApp.h"
#include "app/qelSymbolToolBar.h"
#include "app/qelView.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "platform/ui/MessageBox.h"
#include "propbars/qelSelectToolBar.h"
#include "resources/HelpIds.h"
#include "resources/MainMenu.h"

void qelMainFrame::MapPictureWizardCommands()
{
    auto viewActive = [this](CCmdUI* ui) { ui->Enable(GetActiveKvoView() != nullptr); };
    MapCommand(ID_INSERT_SCANNER, [this](UINT) { OnPictureWizard(TRUE); });
    MapUpdate(ID_INSERT_SCANNER, viewActive);
    MapCommand(ID_PICTURE_WIZARD_FILE, [this](UINT) { OnPictureWizard(FALSE); });
    MapUpdate(ID_PICTURE_WIZARD_FILE, viewActive);
}

void qelMainFrame::OnPictureWizard(BOOL scanner)
{
    qelView* view = GetActiveKvoView();
    if (!view || !view->GetDocument() || !view->GetCurrentPage())
        return;
    CTextureWizard wizard(scanner);
    const int result = wizard.DisplayWizard(this);
    activateWindow();
    view->setFocus();
    if (result != 1)
        return;
    kvoImage* picture = view->LoadPictureObject(wizard.GetDataFileName());
    if (!picture) {
        AfxMessageBox("画像データの読み込みに失敗しました。"_sj);
        return;
    }
    // Like every insertion, one step the user can take back.
    view->GetCurrentPage()->AddChild(picture);
    GetCareTaker().RecordAdded(picture);
    view->SetModifiedFlag(TRUE);
    view->Redraw();
    if (kvoPropertyBarServices* bars = GetPropertyBarServices())
        if (auto* select = dynamic_cast<qelSelectToolBar*>(bars->GetCurrentBar()))
            select->UpdateDocumentInfo();
}

void qelMainFrame::OnCompanyInfo()
{
    qelApp* app = AfxGetApp();
    if (!app || !app->RunCompanyInfoWizard(this, FALSE))
        return;
    app->m_userInfo.Load();
    qelView* view = GetActiveKvoView();
    if (!view)
        return;
    // The company palette lets go of its tiles first, so that it does not
    // write its old order over the new one, and then shows the new parts.
    kvoPropertyBarServices* bars = GetPropertyBarServices();
    auto* palette = dynamic_cast<qelSymbolToolBar*>(bars ? bars->GetCurrentBar() : nullptr);
    if (palette)
        palette->ReleaseTiles();
    view->BuildCompanyInfoObjects();
    if (palette)
        palette->ReloadPalette(palette->GetPaletteKind());
    // The command has put the view on the company tool already; texts and
    // banners holding a company token show the new values.
    view->Redraw();
}
