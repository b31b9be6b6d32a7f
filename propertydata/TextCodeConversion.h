#pragma once

// Conversions between code page 932 (Shift-JIS), UTF-16 and UTF-8 for code
// that wants C blocks. Each result is a new NUL-terminated block from malloc
// (the caller frees it with free); its length, without the NUL, goes to the
// second argument. Null text or no memory gives null and length 0.

char* UnicodeToSjis(const char16_t* text, int* outBytes);
char16_t* SjisToUnicode(const char* text, int* outUnits);
char* UnicodeToUtf8(const char16_t* text, int* outBytes);
// nativeOrder 0 reads each UTF-16 unit byte-swapped.
char16_t* Utf8ToUnicode(const char* text, int* outUnits, int nativeOrder);
char* SjisToUtf8(const char* text, int* outBytes);
char* Utf8ToSjis(const char* text, int* outBytes);
