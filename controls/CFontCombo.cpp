#include "controls/CFontCombo.h"

#include <QFontDatabase>

#include <algorithm>

namespace {

std::vector<CString> FacesOfFontDatabase()
{
    std::vector<CString> faces;
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isScalable(family) || QFontDatabase::isPrivateFamily(family))
            continue;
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
    bool built = false;
};

FontListStore& Store()
{
    static FontListStore store;
    return store;
}

void Keep(std::vector<CString> faces)
{
    std::sort(faces.begin(), faces.end(),
              [](const CString& a, const CString& b) { return std::string_view(a.GetString()) < b.GetString(); });
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    FontListStore& store = Store();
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
    if (currentIndex() < 0)
        return FALSE;
    out = FromQString(itemText(currentIndex()));
    return TRUE;
}
