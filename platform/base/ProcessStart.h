#pragma once

// Starts the program over, once and before anything else runs, with the C
// library's allocator asked to back its heap with huge pages. A first paint
// touches tens of megabytes of fresh memory, and on machines where every page
// fault is dear (virtual ones above all) that costs a quarter of its time;
// huge pages take one fault where 512 small ones took theirs.
// Returns only when the program goes on as it is: already started over, built
// with a sanitizer (which brings its own allocator), or where exec failed.
void RestartWithHugePageMemory(char** argv);
