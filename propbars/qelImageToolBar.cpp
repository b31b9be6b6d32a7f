/*
 * Swaps the picture file behind the selected picture objects while the objects themselves stay. A
 * click on the replace button runs OnReplace, which settles a start folder, asks for a file,
 * checks its size and loads it on trial; a cancel or refusal on the way leaves m_strPath
 * unchanged. An accepted path goes into m_strPath, from which Apply hands it to each picture among
 * its targets. UpdateFromSelection fills the same field from the selected pictures.
 */
#include "propbars/qelImageToolBar.h"

#include "controls/CCommonFileDlg.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoImagePool.h"
#include "drawing/view/kvoView.h"
#include "platform/io/CFile.h"
#include "platform/system/FileSystem.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "propbars/qelBarHost.h"
#include "propbars/qelDialogBars.h"
#include "propertydata/CFolderSelectDlg.h"
#include "propertydata/CLinkFileData.h"
#include "propertydata/PropertyDataRecords.h"

#include <QApplication>
#include <QPushButton>

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr int IDC_REPLACE = 693;
// Tested against GetKind() before each cast to kvoImage, since targets may hold other kinds of
// object.
constexpr DWORD kPictureBit = 0x100;
constexpr int kPathBuffer = 260;

const char* const kCannotOpen = "ファイルが開けません";
const char* const kTooBig =
    "画像が大きすぎるため貼り付けることが出来ません。\n再度[画像挿入(編集付き)]ボタンから画像を開き直してください。";
const char* const kCannotRead = "画像ファイルを読み込めませんでした。\n画像は入れ替えていません。";

struct SizeLimit {
    const char* ending;
    double bytes;  // too big from this size on
};
// Endings stand here in capitals because EndsWith raises only the name's letters. The products are
// fractions: 1.7 * 1048576 is 1782579.2, so a JPG of 1782579 bytes passes and one of 1782580 is
// too big.
const SizeLimit kLimits[] = {
    {".BMP", 5.8 * 1048576}, {".JPG", 1.7 * 1048576}, {".JPEG", 1.7 * 1048576},
    {".TIF", 5.8 * 1048576}, {".PNG", 3.1 * 1048576},
};

// Compares the last m characters: for "a.Jpg" and ".JPG", n is 5 and m is 4, so the comparison
// starts at index 1. A null name counts as empty and matches no ending used here.
bool EndsWith(const char* name, const char* ending)
{
    const size_t n = name ? std::strlen(name) : 0, m = std::strlen(ending);
    if (n < m)
        return false;
    // The cast matters for bytes above 127, as in Japanese names: toupper is undefined for
    // negative values other than EOF.
    for (size_t i = 0; i < m; ++i)
        if (std::toupper(static_cast<unsigned char>(name[n - m + i])) != ending[i])
            return false;
    return true;
}

void Tell(const char* text) { AfxMessageBox(CStringFromUtf8(text)); }

} // namespace

BOOL IsPictureTooBig(const char* name, unsigned long long size)
{
    for (const SizeLimit& limit : kLimits)
        if (EndsWith(name, limit.ending))
            return double(size) >= limit.bytes;
    return FALSE;
}

BOOL IsMetafileName(const char* name)
{
    return EndsWith(name, ".WMF") || EndsWith(name, ".EMF") || EndsWith(name, ".DXF");
}

BOOL CheckPictureFile(const char* path)
{
    // The size is taken from the opened file, so one check covers both a file that cannot be
    // opened and one that is too big. shareDenyNone lets other programs keep the file open
    // meanwhile.
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
        Tell(kCannotOpen);
        return FALSE;
    }
    const unsigned long long size = file.GetLength();
    file.Close();
    if (IsPictureTooBig(path, size)) {
        Tell(kTooBig);
        return FALSE;
    }
    return TRUE;
}

BOOL CanLoadPicture(const char* path)
{
    // Read into a pool of its own: the document's pool never sees it.
    kvoImagePool scratch;
    // Declared after the pool it points to, so it is destroyed before that pool.
    kvoImageDraw probe(path, &scratch);
    return probe.GetImage() != nullptr;
}

void qelImageToolBar::EnableControls(BOOL enable)
{
    qelDrawToolBar::EnableControls(enable);
    if (m_pReplace)
        m_pReplace->setEnabled(enable);
}

void qelImageToolBar::CreateControls()
{
    // Without this test a second call would connect the button again, and one click would then run
    // OnReplace twice.
    if (!m_bControlsCreated) {
        m_pReplace = qobject_cast<QPushButton*>(GetDlgItem(this, IDC_REPLACE));
        if (m_pReplace)
            connect(m_pReplace, &QPushButton::clicked, this, [this] { OnReplace(); });
    }
    qelDrawToolBar::CreateControls();
}

void qelImageToolBar::UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets)
{
    qelDrawToolBar::UpdateFromSelection(targets);
    m_bUpdating = TRUE;
    // With several pictures the path of the last one remains; with none the field keeps its former
    // value.
    for (kvoGraphicObject* t : targets)
        if (t->GetKind() & kPictureBit)
            m_strPath = static_cast<kvoImage*>(t)->GetFilePath();
    m_bUpdating = FALSE;
}

// Several configured folders make the user choose, one is taken if it exists, and otherwise the
// last import folder stands. That last folder is empty when there is no bar host.
BOOL qelImageToolBar::ChooseStartFolder(CString& folder)
{
    qelBarHost* host = g_pDialogBars ? g_pDialogBars->GetHost() : nullptr;
    const CString last = host ? host->GetImageImportFolder() : CString();
    folder = last;
    const CLinkFileData& link = AppLinkFile();
    if (link.GetImageFolderCount() > 1) {
        CFolderSelectDlg choice(link, last, QApplication::activeWindow());
        if (choice.DoModal() != IDOK)
            return FALSE;
        folder = choice.GetFolder();
    } else if (link.GetImageFolderCount() == 1) {
        const CString only = link.GetImageFolders().begin()->second;
        if (GetFileAttributes(only) != INVALID_FILE_ATTRIBUTES)
            folder = only;
    }
    return TRUE;
}

void qelImageToolBar::OnReplace()
{
    if (m_bUpdating || m_bApplying)
        return;
    CString folder;
    if (!ChooseStartFolder(folder))
        return;
    CString path, title;
    // The filter is a description and its patterns, each ended by a zero character, with one more
    // zero closing the list. Adding the zeros as single characters to a std::string keeps them
    // inside the text; within a plain literal they would end it early.
    const std::string filter = std::string(CStringFromUtf8("利用可能な画像ファイル").GetString()) + '\0' +
                               "*.bmp;*.jpg;*.jpeg;*.tif;*.tiff;*.png;*.gif;*.wmf;*.emf;*.dxf" + '\0' + '\0';
    if (CCommonFileDlg::Open(QApplication::activeWindow(), path, title, CStringFromUtf8("画像ファイルを開く"),
                             filter.c_str(), folder, kPathBuffer) != 0)
        return;
    if (!CheckPictureFile(path))
        return;
    // A file the size check lets through may still be no picture: replacing
    // with it would leave the object without any.
    if (!CanLoadPicture(path)) {
        Tell(kCannotRead);
        return;
    }
    if (qelBarHost* host = g_pDialogBars ? g_pDialogBars->GetHost() : nullptr)
        host->SetImageImportFolder(path, TRUE);
    // Set before applying, because Apply takes the file from this field and has no path argument.
    m_strPath = path;
    ApplyInOneStep();
}

void qelImageToolBar::Apply(qelOwnedPtrArray<kvoGraphicObject>& targets)
{
    qelDrawToolBar::Apply(targets);
    if (m_bUpdating || m_bApplying || targets.GetCount() == 0)
        return;
    kvoView* view = ActiveView();
    kvoDocument* doc = view ? view->GetDocument() : nullptr;
    kvoImagePool* pool = doc ? doc->GetImagePool() : nullptr;
    // Worked out once, as the targets all receive the same file.
    const BOOL metafile = IsMetafileName(m_strPath);
    for (kvoGraphicObject* t : targets) {
        if (!(t->GetKind() & kPictureBit))
            continue;
        auto* picture = static_cast<kvoImage*>(t);
        // Metafiles never turn.
        if (metafile)
            picture->Rotate(0);
        picture->SetImageFile(pool, m_strPath, FALSE);
        picture->Invalidate();
    }
}
