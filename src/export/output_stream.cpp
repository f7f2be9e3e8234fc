/* The page file: opening, writing markup and escaped document text, closing, and remembering
 * a failed write so that the run can report it. */
#include "output_stream.h"

#include <string.h>

#include "resource.h"

FILE* OutputStream = NULL;

/* Set by the first failed write or close of the current page. */
static int OutputFailed = 0;

/* Escaped text is built here chunk by chunk; the margin holds the longest entity. */
#define ESCAPE_CHUNK_SIZE 4096
#define LONGEST_ENTITY 6
static char EscapeChunk[ESCAPE_CHUNK_SIZE];

int OpenOutputStream(const char* fileName) {
    OutputFailed = 0;
    OutputStream = fopen(fileName, "w+");
    return OutputStream != NULL;
}

void CloseOutputStream(void) {
    if (OutputStream == NULL) {
        return;
    }
    if (fclose(OutputStream) != 0) {
        OutputFailed = 1;
    }
    OutputStream = NULL;
}

/* One write call of count bytes; a write that sets the error indicator ends the page. */
static void WriteBytes(const char* bytes, size_t count) {
    if (OutputStream == NULL || count == 0) {
        return;
    }
    fwrite(bytes, 1, count, OutputStream);
    if (ferror(OutputStream)) {
        OutputFailed = 1;
        fclose(OutputStream);
        OutputStream = NULL;
    }
}

void WriteHtml(const char* text) {
    if (text == NULL) {
        return;
    }
    WriteBytes(text, strlen(text));
}

/* The entity for a character that must not reach the page as it stands, or null. */
static const char* EntityFor(char c) {
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        case '\'': return "&#39;";
        default: return NULL;
    }
}

void WriteHtmlText(const char* text, uint32_t length) {
    size_t used = 0;
    uint32_t i;
    if (OutputStream == NULL || text == NULL) {
        return;
    }
    for (i = 0; i < length; i++) {
        const char* entity = EntityFor(text[i]);
        if (used + LONGEST_ENTITY > ESCAPE_CHUNK_SIZE) {
            WriteBytes(EscapeChunk, used);
            used = 0;
            if (OutputStream == NULL) {
                return;
            }
        }
        if (entity == NULL) {
            EscapeChunk[used++] = text[i];
        } else {
            size_t entityLength = strlen(entity);
            memcpy(EscapeChunk + used, entity, entityLength);
            used += entityLength;
        }
    }
    WriteBytes(EscapeChunk, used);
}

void WriteHtmlTextZ(const char* text) {
    if (text == NULL) {
        return;
    }
    WriteHtmlText(text, static_cast<uint32_t>(strlen(text)));
}

Status OutputWriteStatus(void) {
    return OutputFailed ? static_cast<Status>(MSG_WRITE_OUTPUT_FILE) : static_cast<Status>(0);
}
