// The version resource: a tree of blocks, each its length, its value's length, its type
// (0 binary, 1 text), a NUL-terminated UTF-16 key, then DWORD aligned its value and its
// children. The root "VS_VERSION_INFO" holds the fixed file information; "StringFileInfo"
// holds a table of texts per language and code page, "VarFileInfo" the translations.
#include <memory>

#include "byte_reader.h"
#include "resource_decoders.h"

namespace win32emu::detail {
namespace {

// Decodes a version record in two steps. ReadBlock first turns the bytes into a tree of Block,
// checking each length against the room its parent has, and DecodeVersion then picks the parts it
// wants out of that tree by key. The tree lives only for the call. What the result points to,
// texts and arrays alike, is handed to the DecodedStore first, so the result is usable only while
// that store keeps it.
constexpr uint32_t kFixedInfoSignature = 0xFEEF04BDu;
// The last field read below ends at byte 44, so this minimum covers every fixed offset.
constexpr std::size_t kFixedInfoSize = 52;
// The tree has four levels (root, StringFileInfo, a table, a string); deeper is not a version.
constexpr int kMaxDepth = 4;

// The value is borrowed, not copied, and valueSize is in bytes for both types. The two offsets are
// file positions, kept for error messages.
struct Block {
    std::u16string key;
    uint16_t type = 0;
    std::size_t offset = 0;
    const uint8_t* value = nullptr;
    std::size_t valueSize = 0;
    std::size_t valueOffset = 0;
    std::vector<Block> children;
};

// Leaves the parent reader just past this block, ready for a sibling. The root is depth 1.
Block ReadBlock(ByteReader& parent, int depth) {
    Block block;
    block.offset = parent.FileOffset();
    const uint8_t* start = parent.Here();
    uint16_t length = parent.U16("a version block's length");
    uint16_t valueLength = parent.U16("a version block's value length");
    block.type = parent.U16("a version block's type");
    // The length counts its own six header bytes, already read here: a length of 60 needs 54 more.
    // Testing for less than 6 first keeps the unsigned subtraction from wrapping.
    if (length < 6 || length - 6u > parent.Remaining()) {
        parent.FailAt(block.offset, "a version block's length " + std::to_string(length) + " does not fit the " +
                                        std::to_string(parent.Remaining() + 6) + " bytes it has");
    }
    if (block.type > 1) {
        parent.FailAt(block.offset + 4,
                      "a version block's type is " + std::to_string(block.type) + ", neither 0 (binary) nor 1 (text)");
    }
    // A reader confined to this block's body, so a child's length is checked against its parent's
    // end and not the record's.
    ByteReader in(start + 6, length - 6u, block.offset + 6, parent.Context());
    parent.Take(length - 6u, "a version block");
    block.key = in.Utf16z("a version block's key");
    in.SetContext(parent.Context() + ", block \"" + Utf8Of(block.key) + "\"");
    in.AlignTo4("the padding after the key", true);
    block.valueOffset = in.FileOffset();
    // Text lengths count UTF-16 units, binary ones bytes: 5 means 10 bytes of text but 5 of
    // binary.
    block.valueSize = block.type == 1 ? valueLength * 2u : valueLength;
    block.value = in.Take(block.valueSize, "the block's value");
    in.AlignTo4("the padding after the value", true);
    // This also bounds the recursion, whatever the data holds.
    if (depth >= kMaxDepth && !in.AtEnd()) {
        in.Fail("version blocks nest deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    while (!in.AtEnd()) {
        block.children.push_back(ReadBlock(in, depth + 1));
        // A child's length leaves out the padding that follows it, so that is skipped before the
        // next child or the end test.
        in.AlignTo4("the padding after a block", true);
    }
    return block;
}

// A text value without its terminating NUL (present or not).
std::string TextOf(const Block& block) {
    std::u16string text;
    // An odd last byte is ignored, and an empty value gives an empty text without touching the
    // pointer.
    for (std::size_t i = 0; i + 1 < block.valueSize; i += 2) {
        auto unit = static_cast<char16_t>(block.value[i] | (block.value[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return Utf8Of(text);
}

// Reads little-endian from any alignment: BD 04 EF FE gives 0xFEEF04BD. The caller makes sure four
// bytes are there.
uint32_t U32At(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

}  // namespace

Win32EmuVersionInfo DecodeVersion(const ResourceRecord& record, DecodedStore& store) {
    ByteReader in(record.data, record.size, record.dataOffset, Describe("version", record));
    Block root = ReadBlock(in, 1);
    if (root.key != u"VS_VERSION_INFO") {
        in.FailAt(root.offset, "the version's root block is \"" + Utf8Of(root.key) + "\", not \"VS_VERSION_INFO\"");
    }
    Win32EmuVersionInfo version{};
    // A record named by text gets id 0.
    version.id = record.name.numbered ? record.name.number : 0;
    // Without a value the fixed fields keep the zeros set above.
    if (root.valueSize != 0) {
        if (root.valueSize < kFixedInfoSize || U32At(root.value) != kFixedInfoSignature) {
            in.FailAt(root.valueOffset, "the fixed file information is not 52 bytes opening with 0xFEEF04BD");
        }
        const uint8_t* fixed = root.value;
        // File version, then product version, each as a high and a low DWORD. Words 0x00020001 and
        // 0x00000003 become 2, 1, 0, 3.
        uint32_t words[4] = {U32At(fixed + 8), U32At(fixed + 12), U32At(fixed + 16), U32At(fixed + 20)};
        for (int i = 0; i < 2; ++i) {
            version.fileVersion[2 * i] = static_cast<uint16_t>(words[i] >> 16);
            version.fileVersion[2 * i + 1] = static_cast<uint16_t>(words[i] & 0xFFFFu);
            version.productVersion[2 * i] = static_cast<uint16_t>(words[2 + i] >> 16);
            version.productVersion[2 * i + 1] = static_cast<uint16_t>(words[2 + i] & 0xFFFFu);
        }
        version.fileFlagsMask = U32At(fixed + 24);
        version.fileFlags = U32At(fixed + 28);
        version.fileOs = U32At(fixed + 32);
        version.fileType = U32At(fixed + 36);
        version.fileSubtype = U32At(fixed + 40);
    }
    std::vector<Win32EmuVersionString> strings;
    std::vector<uint16_t> translations;
    for (const Block& part : root.children) {
        if (part.key == u"StringFileInfo" && !part.children.empty()) {
            // Only the first table is used; texts in further languages are passed over.
            const Block& table = part.children.front();
            version.stringBlock = store.Keep(Utf8Of(table.key));
            for (const Block& value : table.children) {
                strings.push_back(Win32EmuVersionString{store.Keep(Utf8Of(value.key)), store.Keep(TextOf(value))});
            }
        } else if (part.key == u"VarFileInfo") {
            for (const Block& var : part.children) {
                if (var.key != u"Translation") {
                    continue;
                }
                // Eight bytes give four 16-bit values, which the count below halves to two
                // translations.
                if (var.valueSize % 4 != 0) {
                    in.FailAt(var.valueOffset, "the translations are " + std::to_string(var.valueSize) +
                                                   " bytes, not pairs of 16-bit language and code page");
                }
                for (std::size_t i = 0; i < var.valueSize; i += 2) {
                    translations.push_back(static_cast<uint16_t>(var.value[i] | (var.value[i + 1] << 8)));
                }
            }
        }
    }
    // Moved into the store before data() is taken, so that the pointers refer to the arrays that
    // outlive this call.
    store.versionStrings.push_back(std::move(strings));
    store.translations.push_back(std::move(translations));
    version.stringCount = static_cast<uint16_t>(store.versionStrings.back().size());
    version.strings = store.versionStrings.back().data();
    version.translationCount = static_cast<uint16_t>(store.translations.back().size() / 2);
    version.translations = store.translations.back().data();
    return version;
}

}  // namespace win32emu::detail
