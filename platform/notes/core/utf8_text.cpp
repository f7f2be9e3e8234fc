// UTF-8 text as characters: decoding that keeps invalid bytes, counting, cutting between
// characters, and letter case through utf8proc.
#include "utf8_text.h"

#include <cstring>

#include "utf8proc.h"

namespace notescore::utf8 {
namespace {

// For a lead byte: how many continuation bytes follow, and the range of the first of them
// (which rules out overlong forms, surrogates and code points past U+10FFFF).
struct Lead {
    int follow;  // -1: not a lead byte
    // This range holds for the first continuation byte only; later ones may be anything from 0x80
    // to 0xBF.
    uint8_t low;
    uint8_t high;
};

Lead LeadOf(uint8_t b) {
    if (b < 0x80) return {0, 0, 0};
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only spell ASCII in two bytes.
    if (b < 0xC2) return {-1, 0, 0};
    if (b < 0xE0) return {1, 0x80, 0xBF};
    // A second byte below 0xA0 would spell a code point under U+0800, which fits in two bytes.
    if (b == 0xE0) return {2, 0xA0, 0xBF};
    // ED A0 and up would be the surrogates, U+D800 to U+DFFF.
    if (b == 0xED) return {2, 0x80, 0x9F};
    if (b < 0xF0) return {2, 0x80, 0xBF};
    if (b == 0xF0) return {3, 0x90, 0xBF};
    if (b < 0xF4) return {3, 0x80, 0xBF};
    // F4 90 would already be U+110000.
    if (b == 0xF4) return {3, 0x80, 0x8F};
    return {-1, 0, 0};
}

// Relies on utf8proc numbering the letter categories in one run from LU to LO; the marks below are
// likewise a run from MN to ME.
bool IsLetterCategory(utf8proc_category_t c) {
    return c >= UTF8PROC_CATEGORY_LU && c <= UTF8PROC_CATEGORY_LO;
}

bool IsMarkCategory(utf8proc_category_t c) {
    return c >= UTF8PROC_CATEGORY_MN && c <= UTF8PROC_CATEGORY_ME;
}

// Decides for ProperCase whether the next character continues a word. Digits, apostrophes and
// combining marks count, so "don't" becomes "Don't" and "3rd" stays as it is.
bool IsWordChar(char32_t code) {
    if (code == kInvalidByte) {
        return false;
    }
    if (code < 0x80) {
        char c = static_cast<char>(code);
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\'';
    }
    utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(code));
    return IsLetterCategory(category) || IsMarkCategory(category) || category == UTF8PROC_CATEGORY_ND ||
           code == 0x2019;  // the typographic apostrophe, as in "O’Brien"
}

// Narrower than IsWordChar: the sigma rule asks for letters alone, so a digit or apostrophe beside
// a sigma does not count.
bool IsLetter(char32_t code) {
    if (code == kInvalidByte) {
        return false;
    }
    if (code < 0x80) {
        return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    }
    return IsLetterCategory(utf8proc_category(static_cast<utf8proc_int32_t>(code)));
}

enum class Case { Upper, Lower, Title };

// Maps one code point to one code point, so a mapping that needs several characters cannot be
// expressed here. The invalid-byte marker comes back unchanged, which AppendMapped relies on.
char32_t MapCase(char32_t code, Case to) {
    if (code == kInvalidByte) {
        return code;
    }
    if (code < 0x80) {
        if (to == Case::Lower) {
            return (code >= 'A' && code <= 'Z') ? code + ('a' - 'A') : code;
        }
        // Upper and Title are the same for ASCII.
        return (code >= 'a' && code <= 'z') ? code - ('a' - 'A') : code;
    }
    auto c = static_cast<utf8proc_int32_t>(code);
    switch (to) {
        case Case::Upper: return static_cast<char32_t>(utf8proc_toupper(c));
        case Case::Lower: return static_cast<char32_t>(utf8proc_tolower(c));
        case Case::Title: break;
    }
    return static_cast<char32_t>(utf8proc_totitle(c));
}

// Appends the character at text[at] (size bytes, decoded as code) mapped to the case; an
// invalid byte or a character the mapping keeps is copied as it stands.
void AppendMapped(std::string& out, std::string_view text, std::size_t at, std::size_t size, char32_t code,
                  char32_t mapped) {
    // Copying the source bytes is what preserves an invalid byte: its marker equals its mapping,
    // and Append would drop it.
    if (mapped == code) {
        out.append(text.data() + at, size);
    } else {
        Append(out, mapped);
    }
}

// The Greek capital sigma has two small forms: U+03C3 within a word and U+03C2 at its end. A
// mapping by code point cannot choose, so the callers look at the neighbours.
constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kFinalSigma = 0x03C2;

// Whether the capital sigma at text[at] ends a word: a letter before it, none after it.
bool EndsWord(std::string_view text, std::size_t at, std::size_t size, bool letterBefore) {
    if (!letterBefore) {
        return false;
    }
    std::size_t next = at + size;
    if (next >= text.size()) {
        return true;
    }
    // Only the one character after the sigma is looked at; an invalid byte there is no letter, so
    // the word ends.
    std::size_t nextSize = 0;
    return !IsLetter(Decode(text, next, nextSize));
}

std::string MapText(std::string_view text, Case to) {
    std::string out;
    // Only a first guess: a mapped character may take more or fewer bytes than its source.
    out.reserve(text.size());
    bool letterBefore = false;
    for (std::size_t at = 0; at < text.size();) {
        auto b = static_cast<unsigned char>(text[at]);
        if (b < 0x80) {  // ASCII, the common case, without a table
            out.push_back(static_cast<char>(MapCase(b, to)));
            letterBefore = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
            ++at;
            continue;
        }
        std::size_t size = 0;
        char32_t code = Decode(text, at, size);
        char32_t mapped = MapCase(code, to);
        // In "ΣΑΣ" the first sigma has no letter before it and becomes "σ"; the last has one and
        // the text ends after it, so the result is "σας".
        if (to == Case::Lower && code == kCapitalSigma && EndsWord(text, at, size, letterBefore)) {
            mapped = kFinalSigma;
        }
        AppendMapped(out, text, at, size, code, mapped);
        // Taken from the source character, not from the mapped one; an invalid byte clears it.
        letterBefore = IsLetter(code);
        at += size;
    }
    return out;
}

}  // namespace

// The caller ensures at < text.size(). Any failure leaves size at 1, so a loop that adds size
// moves on by one byte and tries again there.
char32_t Decode(std::string_view text, std::size_t at, std::size_t& size) {
    auto b = static_cast<uint8_t>(text[at]);
    size = 1;
    if (b < 0x80) {
        return b;
    }
    Lead lead = LeadOf(b);
    // at + follow is the index of the character's last byte; when the text ends before it, the
    // lead byte alone counts as invalid.
    if (lead.follow < 0 || at + static_cast<std::size_t>(lead.follow) >= text.size()) {
        return kInvalidByte;
    }
    auto first = static_cast<uint8_t>(text[at + 1]);
    if (first < lead.low || first > lead.high) {
        return kInvalidByte;
    }
    // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for one, two or three following bytes.
    // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    char32_t code = b & (0x3F >> lead.follow);
    for (int i = 1; i <= lead.follow; ++i) {
        auto c = static_cast<uint8_t>(text[at + static_cast<std::size_t>(i)]);
        if ((c & 0xC0) != 0x80) {
            return kInvalidByte;
        }
        code = (code << 6) | (c & 0x3F);
    }
    // Set only now that every byte has been checked.
    size = 1 + static_cast<std::size_t>(lead.follow);
    return code;
}

// Never 0, so the loops that step by it come to an end.
std::size_t CharSize(std::string_view text, std::size_t at) {
    if (static_cast<uint8_t>(text[at]) < 0x80) {
        return 1;
    }
    std::size_t size = 1;
    Decode(text, at, size);
    return size;
}

// The marker does not say which byte was invalid, so nothing can be written for it; a caller that
// wants to keep the byte copies it from its source.
void Append(std::string& out, char32_t code) {
    if (code == kInvalidByte) {
        return;
    }
    utf8proc_uint8_t bytes[4];
    utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(code), bytes);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

// An invalid byte counts as one character: 61 FF E2 82 AC is three characters in five bytes.
std::size_t CountChars(std::string_view text) {
    if (IsAscii(text)) {
        return text.size();
    }
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += CharSize(text, at)) {
        ++count;
    }
    return count;
}

// Yields text.size() when the text has fewer than n characters.
std::size_t OffsetAfter(std::string_view text, std::size_t n) {
    std::size_t at = 0;
    for (; at < text.size() && n > 0; --n) {
        at += CharSize(text, at);
    }
    return at;
}

// Yields 0 when the text has n characters or fewer. Otherwise non-ASCII text is walked twice:
// "a€b" with n = 2 counts three characters, skips one and returns 1.
std::size_t OffsetOfLast(std::string_view text, std::size_t n) {
    if (IsAscii(text)) {
        return n >= text.size() ? 0 : text.size() - n;
    }
    std::size_t count = CountChars(text);
    return n >= count ? 0 : OffsetAfter(text, count - n);
}

// The largest character boundary not past max. For "a€b" and max = 3 the walk takes "a", sees that
// "€" would end at 4, and returns 1.
std::size_t CutWithin(std::string_view text, std::size_t max) {
    if (text.size() <= max) {
        return text.size();
    }
    // A character that ends past max starts at most three bytes before it: look back only
    // that far for the last character start, then walk forward over whole characters.
    std::size_t at = max >= 3 ? max - 3 : 0;
    while (at > 0 && (static_cast<uint8_t>(text[at]) & 0xC0) == 0x80) {
        --at;
    }
    // at never exceeds max, which is less than text.size() here, so CharSize always has a byte to
    // read and the loop returns before the end of the text.
    for (;;) {
        std::size_t size = CharSize(text, at);
        if (at + size > max) {
            return at;
        }
        at += size;
    }
}

// The length of the text without a character that was cut short at its end: "a" followed by E2 82
// gives 1. Complete text and text ending in invalid bytes keep their full length.
std::size_t WithoutCutTail(std::string_view text) {
    std::size_t at = text.size();
    // No character has more than three continuation bytes, so looking further back could not find
    // a lead for the last one.
    for (int back = 0; back < 3 && at > 0 && (static_cast<uint8_t>(text[at - 1]) & 0xC0) == 0x80; ++back) {
        --at;
    }
    // The text is empty or consists only of continuation bytes; there is no lead to cut at.
    if (at == 0) {
        return text.size();
    }
    --at;  // the byte that may lead the last character
    Validator check;
    // Feed fails on bytes that could not begin a character; when it succeeds off a boundary, they
    // are a valid start that lacks its rest.
    bool prefix = check.Feed(text.data() + at, text.size() - at, at) && !check.AtBoundary();
    return prefix ? at : text.size();
}

// The state stays in the members between calls, so a character may be split over two chunks;
// offset is the position of bytes[0] in the whole input, which makes fault_ a position there too.
// True does not mean that the last character is complete: that is what AtBoundary is asked for.
bool Validator::Feed(const char* bytes, std::size_t size, std::size_t offset) {
    std::size_t i = 0;
    while (i < size) {
        auto b = static_cast<uint8_t>(bytes[i]);
        if (needed_ > 0) {
            if (b < low_ || b > high_) {
                // The fault is reported at the character's lead, which may lie in an earlier
                // chunk, not at the byte that broke it.
                fault_ = lead_;
                return false;
            }
            // The narrowed range was for the first continuation byte; the rest take the full one.
            low_ = 0x80;
            high_ = 0xBF;
            --needed_;
            ++i;
            continue;
        }
        if (b < 0x80) {
            // Runs of ASCII, eight bytes at a time.
            while (i + 8 <= size) {
                uint64_t word;
                // memcpy because bytes + i need not be aligned for a uint64_t.
                std::memcpy(&word, bytes + i, 8);
                // Tests the top bit of all eight bytes at once; a word with any non-ASCII byte is
                // left to the loop below, which stops exactly at that byte.
                if ((word & 0x8080808080808080ull) != 0) {
                    break;
                }
                i += 8;
            }
            while (i < size && static_cast<uint8_t>(bytes[i]) < 0x80) {
                ++i;
            }
            continue;
        }
        Lead lead = LeadOf(b);
        if (lead.follow < 0) {
            fault_ = offset + i;
            return false;
        }
        needed_ = lead.follow;
        low_ = lead.low;
        high_ = lead.high;
        lead_ = offset + i;
        ++i;
    }
    return true;
}

std::string UpperCase(std::string_view text) {
    return MapText(text, Case::Upper);
}

std::string LowerCase(std::string_view text) {
    return MapText(text, Case::Lower);
}

// The first character of a word takes title case and the rest lower case: "o'brien MCKAY" becomes
// "O'brien Mckay", as the apostrophe does not end the word.
std::string ProperCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inWord = false;
    bool letterBefore = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t size = 0;
        char32_t code = Decode(text, at, size);
        char32_t mapped = MapCase(code, inWord ? Case::Lower : Case::Title);
        // A sigma that starts a word keeps its title form, hence the test of inWord.
        if (inWord && code == kCapitalSigma && EndsWord(text, at, size, letterBefore)) {
            mapped = kFinalSigma;
        }
        AppendMapped(out, text, at, size, code, mapped);
        inWord = IsWordChar(code);
        letterBefore = IsLetter(code);
        at += size;
    }
    return out;
}

// Lower case without the final-sigma rule, so that each character folds the same whatever stands
// beside it, as SameNameIgnoringCase compares them. Invalid bytes are kept.
std::string FoldName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        auto b = static_cast<unsigned char>(name[at]);
        if (b < 0x80) {
            out.push_back(static_cast<char>((b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b));
            ++at;
            continue;
        }
        std::size_t size = 0;
        char32_t code = Decode(name, at, size);
        AppendMapped(out, name, at, size, code, MapCase(code, Case::Lower));
        at += size;
    }
    return out;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[j]);
        if (x < 0x80 && y < 0x80) {
            if (MapCase(x, Case::Lower) != MapCase(y, Case::Lower)) {
                return false;
            }
            ++i;
            ++j;
            continue;
        }
        std::size_t xs = 0;
        std::size_t ys = 0;
        char32_t cx = Decode(a, i, xs);
        char32_t cy = Decode(b, j, ys);
        // Decode gives the same marker for all invalid bytes, so the raw bytes have to be compared
        // as well.
        if (cx == kInvalidByte || cy == kInvalidByte) {
            if (cx != cy || x != y) {  // invalid bytes match only themselves
                return false;
            }
        } else if (MapCase(cx, Case::Lower) != MapCase(cy, Case::Lower)) {
            return false;
        }
        // The two sides advance separately, since characters that match may differ in length: the
        // Kelvin sign takes three bytes and matches the one-byte "k".
        i += xs;
        j += ys;
    }
    // Both must be used up, or "ab" would match "abc".
    return i == a.size() && j == b.size();
}

// Returns the size in bytes of the name character at this place, or 0 when there is none: at the
// end of the text, at an invalid byte, or at a character names do not take. Digits and combining
// marks count only after the first character.
std::size_t NameCharAt(std::string_view text, std::size_t at, bool first) {
    if (at >= text.size()) {
        return 0;
    }
    char c = text[at];
    if (static_cast<unsigned char>(c) < 0x80) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
        return (letter || (!first && c >= '0' && c <= '9')) ? 1 : 0;
    }
    std::size_t size = 0;
    char32_t code = Decode(text, at, size);
    if (code == kInvalidByte) {
        return 0;
    }
    utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(code));
    if (IsLetterCategory(category)) {
        return size;
    }
    return (!first && (IsMarkCategory(category) || category == UTF8PROC_CATEGORY_ND)) ? size : 0;
}

}  // namespace notescore::utf8
