// Internal: the value of a note's item, read from the description straight into the bytes
// the database keeps: a text, a number, a plain list, or a typed object such as
// {"time": "2004-06-01"}, {"numbers": [...], "ranges": [...]} or {"type": 1, "hex": "..."}.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "description_reader.h"
#include "item_bytes.h"
#include "notescore/value.h"

namespace notescore::detail {

class ItemValueReader {
public:
    explicit ItemValueReader(DescriptionReader& in) : in_(in) {}

    // The stored bytes of the next value; false when the value cannot be laid out.
    bool ReadBytes(ItemBytes& bytes);

private:
    struct RangeBound {
        JsonKind kind = JsonKind::Null;
        TextPos pos;
        double number = 0;
        std::string text;
    };
    using Ranges = std::vector<std::pair<RangeBound, RangeBound>>;

    bool Encode(const Value& value, ItemBytes& bytes);
    void ReadPlainList(Value& value);
    void ReadTypedValue(Value& value);
    Ranges ReadRanges();
    double BoundNumber(const RangeBound& bound);
    TimeDate BoundTime(const RangeBound& bound);
    std::vector<uint8_t> ReadHex(const std::string& text, const TextPos& pos);

    DescriptionReader& in_;
    Value value_;                   // the value being read, when not a text or number
    std::vector<uint8_t> encoded_;  // its bytes
};

}  // namespace notescore::detail
