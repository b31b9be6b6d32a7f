/*
 * Fills a non-owning list from one object or an array; a null array gives an empty record.
 */
#include "drawing/model/kvoMemento.h"

kvoMemento::kvoMemento(kvoGraphicObject* object, int step) : m_nStep(step)
{
    m_objects.Add(object);
}

kvoMemento::kvoMemento(kvoGraphicObject** objects, int count, int step) : m_nStep(step)
{
    for (int i = 0; objects && i < count; ++i)
        m_objects.Add(objects[i]);
}

kvoMemento::~kvoMemento()
{
    m_objects.Clear();
}
