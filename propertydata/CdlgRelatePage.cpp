#include "propertydata/CdlgRelatePage.h"

#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/RelationDialogs.h"
#include "resources/RelationIds.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QPainter>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

struct SaleItem {
    OutlineItemDef def;
    // 戸建て, マンション, 土地, rent: 'x' where the preset shows the item.
    const char* presets;
};

const SaleItem kSaleItems[kSaleItemCount] = {
    {{"取引態様", "●取引態様:***", ""}, "xxxx"},
    {{"所在地1", "●所在地:***", ""}, "xxxx"},
    {{"所在地2", "***", ""}, "xxxx"},
    {{"所在地3", "***", ""}, "xxxx"},
    {{"所在地4", "***", ""}, "xx.x"},
    {{"所在地5", "***", ""}, "xx.x"},
    {{"所在地6", "***", ""}, "xx.x"},
    {{"所在地7", "***", ""}, "xx.x"},
    {{"交通1(沿線)", "●交通:***", ""}, "xxxx"},
    {{"交通2(駅)", "***駅", "駅"}, "xxxx"},
    {{"交通3(徒歩)", "徒歩***分", "分"}, "xxxx"},
    {{"交通4(距離)", "***m", "m"}, "xxxx"},
    {{"交通5(駅よりバス)", "バス***分", "分"}, "xxxx"},
    {{"交通6(バス路線)", "***", ""}, "xxxx"},
    {{"交通7(バス停)", "(***)停留所", ""}, "xxxx"},
    {{"交通8(バス停より徒歩)", "徒歩***分", "分"}, "xxxx"},
    {{"交通9(バス停より)", "***m", "m"}, "xxxx"},
    {{"交通10(車)", "車で***km", "km"}, "xxxx"},
    {{"販売戸数", "●販売戸数:***", ""}, "xx.."},
    {{"階数", "●階数:***", ""}, ".x.x"},
    {{"所在階", "●所在階:***", ""}, ".x.x"},
    {{"販売区画数", "●販売区画数:***", ""}, "..x."},
    {{"敷地面積", "●敷地面積:***㎡", "㎡"}, ".x.."},
    {{"土地面積", "●土地面積:***㎡", "㎡"}, "x.x."},
    {{"私道負担あり/なし", "●私道負担:***", ""}, "x.x."},
    {{"私道負担面積", "●負担面積:***㎡", "㎡"}, "x.x."},
    {{"セットバックあり/なし", "●セットバック:***", ""}, "..x."},
    {{"セットバック面積", "●セットバック:***㎡", "㎡"}, "..x."},
    {{"都市計画", "●都市計画:***", ""}, "..x."},
    {{"地目", "●地目:***", ""}, "xxx."},
    {{"用途地域", "●用途:***", ""}, "xxx."},
    {{"道路幅員", "●道路幅員:***m", "m"}, "x.x."},
    {{"建蔽率", "●建ぺい率:***%", "%"}, "x.x."},
    {{"容積率", "●容積率:***%", "%"}, "x.x."},
    {{"周囲の施設", "●周囲アクセス:***", ""}, "x.x."},
    {{"構造", "●構造:***", ""}, "xx.x"},
    {{"延べ床面積", "●延べ床面積:***㎡", "㎡"}, "x..x"},
    {{"専有面積", "●専有面積:***㎡", "㎡"}, ".x.x"},
    {{"バルコニー面積", "●バルコニー面積:***㎡", "㎡"}, ".x.."},
    {{"面積計測方式", "●面積計測方式:***", ""}, ".x.."},
    {{"連棟数", "●連棟数:***", ""}, "x..."},
    {{"管理方式", "●管理方式:***", ""}, ".x.."},
    {{"建築確認番号", "●建築確認番号:***", ""}, "xx.."},
    {{"建築年月", "●建築年月:***", ""}, "xx.x"},
    {{"土地権利", "●土地権利:***", ""}, "xxx."},
    {{"その他費用", "●その他費用:***", ""}, "xxx."},
    {{"礼金", "●礼金:***円", ""}, "...x"},
    {{"敷金", "●敷金:***円", ""}, "...x"},
    {{"保証金", "●保証金:***円", ""}, "...x"},
    {{"損害保険料", "●損害保証金:***円", ""}, "...x"},
    {{"保険期間", "●保険期間:***年", ""}, "...x"},
    {{"共益費", "●共益費:***円", ""}, "...x"},
    {{"管理費", "●管理費:***円", "円"}, ".x.x"},
    {{"修繕積立金", "●修繕積立金:***円", "円"}, ".x.x"},
    {{"駐車場あり/なし", "●駐車場:***", ""}, ".x.x"},
    {{"駐車月額", "●駐車月額:***円", "円"}, ".x.x"},
    {{"引渡", "●引渡:***", ""}, "xxx."},
    {{"引渡年月", "●引渡年月:***", ""}, "xxx."},
    {{"現況", "●現況:***", ""}, "xxx."},
    {{"特定事項", "●特記:***", ""}, "xxxx"},
    {{"その他設備など", "●その他設備など:***", ""}, "xxx."},
};

// Items 0 to 17 are the sale list's, except the one noted.
const OutlineItemDef kRentTail[kRentItemCount - 18] = {
    {"専有面積", "専有面積:***㎡", "㎡"},
    {"延べ床面積(戸建て)", "延べ床面積:***㎡", "㎡"},
    {"構造", "●構造:***", ""},
    {"階数", "●階数:***", ""},
    {"所在階", "●所在階:***", ""},
    {"建築年月日", "●建築年月日:***", ""},
    {"礼金", "●礼金:***円", "円"},
    {"敷金", "●敷金:***円", "円"},
    {"保証金", "●保証金:***円", "円"},
    {"損害保険料", "●損害保険料:***円", "円"},
    {"保険期間", "●保険期間:***年", "年"},
    {"共益費", "●共益費:***円", "円"},
    {"管理費", "●管理費:***円", "円"},
    {"修繕積立金", "●修繕積立金:***円", "円"},
    {"駐車場 あり/なし", "●駐車場:***", ""},
    {"駐車場 利用金", "●駐車月額:***円", "円"},
    {"特記", "●特記:***", ""},
};

const OutlineItemDef kRentBusStop = {"交通9(バス停より)", "***mm", ""};

// The page's colours: the focused row white on blue while the page is
// active, every other row on the window background, greyed while inactive.
class RelateRowDelegate : public QStyledItemDelegate {
public:
    explicit RelateRowDelegate(CdlgRelatePage* page) : QStyledItemDelegate(page), m_page(page) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        QColor text, back = option.palette.color(QPalette::Base);
        if (m_page->IsActive() && selected && index.row() == m_page->GetFocusedRow()) {
            text = Qt::white;
            back = QColor(0, 0, 255);
        } else {
            text = m_page->IsActive() ? option.palette.color(QPalette::Text) : QColor(0x96, 0x96, 0x96);
        }
        painter->save();
        painter->fillRect(option.rect, back);
        painter->setPen(QColor(0xd0, 0xd0, 0xd0));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->setPen(text);
        const QRect area = option.rect.adjusted(3, 0, -3, 0);
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        area.width()));
        painter->restore();
    }

private:
    CdlgRelatePage* m_page;
};

QString utf8(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

const OutlineItemDef& SaleItemDef(int i)
{
    return kSaleItems[i].def;
}

const OutlineItemDef& RentItemDef(int i)
{
    if (i == 16)
        return kRentBusStop;
    return i < 18 ? kSaleItems[i].def : kRentTail[i - 18];
}

bool PresetShows(RelatePreset preset, int i)
{
    return kSaleItems[i].presets[preset] == 'x';
}

CdlgRelatePage::CdlgRelatePage(QWidget* parent, RelatePageOwner* owner) : QWidget(parent), m_pOwner(owner)
{
    setObjectName(QStringLiteral("IDD_%1").arg(IDD_RELATE_PAGE));
    m_pList = NamedItem(new QTreeWidget(this), IDC_RELATE_LIST, "物件概要");
    m_pList->setColumnCount(3);
    m_pList->setHeaderLabels({utf8("物件概要"), utf8("列"), utf8("値")});
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setItemDelegate(new RelateRowDelegate(this));
    m_pList->header()->setStretchLastSection(false);

    m_pHouse = NamedItem(new QRadioButton(utf8("戸建て"), this), IDC_RELATE_HOUSE, "戸建て");
    m_pMansion = NamedItem(new QRadioButton(utf8("マンション"), this), IDC_RELATE_MANSION, "マンション");
    m_pLand = NamedItem(new QRadioButton(utf8("土地"), this), IDC_RELATE_LAND, "土地");
    auto* group = new QButtonGroup(this);
    for (QRadioButton* b : {m_pHouse, m_pMansion, m_pLand})
        group->addButton(b);
    connect(m_pHouse, &QRadioButton::clicked, this, [this] { OnHouse(); });
    connect(m_pMansion, &QRadioButton::clicked, this, [this] { OnMansion(); });
    connect(m_pLand, &QRadioButton::clicked, this, [this] { OnLand(); });
    connect(m_pList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current)
            m_nFocusedRow = m_pList->indexOfTopLevelItem(current);
    });
    connect(m_pList, &QTreeWidget::itemClicked, this, [this] {
        if (m_pOwner)
            m_pOwner->UpdateButtons();
    });
    resize(420, 400);
    m_pHouse->setChecked(true);
    ApplyPreset(kPresetHouse);
}

void CdlgRelatePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width(), h = height();
    int x = 4;
    for (QRadioButton* b : {m_pHouse, m_pMansion, m_pLand}) {
        b->adjustSize();
        b->move(x, 4);
        x += b->width() + 12;
    }
    m_pList->setGeometry(0, 30, w, std::max(h - 60, 40));
    m_pList->setColumnWidth(0, 130);
    m_pList->setColumnWidth(1, 30);
    m_pList->setColumnWidth(2, std::max(w - 185, 40));
}

void CdlgRelatePage::SetItemList(int mode)
{
    m_nMode = mode;
    for (int i = 0; i < kSaleItemCount; ++i) {
        OutlineItemRow& item = m_items[size_t(i)];
        item = OutlineItemRow();
        if (mode == 1 && i >= kRentItemCount)
            continue;
        const OutlineItemDef& def = mode == 1 ? RentItemDef(i) : SaleItemDef(i);
        item.name = CStringFromUtf8(def.name);
        item.format = CStringFromUtf8(def.format);
        item.unit = CStringFromUtf8(def.unit);
        // The rest of an address and of an access line continue the line of their first item.
        item.lineStart = !((i >= 2 && i <= 7) || (i >= 9 && i <= 17));
    }
}

void CdlgRelatePage::Init(int mode)
{
    SetItemList(mode);
    if (mode == 1) {
        for (int i = 0; i < kSaleItemCount; ++i)
            m_items[size_t(i)].shown = i < kRentItemCount;
        for (QRadioButton* b : {m_pHouse, m_pMansion, m_pLand})
            b->hide();
        RefreshList();
        return;
    }
    m_pHouse->setChecked(true);
    ApplyPreset(kPresetHouse);
}

void CdlgRelatePage::ApplyPreset(RelatePreset preset)
{
    // A rent page has only its own 35 items, whichever preset is asked for.
    for (int i = 0; i < kSaleItemCount; ++i)
        m_items[size_t(i)].shown = m_nMode == 1 ? i < kRentItemCount : PresetShows(preset, i);
    RefreshList();
    if (m_pOwner)
        m_pOwner->UpdatePreview();
}

void CdlgRelatePage::OnHouse()
{
    ApplyPreset(kPresetHouse);
}

void CdlgRelatePage::OnMansion()
{
    ApplyPreset(kPresetMansion);
}

void CdlgRelatePage::OnLand()
{
    ApplyPreset(kPresetLand);
}

void CdlgRelatePage::ApplyRentPreset()
{
    ApplyPreset(kPresetRent);
}

void CdlgRelatePage::ShowTypeButtons(bool show)
{
    if (m_nFocusedRow >= 0)
        SelectRow(m_nFocusedRow);
    for (QRadioButton* b : {m_pHouse, m_pMansion, m_pLand})
        b->setVisible(show);
    if (!show)
        return;
    if (m_pMansion->isChecked())
        OnMansion();
    else if (m_pLand->isChecked())
        OnLand();
    else if (m_pHouse->isChecked())
        OnHouse();
}

void CdlgRelatePage::RefreshList()
{
    m_pList->clear();
    for (int i = 0; i < kSaleItemCount; ++i)
        AddItemRow(i);
    m_nFocusedRow = 0;
    SelectRow(0);
}

void CdlgRelatePage::WriteRow(int row, int i)
{
    QTreeWidgetItem* line = m_pList->topLevelItem(row);
    if (!line)
        return;
    const OutlineItemRow& item = m_items[size_t(i)];
    line->setText(0, ToQString(item.name));
    line->setText(1, item.column.IsEmpty() ? QString() : ToQString("[" + item.column + "]"));
    line->setText(2, ToQString(item.value + item.unit));
}

void CdlgRelatePage::AddItemRow(int i)
{
    if (!m_items[size_t(i)].shown)
        return;
    m_pList->addTopLevelItem(new QTreeWidgetItem(m_pList));
    WriteRow(m_pList->topLevelItemCount() - 1, i);
}

void CdlgRelatePage::UpdateItemRow(int i)
{
    if (!m_items[size_t(i)].shown)
        return;
    WriteRow(RowOfItem(i), i);
}

int CdlgRelatePage::RowOfItem(int i) const
{
    int row = 0;
    for (int k = 0; k < i; ++k)
        row += m_items[size_t(k)].shown ? 1 : 0;
    return row;
}

int CdlgRelatePage::ItemOfRow(int row) const
{
    if (row < 0)
        return -1;
    for (int k = 0; k < kSaleItemCount; ++k)
        if (m_items[size_t(k)].shown && row-- == 0)
            return k;
    return -1;
}

int CdlgRelatePage::GetSelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    return selected.isEmpty() ? -1 : m_pList->indexOfTopLevelItem(selected.first());
}

void CdlgRelatePage::SelectRow(int row)
{
    QTreeWidgetItem* line = m_pList->topLevelItem(row);
    if (!line)
        return;
    m_pList->setCurrentItem(line);
    line->setSelected(true);
}

int CdlgRelatePage::GetRowCount() const
{
    return m_pList->topLevelItemCount();
}

CString CdlgRelatePage::GetRowItemText(int row, int column) const
{
    const QTreeWidgetItem* line = m_pList->topLevelItem(row);
    return line ? FromQString(line->text(column)) : CString();
}

CString CdlgRelatePage::GetSelectedItemText(int column) const
{
    return GetRowItemText(GetSelectedRow(), column);
}

int CdlgRelatePage::FindSelectedItem() const
{
    return ItemOfRow(GetSelectedRow());
}

void CdlgRelatePage::SetSelectedValue(const CString& value)
{
    const int i = FindSelectedItem();
    if (i < 0)
        return;
    m_items[size_t(i)].value = value;
    UpdateItemRow(i);
}

void CdlgRelatePage::SetSelectedColumn(const CString& column)
{
    const int i = FindSelectedItem();
    if (i < 0)
        return;
    m_items[size_t(i)].column = column;
    UpdateItemRow(i);
}

int CdlgRelatePage::EditReplaceRules(RelationRuleItems& items)
{
    const int i = FindSelectedItem();
    if (i < 0)
        return 0;
    const CString name = GetSelectedItemText(0);
    RelationRuleItem& rule = items[size_t(i)];
    CdlgPairItemEdit editor(window());
    editor.SetItemName(name);
    for (int j = 0; j < kRelationPairCount; ++j)
        editor.SetPairAt(j, rule.pairs[size_t(j)].A, rule.pairs[size_t(j)].B, rule.pairs[size_t(j)].active);
    if (editor.DoModal() != IDOK)
        return 0;
    rule.name = name;
    for (int j = 0; j < kRelationPairCount; ++j)
        editor.GetPairAt(j, rule.pairs[size_t(j)].A, rule.pairs[size_t(j)].B, rule.pairs[size_t(j)].active);
    return 1;
}

void CdlgRelatePage::SetActive(bool active)
{
    m_bActive = active;
    m_pList->viewport()->update();
}
