/*
 * Builds and runs the dialog over a list of failed sharings. The constructor lays out the widgets,
 * reads the records into m_records and fills the tree in the order they were read; a click on a
 * column header then reorders the rows without reading again. Rows and records are tied by index:
 * a row carries the position of its record, and sorting leaves m_records itself alone. The sort
 * direction is held outside the dialog, so it carries on from one opening to the next.
 */
#include "app/CVorlanSyncErrorDlg.h"

#include "app/qelApp.h"
#include "app/qelHelp.h"
#include "app/qelView.h"
#include "library/qelOrderFile.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellOpen.h"
#include "platform/ui/WaitCursor.h"

#include <QCollator>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// One direction for both columns and every opening, for the program's run.
bool g_sortAscending = false;

constexpr int kMaxCellBytes = 255;

// Rows drawn as the list's owner draws them: the row colour on the window
// colour, never highlighted, each cell's text cut to fit it.
class SyncErrorRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The painter is shared by the cells of one repaint, so pen, font and clip are put back at
        // the end; otherwise this cell's clip would cut off the next one.
        painter->save();
        painter->fillRect(option.rect, option.palette.base());
        // Red is in the low byte: 0x2C0FFA gives red 0xFA (250), green 0x0F (15) and blue 0x2C
        // (44).
        const unsigned c = CVorlanSyncErrorDlg::kRowColour;
        painter->setPen(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
        painter->setFont(option.font);
        const QFontMetrics metrics(option.font);
        QRect cell = option.rect;
        if (index.column() == 0)
            cell.setLeft(cell.left() + 2);
        const CString text = FromQString(index.data(Qt::UserRole).toString());
        const CString shown = FitSyncErrorCellText(text, cell.width(), [&metrics](const CString& s) {
            return metrics.horizontalAdvance(ToQString(s));
        });
        // A shortened text keeps its "..." even in a cell narrower than the dots; the clip keeps
        // it out of the next column.
        painter->setClipRect(cell);
        painter->drawText(cell, Qt::AlignLeft | Qt::AlignTop, ToQString(shown));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class measures the display text, which is why FillRows sets it although paint
        // reads only the UserRole copy.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), 16));
        return size;
    }
};

CString ListPath()
{
    // The Share folder sits in the CommonDataDir folder itself, beside the
    // program's own common data, as the cloud-share program keeps it.
    const qelApp* app = AfxGetApp();
    const CString common = app ? app->m_strCommonDataRoot : CString();
    return JoinPath(JoinPath(common, "Share"), kVorlanSyncErrorFileName);
}

} // namespace

// Room for the dots is set aside even when the text might have fitted alone: with width 50 and
// dots 9, a text measuring 45 is shortened until it measures less than 41. If the width is no more
// than that of the dots, the whole text goes and "..." is left. An empty text stays empty, and the
// byte limit by itself adds no dots, as only the loop sets cut.
CString FitSyncErrorCellText(const CString& text, int width, const std::function<int(const CString&)>& measure)
{
    CString shown = text.Left(Cp932SafeCut(std::string(text.GetString()), kMaxCellBytes));
    const int dots = measure("...");
    bool cut = false;
    while (!shown.IsEmpty() && measure(shown) >= width - dots) {
        const std::string bytes = shown.GetString();
        // Asks for one byte less; when that would split a two-byte character, both its bytes go.
        shown = shown.Left(Cp932SafeCut(bytes, int(bytes.size()) - 1));
        cut = true;
    }
    return cut ? shown + "..." : shown;
}

bool CVorlanSyncErrorDlg::NextSortAscending() { return g_sortAscending; }
void CVorlanSyncErrorDlg::ResetSortDirection() { g_sortAscending = false; }

CVorlanSyncErrorDlg::CVorlanSyncErrorDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("共有状況"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, IDD_VORLAN_SYNC_ERROR);
    QFont font(QString::fromUtf8("ＭＳ Ｐゴシック"));
    font.setPointSize(9);
    setFont(font);
    // 239 x 185 dialog units of that font.
    const QFontMetrics metrics(font);
    const int baseX = std::max(1, metrics.averageCharWidth()), baseY = metrics.height();
    resize(239 * baseX * 2 / 4, 185 * baseY / 8);

    auto* intro = new QLabel(QString::fromUtf8("以下の間取り図は共有に失敗しました。"), this);
    intro->setAccessibleName(intro->text());
    auto* help = new QPushButton(QString::fromUtf8("解決方法を確認(&U)"), this);
    SetDlgCtrlID(help, IDC_SYNC_ERROR_HELP);
    help->setAccessibleName(QString::fromUtf8("解決方法を確認"));
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });

    m_list = new QTreeWidget(this);
    SetDlgCtrlID(m_list, IDC_SYNC_ERROR_LIST);
    m_list->setAccessibleName(QString::fromUtf8("共有に失敗した間取り図"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setItemDelegate(new SyncErrorRowDelegate(m_list));
    m_list->setHeaderLabels({QString::fromUtf8("間取り図名"), QString::fromUtf8("共有失敗日時")});
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicatorShown(false);
    m_list->header()->setStretchLastSection(false);
    // Each column as wide as its template's bytes in the dialog's average
    // characters, and never narrower than the template drawn, so that a
    // time is shown whole.
    const auto width = [&metrics](const char* utf8) {
        const QString text = QString::fromUtf8(utf8);
        // The time template counts 25 bytes in CP932, where 年, 月 and 日 take two each, so at 6
        // pixels a character the column gets at least 150.
        return std::max(int(CStringFromUtf8(utf8).GetLength()) * metrics.averageCharWidth(),
                        metrics.horizontalAdvance(text));
    };
    m_list->setColumnWidth(0, width("XXXXXXXXXXXXXXXXXXXXXXXX"));
    m_list->setColumnWidth(1, width("XXXX年XX月XX日 XX:XX:XX  "));
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortByColumn(column); });

    auto* close = new QPushButton(QString::fromUtf8("閉じる(&C)"), this);
    SetDlgCtrlID(close, IDCANCEL);
    close->setAccessibleName(QString::fromUtf8("閉じる"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(intro, 1);
    top->addWidget(help);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);

    {
        CWaitCursor wait;
        ReadSyncErrorList();
    }
    std::vector<int> order(m_records.size());
    std::iota(order.begin(), order.end(), 0);
    FillRows(order);
    if (m_list->topLevelItemCount()) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
        m_list->scrollToItem(m_list->topLevelItem(0));
        m_list->setFocus();
    }
}

CVorlanSyncErrorDlg::~CVorlanSyncErrorDlg() = default;

int CVorlanSyncErrorDlg::DoModal() { return qelView::RunDialog(this); }

int CVorlanSyncErrorDlg::ReadSyncErrorList()
{
    return ReadVorlanSyncErrorList(ListPath(), m_records);
}

// Clearing deletes the old items and with them the selection, so order must be gathered from the
// rows before the call. Its numbers must be valid positions in m_records.
void CVorlanSyncErrorDlg::FillRows(const std::vector<int>& order)
{
    m_list->clear();
    for (int i : order) {
        const VorlanSyncErrorRecord& r = m_records[size_t(i)];
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, ToQString(r.name));
        item->setText(1, ToQString(r.when));
        item->setData(0, Qt::UserRole, ToQString(r.name));
        item->setData(1, Qt::UserRole, ToQString(r.when));
        item->setData(0, Qt::UserRole + 1, i);
    }
}

void CVorlanSyncErrorDlg::SortByColumn(int column)
{
    if (column < 0 || column > 1)
        return;
    // Starts from the order on screen, not from 0, 1, 2, so that equal rows keep what an earlier
    // sort gave them: sort by time, then by name, and rows of one name stay in order of time.
    std::vector<int> order;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        order.push_back(m_list->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt());
    QCollator collator{QLocale(QLocale::Japanese, QLocale::Japan)};
    collator.setCaseSensitivity(Qt::CaseSensitive);
    const bool ascending = g_sortAscending;
    const auto text = [&](int i) {
        const VorlanSyncErrorRecord& r = m_records[size_t(i)];
        return ToQString(column == 0 ? r.name : r.when);
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = collator.compare(text(a), text(b));
        return ascending ? c < 0 : c > 0;
    });
    // The flip ignores which column was used: from a start at false, a click on the names sorts
    // them descending and a following click on the times sorts those ascending.
    g_sortAscending = !g_sortAscending;
    FillRows(order);
}

void CVorlanSyncErrorDlg::OnHelp()
{
    const qelApp* app = AfxGetApp();
    const CString url = ReadWebAddress(app ? app->m_strAppFolder : CString(), "VORLANSYNCERROR_URL");
    if (!url.IsEmpty())
        ShellOpen(url);
}
