// Internal: the core's text is UTF-8, and text operations work on characters (code points).
// A byte that does not begin a valid sequence (a stray continuation byte, a sequence cut
// short, an overlong form, a surrogate, anything past U+10FFFF) counts as one character of
// its own and passes through unchanged, so that no operation ever loses or splits a byte of
// a value the core was given as raw bytes. Nothing is normalised: a letter composed of a base
// and a combining mark stays two characters, as it was stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace notescore::utf8 {

// Marks a byte that begins no valid sequence; never a code point.
constexpr char32_t kInvalidByte = 0xFFFFFFFFu;

// The bytes of the character at text[at] (at < size): 1 to 4, and 1 for an invalid byte.
std::size_t CharSize(std::string_view text, std::size_t at);
// The character at text[at] and, in size, its bytes; kInvalidByte for an invalid byte.
char32_t Decode(std::string_view text, std::size_t at, std::size_t& size);
void Append(std::string& out, char32_t code);

// Inline: item lookups ask it of short names many times.
inline bool IsAscii(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if ((word & 0x8080808080808080ull) != 0) {
            return false;
        }
    }
    unsigned char any = 0;
    for (; i < text.size(); ++i) {
        any |= static_cast<unsigned char>(text[i]);
    }
    return any < 0x80;
}
std::size_t CountChars(std::string_view text);
// The byte offset after the first n characters (the text's size when it has fewer).
std::size_t OffsetAfter(std::string_view text, std::size_t n);
// The byte offset where the last n characters begin (0 when it has fewer).
std::size_t OffsetOfLast(std::string_view text, std::size_t n);
// The most bytes of text, at most max, that end between two characters.
std::size_t CutWithin(std::string_view text, std::size_t max);
// The bytes of text without the start of a character cut short at its end (text that was
// itself cut after some byte count).
std::size_t WithoutCutTail(std::string_view text);

// Checks UTF-8 that may arrive in pieces (a file read in chunks). Feed gives each piece with
// the offset of its first byte; false at the first byte that cannot belong to a valid
// sequence, and Fault() is then the offset of that sequence's first byte. AtBoundary tells
// whether the bytes so far end between characters (false in the middle of one).
class Validator {
public:
    bool Feed(const char* bytes, std::size_t size, std::size_t offset);
    bool AtBoundary() const { return needed_ == 0; }
    std::size_t Fault() const { return needed_ > 0 ? lead_ : fault_; }
    void Reset() { needed_ = 0; }

private:
    int needed_ = 0;      // continuation bytes still to come
    uint8_t low_ = 0x80;  // the range the next continuation byte must lie in
    uint8_t high_ = 0xBF;
    std::size_t lead_ = 0;  // offset of the sequence's first byte
    std::size_t fault_ = 0;
};

// Letter case by Unicode's simple mappings (one character to one, so a text keeps its
// number of characters), through utf8proc: "ß" becomes the capital "ẞ" (U+1E9E) and back,
// never "SS". In small letters a capital sigma that ends a word becomes the final form "ς". Proper case gives each
// word's first letter its title case and the rest small letters; a word is a run of letters,
// marks, digits and apostrophes.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
std::string ProperCase(std::string_view text);

// Names (items, variables) that differ only in case are one name: each character is compared
// by its simple lowercase mapping, ASCII ones fast.
std::string FoldName(std::string_view name);
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The characters a formula name may hold beyond ASCII's letters, digits, "_" and "$": letters
// anywhere, and combining marks and decimal digits after the first character. The bytes of
// the name character at text[at], or 0 when there is none there.
std::size_t NameCharAt(std::string_view text, std::size_t at, bool first);

}  // namespace notescore::utf8
