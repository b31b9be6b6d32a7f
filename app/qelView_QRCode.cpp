// The view's command 693 "QRコード": the code typed in "QRコードの編集" goes
// onto the page as a picture, centred on the view, selected alone, one undo
// step. The picture passes through a file of our own in the private
// temporary folder, which is gone again once the object holds the picture.
#include "app/qelView.h"

#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoPaper.h"
#include "output/qelEditQRCodeDialog.h"
#include "platform/image/CDib.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/MessageBox.h"
#include "resources/AppIds.h"

#include <QFile>

namespace {

const char* const kNoMemory = "メモリが不足しているため、データを貼り付けることができません。";

// Removes the file when the command ends, whichever way.
struct TempFile {
    CString path;
    ~TempFile()
    {
        if (!path.IsEmpty())
            QFile::remove(ToQString(path));
    }
};

} // namespace

void qelView::MapQRCodeCommand()
{
    MapCommand(ID_INSERT_QRCODE, [this](UINT) { InsertQRCode(); });
    MapUpdate(ID_INSERT_QRCODE, [](CCmdUI* ui) { ui->Enable(TRUE); });
}

void qelView::InsertQRCode()
{
    qelEditQRCodeDialog dialog(window());
    if (RunDialog(&dialog) != IDOK)
        return;
    if (!GetDocument() || !GetCurrentPage())
        return;
    TempFile file;
    GetTempFileName(GetTempPath(), "qrc", 0, file.path);
    CDib dib;
    const QImage& code = dialog.GetQRBitmap();
    kvoImage* picture = nullptr;
    if (!file.path.IsEmpty() && !code.isNull() && dib.CreateFromImage(code, 32) && dib.Write(file.path))
        picture = LoadPictureObject(file.path);
    if (!picture) {
        AfxMessageBox(CStringFromUtf8(kNoMemory));
        return;
    }
    picture->Recalc();
    CPoint centre;
    GetClientCenter(&centre);
    GetCareTaker().BeginGroup();
    AddCentred(picture, centre, TRUE);
    GetCareTaker().EndGroup();
    setFocus();
    if (kvoPaper* page = GetCurrentPage(); page && GetCurrentTool())
        page->SetToolMode(GetCurrentToolId());
    InvalidateObjects({picture});
    AfterInsert();
}
