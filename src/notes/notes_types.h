/* Types shared by the filter and any Notes core that serves it. The filter copies the
 * format and time records and never looks inside them (apart from the number-format
 * override); their meaning belongs to the core. */
#ifndef TABULOR_NOTES_TYPES_H
#define TABULOR_NOTES_TYPES_H

#include <stdint.h>

#if defined(_WIN32)
#define NOTESAPI __stdcall
#else
#define NOTESAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* 0 is success; anything else is a core status or one of the filter's message numbers. */
typedef uint16_t Status;
typedef uint32_t NoteId;

/* Bit 31 marks a view entry that is not a document (a category, a total). */
#define NOTEID_NOT_A_DOCUMENT 0x80000000u

/* Opaque address of a block inside the core's memory. */
typedef struct BlockId {
    uint32_t pool;
    uint32_t block;
} BlockId;

typedef struct NumberFormat {
    uint8_t bytes[4];
} NumberFormat;

typedef struct TimeFormat {
    uint8_t bytes[4];
} TimeFormat;

typedef struct TimeDate {
    uint32_t innards[2];
} TimeDate;

/* Result and item data types: a type word followed by the value. */
#define TYPE_TEXT 0x0500u
#define TYPE_TEXT_LIST 0x0501u
#define TYPE_NUMBER 0x0300u
#define TYPE_NUMBER_RANGE 0x0301u
#define TYPE_TIME 0x0400u
#define TYPE_TIME_RANGE 0x0401u

/* The host's message routine: shows a text; the second argument is always 0. */
typedef void(NOTESAPI* MessageRoutineFn)(const char* text, uint32_t reserved);

/* Code given to OSGetMessageRoutine to obtain the message routine. */
#define MESSAGE_ROUTINE_CODE 3u

#ifdef __cplusplus
}
#endif

#endif
