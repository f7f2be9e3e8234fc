/* The page file: opening, WriteHtml's buffering of markup and escaped document text,
 * closing, and remembering a failed write so that the run can report it. */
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
    /* The page's last bytes may still sit in the C runtime's own buffer. Its close writes
     * them, but not every runtime's close reports that write failing (the Windows one keeps
     * the error to itself), so they are flushed and checked here first. */
    if (fflush(OutputStream) != 0 || ferror(OutputStream)) {
        OutputFailed = 1;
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

/* A line feed of the page reaches the file as a carriage return and a line feed. */
static void BufferLineFeed(void) {
    BufferBytes("\r\n", 2);
}

void WriteHtmlBytes(const char* bytes, uint32_t count) {
    uint32_t start = 0;
    uint32_t i;
    if (OutputStream == NULL || count == 0) {
        return;
    }
    /* Most writes are a piece of markup that fits: one copy. */
    if (!TranslateLineFeeds && count <= PAGE_BUFFER_SIZE - PageBufferUsed) {
        memcpy(PageBuffer + PageBufferUsed, bytes, count);
        PageBufferUsed += count;
        return;
    }
    if (TranslateLineFeeds) {
        for (i = 0; i < count; i++) {
            if (bytes[i] == '\n') {
                BufferBytes(bytes + start, i - start);
                BufferLineFeed();
                start = i + 1;
                if (OutputStream == NULL) {
                    return;
                }
            }
        }
    }
    BufferBytes(bytes + start, count - start);
}

void WriteHtml(const char* text) {
    if (text != NULL) {
        WriteHtmlBytes(text, static_cast<uint32_t>(strlen(text)));
    }
}

/* What a byte of document text needs: nothing (most), its entity, or, when the line ends are
 * made here, a carriage return before it. A NUL ends a text given without a length. One
 * look per byte tells all, so the text is read once whatever it holds. */
enum ByteNeed { BYTE_PLAIN = 0, BYTE_ENTITY, BYTE_LINE_FEED, BYTE_NUL };

struct ByteNeedTable {
    unsigned char need[256];
};

static constexpr ByteNeedTable MakeByteNeeds(void) {
    ByteNeedTable table = {};
    table.need[static_cast<unsigned char>('&')] = BYTE_ENTITY;
    table.need[static_cast<unsigned char>('<')] = BYTE_ENTITY;
    table.need[static_cast<unsigned char>('>')] = BYTE_ENTITY;
    table.need[static_cast<unsigned char>('"')] = BYTE_ENTITY;
    table.need[static_cast<unsigned char>('\'')] = BYTE_ENTITY;
    table.need[static_cast<unsigned char>('\n')] = BYTE_LINE_FEED;
    table.need[0] = BYTE_NUL;
    return table;
}

static constexpr ByteNeedTable ByteNeeds = MakeByteNeeds();

/* Entities hold no line feed, so they go into the buffer as they stand. */
static void WriteEntity(char c) {
    switch (c) {
        case '&': BufferBytes("&amp;", 5); break;
        case '<': BufferBytes("&lt;", 4); break;
        case '>': BufferBytes("&gt;", 4); break;
        case '"': BufferBytes("&quot;", 6); break;
        default: BufferBytes("&#39;", 5); break;
    }
}

/* The text up to length bytes, or, when stopAtNul, up to its first NUL within them. Plain
 * bytes are copied into the buffer as they are read; each special character becomes its
 * entity. The buffer goes to the file when full, exactly as BufferBytes sends it. */
static void WriteText(const char* text, uint32_t length, int stopAtNul) {
    uint32_t used;
    uint32_t i;
    if (OutputStream == NULL || text == NULL) {
        return;
    }
    used = PageBufferUsed;
    for (i = 0; i < length; i++) {
        const char c = text[i];
        unsigned char need = ByteNeeds.need[static_cast<unsigned char>(c)];
        if (need == BYTE_NUL) {
            if (stopAtNul) {
                break;
            }
            need = BYTE_PLAIN;  // a text given with its length keeps its NULs
        } else if (need == BYTE_LINE_FEED && !TranslateLineFeeds) {
            need = BYTE_PLAIN;
        }
        if (need != BYTE_PLAIN) {
            PageBufferUsed = used;
            if (need == BYTE_ENTITY) {
                WriteEntity(c);
            } else {
                BufferLineFeed();
            }
            if (OutputStream == NULL) {
                return;
            }
            used = PageBufferUsed;
            continue;
        }
        if (used == PAGE_BUFFER_SIZE) {
            PageBufferUsed = used;
            FlushPageBuffer();
            if (OutputStream == NULL) {
                return;
            }
            used = PageBufferUsed;
        }
        PageBuffer[used++] = c;
    }
    PageBufferUsed = used;
}

void WriteHtmlText(const char* text, uint32_t length) {
    WriteText(text, length, 0);
}

void WriteHtmlTextZ(const char* text) {
    WriteText(text, UINT32_MAX, 1);
}

Status OutputWriteStatus(void) {
    return OutputFailed ? static_cast<Status>(MSG_WRITE_OUTPUT_FILE) : static_cast<Status>(0);
}
