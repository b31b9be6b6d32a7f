#include "controls/CFontCombo.h"

#include <QFontDatabase>

#include <algorithm>

const std::vector<CString>& GetApplicationFontList()
{
    static const std::vector<CString> list = [] {
        std::vector<CString> faces;
        for (const QString& family : QFontDatabase::families()) {
            if (!QFontDatabase::isScalable(family) || QFontDatabase::isPrivateFamily(family))
                continue;
            CString name = FromQString(family);
            if (ToQString(name) != family)
                continue;
            faces.push_back(std::move(name));
        }
        std::sort(faces.begin(), faces.end(),
                  [](const CString& a, const CString& b) { return std::string_view(a.GetString()) < b.GetString(); });
        faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
        return faces;
    }();
    return list;
}

CFontCombo::CFontCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
}

void CFontCombo::AttachFontList(const std::vector<CString>* list)
{
    m_pList = list ? list : &GetApplicationFontList();
}

void CFontCombo::FillList()
{
    clear();
    if (!m_pList)
        AttachFontList(nullptr);
    for (const CString& face : *m_pList)
        addItem(ToQString(face));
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
    if (currentIndex() < 0)
        return FALSE;
    out = FromQString(itemText(currentIndex()));
    return TRUE;
}
