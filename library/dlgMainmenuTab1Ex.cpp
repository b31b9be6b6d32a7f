#include "library/dlgMainmenuTab1Ex.h"

#include "controls/CDibWnd.h"
#include "controls/CImageButtonEx.h"
#include "library/dlgMainMenuHost.h"
#include "library/dlgMainMenuPictures.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "resources/StartScreenIds.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>

namespace {

const char* const kCategories[] = {"すべて", "チラシ(物件･土地情報)", "チラシ(査定･募集)",
                                   "チラシ(オープンハウス･説明会)", "店頭掲示用", "物件管理用", "案内板・看板"};
const char* const kSizes[] = {"すべて", "B5", "A4", "B4", "A3･A2"};
const char* const kAppeals[] = {"すべて", "好立地･良環境", "設備充実", "価格重視"};

template <size_t N>
QComboBox* MakeList(QWidget* parent, int id, const QRect& place, const char* const (&items)[N], const char* name)
{
    auto* list = new QComboBox(parent);
    SetDlgCtrlID(list, id);
    list->setGeometry(place);
    for (const char* item : items)
        list->addItem(QString::fromUtf8(item));
    list->setCurrentIndex(0);
    // Its accessible name is the item shown; what it chooses is its description.
    list->setAccessibleDescription(QString::fromUtf8(name));
    return list;
}

} // namespace

dlgMainmenuTab1Ex::dlgMainmenuTab1Ex(dlgMainMenu* screen, dlgMainMenuHost* app)
    : dlgMainmenuTab1(screen, app, IDD_MAINMENU_GALLERY,
                      (app ? app->GetCommonDataFolder() : CString()) + "サンプル"_sj, {646, 487, 107, 36},
                      {219, 389, 107, 33})
{
    // The maker's own control at 20, 490 (595 x 35) is an outside
    // component this program has no counterpart of: its place stays empty.
    m_nFilterMask = GALLERY_ALL_BITS;
    m_bAppealAvailable = TRUE;
    // Without templates there is nothing to filter: a set not installed yet
    // must not greet every start with a message about its filter file.
    if (dlgMainmenuTemplateList::HasTemplates(m_strFolder))
        LoadFilterFile();

    m_pCategory = MakeList(this, IDC_GALLERY_CATEGORY, {56, 15, 295, 20}, kCategories, "カテゴリ");
    m_pSize = MakeList(this, IDC_GALLERY_SIZE, {425, 15, 125, 20}, kSizes, "用紙サイズ");
    m_pAppeal = MakeList(this, IDC_GALLERY_APPEAL, {625, 15, 125, 20}, kAppeals, "アピールポイント");
    QFont listFont(QStringLiteral("ＭＳ Ｐゴシック"));
    listFont.setPixelSize(12);
    m_pCategory->setFont(listFont);
    m_pSize->setFont(listFont);
    connect(m_pCategory, &QComboBox::currentIndexChanged, this, [this] { OnCategoryChanged(); });
    connect(m_pSize, &QComboBox::currentIndexChanged, this, [this] { OnSizeChanged(); });
    connect(m_pAppeal, &QComboBox::currentIndexChanged, this, [this] { OnAppealChanged(); });

    m_background = StartScreenImage(IDB_GALLERY_BACKGROUND);
    auto* nothing = new QLabel(this);
    SetDlgCtrlID(nothing, IDC_GALLERY_NOTHING);
    nothing->setGeometry(30, 60, 700, 400);
    nothing->setPixmap(QPixmap::fromImage(StartScreenImage(IDB_GALLERY_NOTHING)));
    nothing->setAccessibleName(QString::fromUtf8("条件に合うテンプレートはありません"));
    nothing->hide();
    m_pNothing = nothing;
}

BOOL dlgMainmenuTab1Ex::LoadFilterFile()
{
    const CString path = (m_pApp ? m_pApp->GetCommonDataFolder() : CString()) + "絞込み/search.hdb"_sj;
    switch (ReadGalleryFilterFile(path, m_flags)) {
    case GalleryFilterRead::Ok:
        return TRUE;
    case GalleryFilterRead::Unreadable:
        AfxMessageBox("絞込みファイルの読み込みに失敗しました。"_sj, MB_ICONERROR);
        return FALSE;
    case GalleryFilterRead::BadLine:
        AfxMessageBox("絞込みファイルが不正です。"_sj, MB_ICONERROR);
        return FALSE;
    }
    return FALSE;
}

BOOL dlgMainmenuTab1Ex::PassesFilter(const char* path) const
{
    return PassesGalleryFilter(m_nFilterMask, m_flags, path);
}

void dlgMainmenuTab1Ex::LoadTemplates()
{
    if (BuildList())
        ApplyFilter();
    else
        ShowFromPageZero(); // no tiles, no pages, nothing to decide on
}

void dlgMainmenuTab1Ex::ApplyFilter()
{
    // The pictures stay with the full list: a template read under one
    // filter shows at once under another.
    m_shown.clear();
    for (int i = 0; i < m_list.GetCount(); ++i)
        if (PassesFilter(m_list.GetPath(i)))
            m_shown.push_back(i);
    m_pDelete->setEnabled(false);
    m_pDelete->hide();
    m_tiles[0]->setFocus();
    ShowFromPageZero();
    m_pNothing->setVisible(m_shown.empty());
    // Files being read are let finish and kept, and free workers go on from
    // page 0 of this filter. Stopping them would make the list wait for the
    // files and read them again, and lists changed faster than one file
    // reads would never let one through.
    StartNextThumbnail();
}

void dlgMainmenuTab1Ex::OnCategoryChanged()
{
    m_nFilterMask = GalleryMaskForCategory(m_nFilterMask, m_pCategory->currentIndex(), &m_bAppealAvailable);
    if (!m_bAppealAvailable) {
        const QSignalBlocker block(m_pAppeal);
        m_pAppeal->setCurrentIndex(0);
        m_pAppeal->setEnabled(false);
    } else {
        m_pAppeal->setEnabled(true);
    }
    ApplyFilter();
}

void dlgMainmenuTab1Ex::OnSizeChanged()
{
    m_nFilterMask = GalleryMaskForSize(m_nFilterMask, m_pSize->currentIndex());
    ApplyFilter();
}

void dlgMainmenuTab1Ex::OnAppealChanged()
{
    m_nFilterMask = GalleryMaskForAppeal(m_nFilterMask, m_pAppeal->currentIndex());
    ApplyFilter();
}

void dlgMainmenuTab1Ex::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_background.isNull())
        p.fillRect(rect(), Qt::white);
    else
        p.drawImage(0, 0, m_background);
    PaintGridFrame(p);
}
