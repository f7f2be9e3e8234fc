// When a formula's result is an item's stored bytes as they stand.
#include "stored_result.h"

#include "notescore/value.h"

namespace notescore::formula {

const detail::StoredItem* StoredResult(const Program& program, const detail::StoredNote* note) {
    if (note == nullptr || program.statements.size() != 1) {
        return nullptr;
    }
    const Node& node = program.nodes[program.statements.front()];
    if (node.op != Op::Item) {
        return nullptr;
    }
    const detail::StoredItem* item = note->FindItem(node.text);
    if (item == nullptr || item->bytes.size() < 2) {
        return nullptr;
    }
    const uint16_t type = ReadU16(item->bytes.data());
    return type == TYPE_NUMBER || type == TYPE_NUMBER_RANGE ? nullptr : item;
}

}  // namespace notescore::formula
