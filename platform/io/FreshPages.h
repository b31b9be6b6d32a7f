#pragma once

// Large buffers about to be filled whole: their memory is new to the
// process, and touched page by page every 4 KiB page costs a fault of its
// own, which on a virtual machine is dearer than filling the page.

#include <cstddef>

// Maps the pages of [at, at + size) at once, in large pages where the system
// offers them for the asking. Only a hint: nothing changes where it cannot.
void PrepareFreshPages(void* at, size_t size);

// Readies the heap of the calling thread for about bytes more of small
// blocks, as a document's object tree takes them: a fresh process's heap
// grows a page at a time as it fills, a fault for every page. The room is
// taken from the system in one step and mapped at once, and stays free for
// the blocks to come. A hint: nothing happens where the heap cannot grow so.
class HeapRoom {
public:
    explicit HeapRoom(size_t bytes);
    ~HeapRoom();
    HeapRoom(const HeapRoom&) = delete;
    HeapRoom& operator=(const HeapRoom&) = delete;

private:
    void* m_fence = nullptr;
};
