/* A module's resources as the headless layer reads them: the resource file (.res) the
 * resource compiler made from the module's script, embedded in the module at build time and
 * exported under one name, decoded into the templates, strings, pictures and version below
 * (win32emu/resource_file.h). Texts are UTF-8, the code page LoadStringA gives here. */
#ifndef TABULOR_WIN32EMU_RESOURCE_DIRECTORY_H
#define TABULOR_WIN32EMU_RESOURCE_DIRECTORY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The names a module exports its resource file under: the bytes, and their count (a
 * uint32_t). The layer finds them with dlsym on the module's instance handle. */
#define WIN32EMU_RESOURCE_FILE ModuleResourceFile
#define WIN32EMU_RESOURCE_FILE_SIZE ModuleResourceFileSize
#define WIN32EMU_SYMBOL_NAME(symbol) WIN32EMU_SYMBOL_NAME_(symbol)
#define WIN32EMU_SYMBOL_NAME_(symbol) #symbol

/* Texts decode to UTF-8 whatever code page the script was compiled from. */
#define WIN32EMU_TEXT_CODE_PAGE 65001u

typedef struct Win32EmuControlTemplate {
    const char* className; /* "Button", "Edit", "Static", ... for a class atom; else its name */
    uint16_t classAtom;    /* 0x0080 button ... 0x0085 combo box; 0 for a class by name */
    int32_t id;            /* -1 for controls without an id of their own */
    const char* text;      /* the control's text; null when it names a resource */
    uint16_t textResource; /* the resource (a picture) the text names, when text is null */
    uint32_t style;        /* as the template holds it, WS_CHILD and WS_VISIBLE included */
    uint32_t exStyle;
    uint32_t helpId;      /* extended templates only */
    int16_t x, y, cx, cy; /* dialog units */
    uint16_t creationDataSize;
    const unsigned char* creationData; /* null when there is none */
} Win32EmuControlTemplate;

typedef struct Win32EmuDialogTemplate {
    uint16_t id;
    uint8_t extended; /* DLGTEMPLATEEX */
    const char* caption;
    uint32_t style; /* as the template holds it: DS_SETFONT when it names a font */
    uint32_t exStyle;
    uint32_t helpId; /* extended templates only */
    int16_t x, y, cx, cy;
    const char* menu;        /* the menu by name; null when none or numbered */
    uint16_t menuId;         /* the menu by number; 0 when none or named */
    const char* windowClass; /* the dialog's own window class by name; null for the standard one */
    uint16_t windowClassAtom;
    uint16_t fontPoints; /* 0: no font given */
    const char* fontFace;
    uint16_t fontWeight;
    uint8_t fontItalic;
    uint8_t fontCharset;
    uint16_t controlCount;
    const Win32EmuControlTemplate* controls;
} Win32EmuDialogTemplate;

typedef struct Win32EmuString {
    uint16_t id;
    const char* text;
} Win32EmuString;

typedef struct Win32EmuBitmap {
    uint16_t id;
    uint32_t size;
    const unsigned char* bytes; /* the packed bitmap: its info header, colours and pixels, as a
                                   bitmap resource holds the .bmp file without its file header */
} Win32EmuBitmap;

typedef struct Win32EmuVersionString {
    const char* key;
    const char* value;
} Win32EmuVersionString;

typedef struct Win32EmuVersionInfo {
    uint16_t id;
    uint16_t fileVersion[4];
    uint16_t productVersion[4];
    uint32_t fileFlagsMask, fileFlags, fileOs, fileType, fileSubtype;
    const char* stringBlock; /* the language and code page block, e.g. "040904B0" */
    uint16_t stringCount;
    const Win32EmuVersionString* strings;
    uint16_t translationCount; /* pairs of (language, code page) */
    const uint16_t* translations;
} Win32EmuVersionInfo;

typedef struct Win32EmuResourceDirectory {
    uint16_t codePage; /* of the texts: WIN32EMU_TEXT_CODE_PAGE */
    uint16_t dialogCount;
    const Win32EmuDialogTemplate* dialogs;
    uint16_t stringCount;
    const Win32EmuString* strings; /* ordered by id */
    uint16_t bitmapCount;
    const Win32EmuBitmap* bitmaps;
    const Win32EmuVersionInfo* version; /* null when the module has none */
} Win32EmuResourceDirectory;

#ifdef __cplusplus
}
#endif

#endif
