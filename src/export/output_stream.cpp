/* The page file: opening, buffering markup and escaped document text, closing, and
 * remembering a failed write so that the run can report it. */
#include "output_stream.h"

#include <string.h>

#include "resource.h"

FILE* OutputStream = NULL;

/* Set by the first failed write or close of the current page. */
static int OutputFailed = 0;

static char PageBuffer[PAGE_BUFFER_SIZE];
static uint32_t PageBufferUsed = 0;

int OpenOutputStream(const char* fileName) {
    OutputFailed = 0;
    PageBufferUsed = 0;
    OutputStream = fopen(fileName, "w+");
    return OutputStream != NULL;
}

/* One write of what the buffer holds; a write that does not take it all ends the page. */
static void FlushPageBuffer(void) {
    uint32_t used = PageBufferUsed;
    PageBufferUsed = 0;
    if (OutputStream == NULL || used == 0) {
        return;
    }
    if (fwrite(PageBuffer, 1, used, OutputStream) != used || ferror(OutputStream)) {
        OutputFailed = 1;
        fclose(OutputStream);
        OutputStream = NULL;
    }
}

void CloseOutputStream(void) {
    FlushPageBuffer();
    if (OutputStream == NULL) {
        return;
    }
    if (fclose(OutputStream) != 0) {
        OutputFailed = 1;
    }
    OutputStream = NULL;
}

void WriteHtmlBytes(const char* bytes, uint32_t count) {
    if (OutputStream == NULL || count == 0) {
        return;
    }
    while (count > PAGE_BUFFER_SIZE - PageBufferUsed) {
        uint32_t room = PAGE_BUFFER_SIZE - PageBufferUsed;
        memcpy(PageBuffer + PageBufferUsed, bytes, room);
        PageBufferUsed = PAGE_BUFFER_SIZE;
        bytes += room;
        count -= room;
        FlushPageBuffer();
        if (OutputStream == NULL) {
            return;
        }
    }
    memcpy(PageBuffer + PageBufferUsed, bytes, count);
    PageBufferUsed += count;
}

/* The five characters that need an entity all lie in '"' (0x22) to '>' (0x3E): one range
 * check and one bit of a mask tell them from every other byte. */
#define ENTITY_RANGE_FIRST 0x22u
#define ENTITY_RANGE_SPAN (0x3Eu - ENTITY_RANGE_FIRST)
#define ENTITY_MASK                                                                             \
    ((1u << ('"' - ENTITY_RANGE_FIRST)) | (1u << ('&' - ENTITY_RANGE_FIRST)) |                  \
     (1u << ('\'' - ENTITY_RANGE_FIRST)) | (1u << ('<' - ENTITY_RANGE_FIRST)) |                 \
     (1u << ('>' - ENTITY_RANGE_FIRST)))
/* offset: the byte minus ENTITY_RANGE_FIRST, as unsigned (bytes below the range wrap high). */
#define NEEDS_ENTITY(offset) ((offset) <= ENTITY_RANGE_SPAN && ((ENTITY_MASK >> (offset)) & 1u) != 0)

static void WriteEntity(char c) {
    switch (c) {
        case '&': WritePiece("&amp;"); break;
        case '<': WritePiece("&lt;"); break;
        case '>': WritePiece("&gt;"); break;
        case '"': WritePiece("&quot;"); break;
        default: WritePiece("&#39;"); break;
    }
}

void WriteHtmlText(const char* text, uint32_t length) {
    uint32_t start = 0;
    uint32_t i;
    if (OutputStream == NULL || text == NULL) {
        return;
    }
    /* Runs of plain bytes are copied whole; each special character becomes its entity. */
    for (i = 0; i < length; i++) {
        uint32_t offset = static_cast<uint32_t>(static_cast<unsigned char>(text[i])) - ENTITY_RANGE_FIRST;
        if (NEEDS_ENTITY(offset)) {
            WriteHtmlBytes(text + start, i - start);
            WriteEntity(text[i]);
            start = i + 1;
            if (OutputStream == NULL) {
                return;
            }
        }
    }
    WriteHtmlBytes(text + start, length - start);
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
