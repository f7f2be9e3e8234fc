// Internal: a pull reader for JSON that knows the line and column of everything it reads,
// so that the description loader can place both syntax and meaning errors.
//
// It reads either a text held in memory or a file in pieces, so a large file never sits in
// memory whole beside what is built from it. Lines can only break between tokens (a string
// holds no raw line break), so the reader counts them where it skips white space and takes
// a column as the distance from the line's start: nothing is counted per byte.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "seeded_hash.h"
#include "utf8_text.h"

namespace notescore::detail {

struct TextPos {
    int line = 1;    // 1-based
    int column = 1;  // 1-based, in bytes
};

// Thrown by the reader for malformed JSON and by its users for malformed content.
struct JsonFailure {
    TextPos pos;
    std::string message;
};

enum class JsonKind { Null, Bool, Number, String, Array, Object };

const char* JsonKindName(JsonKind kind);

class JsonReader {
public:
    explicit JsonReader(std::string_view text);
    // Reads the file from its current position to its end, `chunk` bytes at a time. A failed
    // read throws JsonFailure at line 0 ("cannot read the file").
    static constexpr std::size_t kFileChunk = 1u << 20;
    explicit JsonReader(std::FILE* file, std::size_t chunk = kFileChunk);

    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

    // Where the reader is, with nothing read further.
    TextPos Reached() const { return HerePos(); }
    // Where the next value starts (whitespace skipped).
    TextPos Here() {
        SkipSpace();
        return HerePos();
    }
    // The kind of the next value; throws when no value can start here.
    JsonKind Peek();

    // Containers: Begin*, then Next* until it returns false (it consumes the commas and
    // the closing bracket). Duplicate keys are an error, unless the caller checks the keys
    // itself (checkKeys false: the description's items, whose names repeat ignoring case).
    void BeginObject(bool checkKeys = true);
    bool NextMember(std::string& key, TextPos& keyPos);
    void BeginArray();
    bool NextElement();

    std::string ReadString();
    // The same into a string the caller keeps, so that its room is reused.
    void ReadStringInto(std::string& out);
    // The same as a view, good until the next call of the reader: into the text itself when
    // the string holds no escape and lies in the piece in memory (most do), else into a
    // string of the reader's.
    std::string_view ReadStringView();
    // Where the last string read (a value or a member name) holds its first \u0000, or
    // nullptr when it holds none.
    const TextPos* LastStringNul() const { return lastNul_.line > 0 ? &lastNul_ : nullptr; }
    double ReadNumber();
    bool ReadBool();
    void ReadNull();

    // Everything after the top-level value must be whitespace.
    void ExpectEnd();

    [[noreturn]] void Fail(const TextPos& pos, std::string message) const;

private:
    struct Frame {
        bool first = true;
        bool checkKeys = true;
        std::size_t keyCount = 0;
        std::vector<std::string> keys;                         // objects: the first keys, slots reused
        std::unordered_set<std::string, SeededTextHash> many;  // objects with many keys: all of them
    };

    // The byte at pos_ + ahead, reading more of the file when needed; '\0' past the end.
    char PeekAt(std::size_t ahead) {
        return static_cast<std::size_t>(end_ - pos_) > ahead ? pos_[ahead] : PeekSlow(ahead);
    }
    char PeekSlow(std::size_t ahead);
    char At() { return pos_ < end_ ? *pos_ : PeekAt(0); }
    bool AtEnd() { return pos_ >= end_ && !Fill(1); }
    // Makes at least `ahead` bytes from pos_ available when the text has them.
    bool Fill(std::size_t ahead);
    TextPos PosAt(const char* p) const {
        std::size_t offset = base_ + static_cast<std::size_t>(p - data_);
        return TextPos{line_, static_cast<int>(offset - lineStart_ + 1)};
    }
    TextPos HerePos() const { return PosAt(pos_); }
    std::size_t Offset(const char* p) const { return base_ + static_cast<std::size_t>(p - data_); }
    [[noreturn]] void FailNotUtf8(const utf8::Validator& check) const;

    // Most tokens follow no space or one: that case is decided here, the rest out of line.
    void SkipSpace() {
        if (pos_<end_&& static_cast<unsigned char>(*pos_)> ' ') {
            return;
        }
        if (end_ - pos_ >= 2 && *pos_ == ' ' && static_cast<unsigned char>(pos_[1]) > ' ') {
            ++pos_;  // the one space after a comma or colon
            return;
        }
        SkipSpaceSlow();
    }
    void SkipSpaceSlow();
    void Expect(char c, const char* what);
    void ExpectWord(std::string_view word);
    void Enter();
    void CheckDuplicate(Frame& frame, const std::string& key, const TextPos& keyPos);
    std::string Describe(std::size_t ahead = 0);  // the character at pos_ + ahead, for messages

    // The text: [pos_, end_) is what is left of the piece in memory; base_ is the offset of
    // data_ in the whole text.
    const char* data_ = nullptr;
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    std::size_t base_ = 0;
    std::FILE* file_ = nullptr;
    bool fileDone_ = true;
    std::vector<char> buffer_;

    int line_ = 1;
    std::size_t lineStart_ = 0;  // offset of the current line's first byte
    TextPos lastNul_{0, 0};
    std::string number_;         // a number's characters, for the conversion
    std::string viewed_;         // a string ReadStringView could not show in place
    std::vector<Frame> frames_;  // frames_[0, depth_) are the open containers
    std::size_t depth_ = 0;
};

}  // namespace notescore::detail
