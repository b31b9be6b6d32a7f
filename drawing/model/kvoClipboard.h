#pragma once

// The program's own clipboard data: a count of object records followed by
// the records, as the memory file holds them. Other programs see it under
// this one MIME type; a picture among the objects is offered beside it.

// The MIME type of the program's object records on the clipboard.
inline constexpr const char* KVO_CLIPBOARD_MIME = "application/x-kvo-clipboard";
// Metafiles on the clipboard.
inline constexpr const char* KVO_CLIPBOARD_EMF_MIME = "image/emf";
