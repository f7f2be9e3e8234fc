/* The page file: opening, buffering markup and escaped document text, closing, and
 * remembering a failed write so that the run can report it. */
#include "output_stream.h"

#include <string.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "resource.h"

FILE* OutputStream = NULL;

/* Set by the first failed write or close of the current page. */
static int OutputFailed = 0;

static char PageBuffer[PAGE_BUFFER_SIZE];
static uint32_t PageBufferUsed = 0;

/* On Windows the page is opened in text mode, where a line feed reaches the file as a
 * carriage return and a line feed. The C runtime makes that translation in pieces of about
 * 2 KiB, one system call each, so the stream is switched to binary and the line ends are
 * made here, in the page buffer: the same bytes, one write per buffer. */
static int TranslateLineFeeds = 0;

int OpenOutputStream(const char* fileName) {
    OutputFailed = 0;
    PageBufferUsed = 0;
    OutputStream = fopen(fileName, "w+");
    TranslateLineFeeds = 0;
#if defined(_WIN32)
    if (OutputStream != NULL) {
        TranslateLineFeeds = _setmode(_fileno(OutputStream), _O_BINARY) != -1;
    }
#endif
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

/* Copies count bytes into the buffer, writing it to the file each time it fills. */
static void BufferBytes(const char* bytes, uint32_t count) {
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

void WriteHtmlBytes(const char* bytes, uint32_t count) {
    if (OutputStream == NULL || count == 0) {
        return;
    }
    if (TranslateLineFeeds) {
        const char* lineFeed;
        while ((lineFeed = static_cast<const char*>(memchr(bytes, '\n', count))) != NULL) {
            uint32_t run = static_cast<uint32_t>(lineFeed - bytes);
            BufferBytes(bytes, run);
            BufferBytes("\r\n", 2);
            if (OutputStream == NULL) {
                return;
            }
            bytes += run + 1;
            count -= run + 1;
        }
    }
    BufferBytes(bytes, count);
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
