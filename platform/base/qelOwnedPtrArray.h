#pragma once

// The program's owning pointer array. It sits with the base types because the
// drawing model and every subsystem above it keep their lists in it.
//
// Its one unusual rule: deleting all elements deletes every distinct pointer
// exactly once, even when the same object stands in several slots.

#include "platform/base/Types.h"

#include <cstdint>
#include <vector>

template <typename T>
class qelOwnedPtrArray {
public:
    explicit qelOwnedPtrArray(BOOL owns = TRUE) : m_owns(owns) {}
    qelOwnedPtrArray(const qelOwnedPtrArray&) = delete;
    qelOwnedPtrArray& operator=(const qelOwnedPtrArray&) = delete;
    ~qelOwnedPtrArray()
    {
        if (m_owns)
            DeleteAll();
    }

    int GetCount() const { return int(m_items.size()); }
    int GetSize() const { return GetCount(); }
    T* GetAt(int i) const { return m_items[size_t(i)]; }
    T* operator[](int i) const { return m_items[size_t(i)]; }
    void SetAt(int i, T* p)
    {
        m_items[size_t(i)] = p;
        ++m_version;
    }
    void Add(T* p)
    {
        m_items.push_back(p);
        ++m_version;
    }
    void InsertAt(int i, T* p)
    {
        m_items.insert(m_items.begin() + i, p);
        ++m_version;
    }
    void RemoveAt(int i)
    {
        m_items.erase(m_items.begin() + i);
        ++m_version;
    }
    // Counts every change of the slots: what a cache of the list's order
    // compares.
    uint64_t GetVersion() const { return m_version; }
    BOOL Owns() const { return m_owns; }

    int Find(const T* p) const
    {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] == p)
                return int(i);
        return -1;
    }

    void Remove(T* p, BOOL bDelete)
    {
        int i = Find(p);
        if (i < 0)
            return;
        if (bDelete)
            delete p;
        m_items.erase(m_items.begin() + i);
        ++m_version;
    }

    void RemoveAll(BOOL bDelete)
    {
        if (bDelete)
            DeleteAll();
        else
            Clear();
    }

    BOOL DeleteAll()
    {
        const size_t n = m_items.size();
        for (size_t i = 0; i < n; ++i) {
            T* p = m_items[i];
            if (!p)
                continue;
            for (size_t j = 0; j < n; ++j)
                if (j != i && m_items[j] == p)
                    m_items[j] = nullptr;
            m_items[i] = nullptr;
            delete p;
        }
        m_items.clear();
        ++m_version;
        return TRUE;
    }

    void Clear()
    {
        m_items.clear();
        ++m_version;
    }

    void SetSize(int n, BOOL bDelete)
    {
        if (n < 0)
            n = 0;
        if (GetCount() > n && bDelete) {
            for (int i = GetCount() - 1; i >= n; --i) {
                T* p = m_items[size_t(i)];
                if (!p)
                    continue;
                // Clear every other slot of the doomed range that holds it.
                for (int j = n; j < GetCount(); ++j)
                    if (m_items[size_t(j)] == p)
                        m_items[size_t(j)] = nullptr;
                delete p;
            }
        }
        m_items.resize(size_t(n), nullptr);
        ++m_version;
    }

    // Fills `dest` with a clone of each element (T::Clone gives a new object).
    void CloneTo(qelOwnedPtrArray& dest) const
    {
        dest.SetSize(GetCount(), TRUE);
        for (int i = 0; i < GetCount(); ++i)
            dest.SetAt(i, m_items[size_t(i)] ? m_items[size_t(i)]->Clone() : nullptr);
    }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    BOOL m_owns;
    std::vector<T*> m_items;
    uint64_t m_version = 0;
};
