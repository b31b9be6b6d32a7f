/*
 * Builds the main toolbar from one table and turns clicks into commands. SetupMainToolBar creates
 * the bar, loads the shared pictures and then adds the table's entries in order, with pictures
 * read from a folder that by default lies beside the program. Most missing pictures are named in a
 * message box, and setup goes on without them. When an item is clicked, OnItemClicked sends its
 * id, which came from the same table, to the main window.
 */
#include "controls/nqToolBar.h"

#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Each entry: a button (pictures prefix, command id, tip), a picture
// separator ("mtsep.bmp"), a plain separator, or the zoom list.
enum class Entry { Button, PictureSeparator, Separator, Combo };

// prefix is the start of four file names for a button, a whole file name for the zoom list and
// null for separators. Its letter case has to match the files wherever the file system tells case
// apart.
struct ToolBarEntry {
    Entry kind;
    const char* prefix;
    int id;
    const char* tipUtf8;
};

constexpr ToolBarEntry kMainToolBar[] = {
    {Entry::Button, "mtsl", 32847, "選択"},
    {Entry::PictureSeparator, nullptr, 0, nullptr},
    {Entry::Button, "Mtud", 57643, "元に戻す"},
    {Entry::Separator, nullptr, 0, nullptr},
    {Entry::Button, "Mtrd", 57644, "やり直し"},
    {Entry::PictureSeparator, nullptr, 0, nullptr},
    {Entry::Button, "mtpr", 57607, "印刷"},
    {Entry::Separator, nullptr, 0, nullptr},
    {Entry::Button, "Mtfx", 32987, "ＦＡＸで送信"},
    {Entry::Button, "Mtsv", 57603, "保存"},
    {Entry::PictureSeparator, nullptr, 0, nullptr},
    {Entry::Button, "Mtsh", 33074, "共有設定"},
    {Entry::Button, "Mtup", 33076, "更新"},
    {Entry::PictureSeparator, nullptr, 0, nullptr},
    {Entry::Button, "Mtfv", 32906, "全体表示"},
    {Entry::Separator, nullptr, 0, nullptr},
    {Entry::Button, "Mtzi", 32876, "表示の拡大"},
    {Entry::Separator, nullptr, 0, nullptr},
    {Entry::Button, "Mtzo", 32875, "表示の縮小"},
    {Entry::Separator, nullptr, 0, nullptr},
    {Entry::Combo, "PULDWN.BMP", 1006, "表示倍率の変更"},
    {Entry::Separator, nullptr, 0, nullptr},
    {Entry::PictureSeparator, nullptr, 0, nullptr},
    {Entry::Button, "Mtgr", 781, "グリッド表示の切り替え"},
    {Entry::Separator, nullptr, 0, nullptr},
    {Entry::Button, "Mtgf", 1181, "吸着の切り替え"},
    {Entry::Separator, nullptr, 0, nullptr},
    {Entry::Button, "mttp", 1229, "前面に移動"},
    {Entry::Separator, nullptr, 0, nullptr},
    {Entry::Button, "mtbm", 1227, "背面に移動"},
    {Entry::PictureSeparator, nullptr, 0, nullptr},
    {Entry::Button, "mtqa", 32959, "サポート情報ページ"},
};

} // namespace

nqToolBar::nqToolBar(QWidget* parent) : CBar3DQZ(parent)
{
    m_nThickness = 49;
}

// Walks the path by characters, not bytes, because the second byte of a double-byte character can
// equal a backslash, as in 表 (95 5C). For /opt/q/prog the last separator is at 6, which gives
// /opt/q without a trailing slash; a path with no separator gives an empty string.
CString GetModuleFolder(const CString& programPath)
{
    const char* s = programPath;
    int cut = -1;
    for (int i = 0; s[i];) {
        const BYTE b = BYTE(s[i]);
        // A lead byte at the very end is taken as a single byte, so the step of two cannot jump
        // over the terminating zero.
        if (IsDBCSLeadByte(b) && s[i + 1]) {
            i += 2;
            continue;
        }
        if (b == '\\' || b == '/')
            cut = i;
        ++i;
    }
    return cut < 0 ? CString() : CString(s, cut);
}

CString nqToolBar::DefaultFolder()
{
    return GetModuleFolder(FromQString(QCoreApplication::applicationFilePath())) + "/TOOLBAR/";
}

CBarPicture nqToolBar::LoadToolbarPicture(const CString& path)
{
    // Only absence is reported here; for a file that exists but cannot be read, the caller gets
    // whatever LoadPictureFile returns.
    if (!QFileInfo::exists(ToQString(path))) {
        CString text;
        text.Format("ファイル「%s」が見つかりません"_sj, static_cast<const char*>(path));
        AfxMessageBox(text, MB_OK);
        return nullptr;
    }
    return LoadPictureFile(path);
}

BOOL nqToolBar::AddImageSeparatorChecked(const CString& path)
{
    if (!QFileInfo::exists(ToQString(path))) {
        CString text;
        text.Format("ファイル「%s」が見つかりません"_sj, static_cast<const char*>(path));
        AfxMessageBox(text, MB_OK);
        return FALSE;
    }
    return AddImageSeparator(path);
}

BOOL nqToolBar::SetupMainToolBar(QWidget* parent, const CString& folderGiven)
{
    if (!CreateEx(parent, 0x800, 0, RECT{0, 0, 0, 0}, 0))
        return FALSE;
    setAccessibleName(QStringLiteral("メインツールバー"));
    // File names are appended directly, so a folder given by the caller has to end in a separator,
    // as the default one does.
    const CString folder = folderGiven.IsEmpty() ? DefaultFolder() : folderGiven;
    if (CBarPicture space = LoadToolbarPicture(folder + "SPACE1.bmp"))
        SetSeparatorPicture(std::move(space), 0, 0);
    if (CBarPicture back = LoadToolbarPicture(folder + "BACK.BMP"))
        SetBackgroundPicture(std::move(back));
    m_nLeftMargin = 4;
    m_nSpacing = 0;
    for (const ToolBarEntry& e : kMainToolBar) {
        switch (e.kind) {
        case Entry::Button: {
            CBarPicture pictures[4];
            // The support button is optional: its pictures load silently.
            const bool optional = e.id == 32959;
            // Mtud with state 2, for example, is read from Mtud_2.bmp.
            for (int state = 0; state < 4; ++state) {
                CString path = folder + e.prefix;
                path.AppendFormat("_%d.bmp", state);
                pictures[state] = optional ? LoadPictureFile(path) : LoadToolbarPicture(path);
            }
            AddButton(std::move(pictures[0]), std::move(pictures[1]), std::move(pictures[2]), std::move(pictures[3]), e.id);
            // The tip goes to the item just added, so that a separator left
            // out for a missing picture does not move the tips off their
            // buttons.
            SetItemTipText(GetItemCount() - 1, CStringFromUtf8(e.tipUtf8));
            break;
        }
        case Entry::PictureSeparator:
            AddImageSeparatorChecked(folder + "mtsep.bmp");
            break;
        case Entry::Separator:
            AddSeparator();
            break;
        case Entry::Combo: {
            const CString path = folder + e.prefix;
            // Each picture is handed over by move, so the file is loaded once for each of the
            // three.
            CBarPicture p0 = LoadToolbarPicture(path);
            CBarPicture p1 = LoadToolbarPicture(path);
            CBarPicture p2 = LoadToolbarPicture(path);
            AddComboBox(std::move(p0), std::move(p1), std::move(p2), e.id);
            SetItemTipText(GetItemCount() - 1, CStringFromUtf8(e.tipUtf8));
            break;
        }
        }
    }
    return TRUE;
}

void nqToolBar::OnItemClicked(int index)
{
    CBarMainWindow* main = GetBarMainWindow();
    if (!main)
        return;
    // Written before the command runs and the same for every item, so the line does not tell which
    // one was clicked.
    main->WriteLogLine("send save!");
    main->SendCommand(UINT(GetItemID(index)));
}
