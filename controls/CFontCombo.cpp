/*
 * Keeps one sorted list of font faces for the whole program and shows it, or a list of the
 * caller's, in combo boxes with a preview tip. Keep is the single way into the shared store,
 * whether the faces come from Qt's font database or from a caller. A box is set up by
 * AttachFontList, then FillList, which also starts the timer, then SelectFontName. On each tick
 * UpdateTip decides whether the CTipWnd shows or hides.
 */
#include "controls/CFontCombo.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

std::vector<CString> FacesOfFontDatabase()
{
    std::vector<CString> faces;
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isScalable(family) || QFontDatabase::isPrivateFamily(family))
            continue;
        // Converting there and back shows whether the name survives in a CString; one that comes
        // back different is dropped.
        CString name = FromQString(family);
        if (ToQString(name) != family)
            continue;
        faces.push_back(std::move(name));
    }
    return faces;
}

struct FontListStore {
    std::vector<CString> faces;
    // The faces as the boxes show them, converted once for every box.
    QStringList shown;
    // Tells an empty list from one not read yet, so that an empty result is not read again at each
    // call.
    bool built = false;
};

FontListStore& Store()
{
    static FontListStore store;
    return store;
}

void Keep(std::vector<CString> faces)
{
    // Byte order, the same as in FindFontRecord, whose binary search relies on it. Sorting also
    // brings duplicates together for unique.
    std::sort(faces.begin(), faces.end(),
              [](const CString& a, const CString& b) { return std::string_view(a.GetString()) < b.GetString(); });
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    FontListStore& store = Store();
    // The vector object stays the same one, so boxes that hold its address look up the new faces.
    store.faces = std::move(faces);
    store.shown.clear();
    for (const CString& face : store.faces)
        store.shown.append(ToQString(face));
    store.built = true;
}

} // namespace

const std::vector<CString>& GetApplicationFontList()
{
    if (!Store().built)
        Keep(FacesOfFontDatabase());
    return Store().faces;
}

void SetApplicationFontList(std::vector<CString> faces) { Keep(std::move(faces)); }

void RebuildApplicationFontList() { Keep(FacesOfFontDatabase()); }

CTipWnd::CTipWnd() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAccessibleName(QString::fromUtf8("フォント見本"));
}

BOOL CTipWnd::Create(QWidget* owner)
{
    m_pOwner = owner;
    return TRUE;
}

void CTipWnd::ShowTip(int x, int y, const CString& face)
{
    // The timer asks again every 500 ms; a visible tip with nothing new to show is left alone.
    if (face == m_face && x == m_x && y == m_y && isVisible())
        return;
    m_face = face;
    m_x = x;
    m_y = y;
    m_font = QFont(ToQString(face));
    m_font.setPixelSize(18);
    const QFontMetrics fm(m_font);
    const QSize size(fm.horizontalAdvance(ToQString(face)) + 8, fm.height() + 8);
    // Left of the box, so that it never covers the box or its list.
    const int left = m_pOwner ? m_pOwner->mapToGlobal(QPoint(0, 0)).x() - size.width() - 10 : x;
    setGeometry(QRect(QPoint(left, y), size));
    show();
    update();
}

void CTipWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    p.setPen(palette().color(QPalette::ToolTipText));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setFont(m_font);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, ToQString(m_face));
}

CFontCombo::CFontCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, [this] { UpdateTip(QCursor::pos()); });
}

CFontCombo::~CFontCombo() = default;

BOOL CFontCombo::FindFontRecord(const CString& face) const
{
    if (!m_pList)
        return FALSE;
    return std::binary_search(m_pList->begin(), m_pList->end(), face, [](const CString& a, const CString& b) {
        return std::string_view(a.GetString()) < b.GetString();
    });
}

void CFontCombo::UpdateTip(const QPoint& cursor)
{
    if (view()->isVisible()) {
        const int sel = view()->currentIndex().row();
        if (sel < 0) {
            m_tip.hide();
            return;
        }
        const QRect dropped(view()->mapToGlobal(QPoint(0, 0)), view()->size());
        const int itemHeight = view()->sizeHintForRow(0);
        const int top = view()->indexAt(QPoint(1, 1)).row();
        // Rows counted from the first visible one, plus one, give the lower edge of the
        // highlighted row: row 5 with row 3 on top and rows 20 pixels high gives 60. Row 1 would
        // give -20, being scrolled out above, and hides the tip.
        const int offset = (sel - std::max(top, 0) + 1) * itemHeight;
        const CString face = FromQString(itemText(sel));
        if (offset >= 0 && FindFontRecord(face))
            m_tip.ShowTip(dropped.right() + 5, dropped.top() + offset, face);
        else
            m_tip.hide();
        return;
    }
    const int sel = currentIndex();
    const QRect box(mapToGlobal(QPoint(0, 0)), size());
    const CString face = sel >= 0 ? FromQString(itemText(sel)) : CString();
    if (sel >= 0 && box.contains(cursor) && FindFontRecord(face))
        m_tip.ShowTip(box.right() + 5, box.top(), face);
    else
        m_tip.hide();
}

void CFontCombo::hidePopup()
{
    QComboBox::hidePopup();
    // Hidden at once instead of lingering until the next tick.
    m_tip.hide();
}

void CFontCombo::AttachFontList(const std::vector<CString>* list)
{
    // Only the address is kept: a list of the caller's must outlive its use by the box and be
    // sorted by bytes for FindFontRecord.
    m_pList = list ? list : &GetApplicationFontList();
}

void CFontCombo::FillList()
{
    // Clearing drops the selection too, so SelectFontName belongs after this.
    clear();
    if (!m_pList)
        AttachFontList(nullptr);
    m_tip.Create(this);
    m_timer.start();
    if (m_pList == &GetApplicationFontList()) {
        addItems(Store().shown);
        return;
    }
    QStringList shown;
    for (const CString& face : *m_pList)
        shown.append(ToQString(face));
    addItems(shown);
}

BOOL CFontCombo::SelectFontName(const CString& name)
{
    const QString shown = ToQString(name);
    const int index = findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The placeholder stands in the box, in the greyed placeholder colour,
    // only while no entry is selected.
    setPlaceholderText(index < 0 ? shown : QString());
    setCurrentIndex(index);
    return index >= 0;
}

BOOL CFontCombo::GetSelectedFontName(CString& out) const
{
    // A name that stands in the box only as placeholder has index -1 and so is not returned.
    if (currentIndex() < 0)
        return FALSE;
    out = FromQString(itemText(currentIndex()));
    return TRUE;
}
