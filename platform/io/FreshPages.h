#pragma once

// Large buffers about to be filled whole: their memory is new to the
// process, and touched page by page every 4 KiB page costs a fault of its
// own, which on a virtual machine is dearer than filling the page.

#include <cstddef>

// Maps the pages of [at, at + size) at once, in large pages where the system
// offers them for the asking. Only a hint: nothing changes where it cannot.
void PrepareFreshPages(void* at, size_t size);
