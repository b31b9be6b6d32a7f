#include "drawing/model/kvoImageList.h"

#include "platform/image/CBaseImage.h"

_kvoImageListItem::_kvoImageListItem(int id, const char* name, const char* path) : m_strPath(path ? path : "")
{
    m_pImage = path ? CBaseImage::CreateFromPath(path) : nullptr;
    if (m_pImage) {
        m_nId = id;
        m_strName = name ? name : "";
    }
}

_kvoImageListItem::~_kvoImageListItem()
{
    delete m_pImage;
}

kvoImageList::~kvoImageList() = default;

_kvoImageListItem* kvoImageList::GetAt(int i) const
{
    if (i < 0 || i >= m_items.GetCount())
        return nullptr;
    return m_items.GetAt(i);
}

void kvoImageList::Add(_kvoImageListItem* item)
{
    if (item)
        m_items.Add(item);
}
