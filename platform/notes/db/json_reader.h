// Internal: a pull reader for JSON that knows the line and column of everything it reads,
// so that the description loader can place both syntax and meaning errors.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

    // Where the next value starts (whitespace skipped).
    TextPos Here();
    // The kind of the next value; throws when no value can start here.
    JsonKind Peek();

    // Containers: Begin*, then Next* until it returns false (it consumes the commas and
    // the closing bracket).
    void BeginObject();
    bool NextMember(std::string& key, TextPos& keyPos);  // duplicate keys are an error
    void BeginArray();
    bool NextElement();

    std::string ReadString();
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
        std::vector<std::string> keys;  // objects only
    };

    void SkipSpace();
    char At() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    bool AtEnd() const { return pos_ >= text_.size(); }
    void Advance();
    void Expect(char c, const char* what);
    void ExpectWord(std::string_view word);
    void Enter();
    std::string Describe() const;  // the character here, for messages

    std::string_view text_;
    std::size_t pos_ = 0;
    TextPos here_;
    TextPos lastNul_{0, 0};
    std::vector<Frame> frames_;  // frames_[0, depth_) are the open containers
    std::size_t depth_ = 0;
};

}  // namespace notescore::detail
