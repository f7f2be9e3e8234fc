// Bitmap resources: a packed bitmap, the .bmp file without its 14-byte file header: the
// info header (BITMAPCOREHEADER or BITMAPINFOHEADER and its successors), the colour table
// and the pixels. The headers must fit, and for an uncompressed bitmap the pixels too.
#include "byte_reader.h"
#include "resource_decoders.h"

namespace win32emu::detail {

// Reads the header fields in order through a ByteReader, derives from them how many bytes the
// header, the colour table and the pixels need, and compares that sum with the record's size.
// Either header form ends in the same depth and size checks, and whatever fails them leaves as a
// ResourceFormatError.
Win32EmuBitmap DecodeBitmap(const ResourceRecord& record) {
    ByteReader in(record.data, record.size, record.dataOffset, Describe("bitmap", record));
    uint32_t headerSize = in.U32("the bitmap's header size");
    uint64_t width = 0;
    uint64_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t compression = 0;
    uint64_t colours = 0;
    if (headerSize == 12) {
        width = in.U16("the bitmap's width");
        height = in.U16("the bitmap's height");
        in.U16("the bitmap's planes");
        bitsPerPixel = in.U16("the bitmap's bits per pixel");
        // The depth is not checked until later, so the guard keeps the shift in range. At 4 bits
        // there are 16 entries, 48 bytes.
        colours = bitsPerPixel <= 8 ? (1u << bitsPerPixel) : 0;
        colours *= 3;  // RGBTRIPLE
    } else if (headerSize >= 40 && headerSize <= record.size) {
        auto signedWidth = static_cast<int32_t>(in.U32("the bitmap's width"));
        auto signedHeight = static_cast<int32_t>(in.U32("the bitmap's height"));
        if (signedWidth <= 0 || signedHeight == 0) {
            in.Fail("the bitmap is " + std::to_string(signedWidth) + " x " + std::to_string(signedHeight) + " pixels");
        }
        width = static_cast<uint64_t>(signedWidth);
        // A negative height marks rows stored top-down. It is widened before negation because the
        // lowest 32-bit value has no positive counterpart.
        height = static_cast<uint64_t>(signedHeight < 0 ? -static_cast<int64_t>(signedHeight) : signedHeight);
        in.U16("the bitmap's planes");
        bitsPerPixel = in.U16("the bitmap's bits per pixel");
        compression = in.U32("the bitmap's compression");
        in.Take(12, "the bitmap's header");  // image size, resolution
        uint32_t used = in.U32("the bitmap's colour count");
        // A count of zero means the full table for the depth: at 8 bits, 256 entries or 1024
        // bytes.
        colours = used != 0 ? used : (bitsPerPixel <= 8 ? (1u << bitsPerPixel) : 0);
        colours *= 4;  // RGBQUAD
        if (compression == 3 && headerSize == 40) {
            colours += 12;  // the three colour masks follow the header
        }
    } else {
        in.FailAt(record.dataOffset, "the bitmap's header size " + std::to_string(headerSize) +
                                         " is neither 12 nor from 40 to the data's " + std::to_string(record.size) +
                                         " bytes");
    }
    switch (bitsPerPixel) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32: break;
        default: in.Fail("a bitmap of " + std::to_string(bitsPerPixel) + " bits per pixel");
    }
    // Uses the declared header size, not the reader's position, which in the longer form stops
    // after 36 bytes.
    uint64_t pixelsAt = headerSize + colours;
    uint64_t needed = pixelsAt;
    if (compression == 0 || compression == 3) {
        // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, so 32 bytes a row. Other
        // compressions have no size that follows from the dimensions.
        needed += (width * bitsPerPixel + 31) / 32 * 4 * height;
    }
    if (needed > record.size) {
        in.FailAt(record.dataOffset, "the bitmap needs " + std::to_string(needed) + " bytes for its " +
                                         std::to_string(width) + " x " + std::to_string(height) + " pixels, but has " +
                                         std::to_string(record.size));
    }
    // A bitmap named by a string gets number 0.
    return Win32EmuBitmap{record.name.numbered ? record.name.number : uint16_t{0}, record.size, record.data};
}

}  // namespace win32emu::detail
