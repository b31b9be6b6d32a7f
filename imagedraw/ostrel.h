/* libostrel.so: draws enhanced metafiles for a host program, on screen and on
 * printers, and keeps the metafiles it makes in a cache by file name.
 *
 * The eleven functions below are the library's whole interface; a host finds
 * them with dlsym by name. Strings are zero-terminated 8-bit strings in the
 * host's code page. Metafile handles are entries of the library's own handle
 * table: opaque values, valid from the call that made them to the release.
 *
 * A host that draws text keeps a QGuiApplication running while it draws.
 * Everything runs on the host's drawing thread; the library takes no locks
 * and writes no message anywhere.
 */
#ifndef OSTREL_H
#define OSTREL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(OSTREL_BUILDING)
#define OSTREL_API __attribute__((visibility("default")))
#else
#define OSTREL_API
#endif

typedef int32_t OSTREL_BOOL;
typedef struct OSTREL_METAFILE_* HENHMETAFILE;

/* Left, top, right, bottom in device units of the target. */
typedef struct OSTREL_RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} OSTREL_RECT;

/* What the library draws on. */
enum {
    OSTREL_TARGET_PAINTER = 1, /* painter: an active QPainter* of a C++ host */
    OSTREL_TARGET_PIXELS = 2   /* pixels: 32-bit 0xffRRGGBB, rows top down */
};

/* The host's device context. */
typedef struct OSTREL_DC {
    int32_t target;       /* OSTREL_TARGET_... */
    void* painter;        /* QPainter*, its coordinates taken as device units */
    uint32_t* pixels;
    int32_t width;        /* pixels of the buffer */
    int32_t height;
    int32_t stride;       /* bytes from one row to the next */
    OSTREL_BOOL printing; /* a printer or print preview rather than a screen */
    int32_t dpiX;         /* the target's dots per inch; 0 counts as 1 */
    int32_t dpiY;
    int32_t numColors;    /* 2 for a two-colour device, -1 for true colour */
} OSTREL_DC;

/* The ordinals of the exports; the numbers between them carry nothing. */
enum {
    OSTREL_ORDINAL_DrawImage = 1,
    OSTREL_ORDINAL_GetFolder = 2,
    OSTREL_ORDINAL_DrawImageEx = 3,
    OSTREL_ORDINAL_START_CacheByFileName = 11,
    OSTREL_ORDINAL_END_CacheByFileName = 12,
    OSTREL_ORDINAL_RESET_CacheByFileName = 13,
    OSTREL_ORDINAL_LockCacheByPath = 15,
    OSTREL_ORDINAL_SetEnhMetaFileBits = 20,
    OSTREL_ORDINAL_DeleteEnhMetaFile = 21,
    OSTREL_ORDINAL_DrawImage_CacheByFileName = 22,
    OSTREL_ORDINAL_DrawImage_CacheByFileNameEx = 23
};

/* Draws a metafile into rect: through the cache when it holds the handle,
 * directly otherwise. TRUE when it was drawn. */
OSTREL_API OSTREL_BOOL OSTREL_DrawImage(HENHMETAFILE emf, const OSTREL_DC* dc, const OSTREL_RECT* rect,
                                        OSTREL_BOOL directPrint);
OSTREL_API OSTREL_BOOL OSTREL_DrawImageEx(HENHMETAFILE emf, const OSTREL_DC* dc, const OSTREL_RECT* rect,
                                          OSTREL_BOOL smoothPrint, OSTREL_BOOL directPrint);
/* The text of the metafile's first comment once it was drawn on a screen;
 * TRUE when the cache holds the handle. */
OSTREL_API OSTREL_BOOL OSTREL_GetFolder(HENHMETAFILE emf, char* buffer, int length);

/* Sets the number of entries the cache keeps (0 turns it off), after
 * freeing every entry nobody holds. */
OSTREL_API OSTREL_BOOL OSTREL_START_CacheByFileName(int capacity);
/* Frees every entry. */
OSTREL_API void OSTREL_END_CacheByFileName(void);
/* Frees every entry nobody holds. */
OSTREL_API void OSTREL_RESET_CacheByFileName(void);
/* Files whose names begin with path may have changed: later requests for
 * them read the new bytes. */
OSTREL_API void OSTREL_LockCacheByPath(const char* path);

/* A handle for a metafile's bytes, shared with earlier callers of the same
 * file name; null when the bytes are not a sound metafile. */
OSTREL_API HENHMETAFILE OSTREL_SetEnhMetaFileBits(const char* fileName, uint32_t size, const uint8_t* bits);
/* Releases a handle; always TRUE. */
OSTREL_API OSTREL_BOOL OSTREL_DeleteEnhMetaFile(HENHMETAFILE emf);

/* The cached forms draw only handles the cache holds: TRUE when it held it,
 * *drawn TRUE when something reached the target. */
OSTREL_API OSTREL_BOOL OSTREL_DrawImage_CacheByFileName(HENHMETAFILE emf, const OSTREL_DC* dc,
                                                        const OSTREL_RECT* rect, OSTREL_BOOL directPrint,
                                                        int* drawn);
OSTREL_API OSTREL_BOOL OSTREL_DrawImage_CacheByFileNameEx(HENHMETAFILE emf, const OSTREL_DC* dc,
                                                          const OSTREL_RECT* rect, OSTREL_BOOL smoothPrint,
                                                          OSTREL_BOOL directPrint, int* drawn);

#ifdef __cplusplus
}
#endif

#endif
