#pragma once

// A growable array of fixed-size raw elements, kept in heap blocks. The CSV
// loader keeps its rows and field lists in it. Elements are plain bytes: the
// array never constructs or destroys them. Every call accepts a null array and
// then does nothing.

struct DynArray {
    unsigned char* data = nullptr;
    int elemSize = 0;
    int growStep = 0;
    int nextCapacity = 0; // what the next growth takes: twice the capacity
    int count = 0;
    int capacity = 0;
};

constexpr int DYNARRAY_MAX_ELEM_SIZE = 3072;

DynArray* DynArrayCreate(int elemSize, int initialCount, int growStep);
void DynArrayDestroy(DynArray* a);
int DynArrayReserve(DynArray* a, int newCount);
void* DynArrayGetPtr(DynArray* a, int i);
int DynArrayRead(const DynArray* a, int i, int n, void* out);
int DynArrayWrite(DynArray* a, int i, int n, const void* in);
int DynArrayInsert(DynArray* a, int i, int n, const void* in);
int DynArrayRemove(DynArray* a, int i, int n);
int DynArrayTake(DynArray* a, int i, int n, void* out);
int DynArrayShrink(DynArray* a);
int DynArrayClear(DynArray* a);
int DynArrayElemSize(const DynArray* a);
