// The item operations: 2062 ItemLookup, 2196 ItemValueToText, 2111 TextListEntry, on the
// items of open notes and on text lists in the core's blocks.
#include <algorithm>
#include <cstring>
#include <string>

#include "activity_record.h"
#include "call_gate.h"
#include "db/db_state.h"
#include "db/item_block.h"
#include "db/item_text.h"
#include "memory_guard.h"
#include "memory_internal.h"
#include "notes_api.h"
#include "notescore/status.h"
#include "notescore/value.h"
#include "registry.h"

using namespace notescore;

namespace {

// Where the last text-list entry read was, so that reading a list entry after entry costs
// a constant per entry. Kept only for a list inside a block of the core locked lately:
// the block's handle, which is never reused, tells the list has not been replaced.
struct ListCursor {
    detail::BlockRef block;
    const uint8_t* list = nullptr;
    uint16_t count = 0;
    uint16_t entry = 0;
    std::size_t offset = 0;  // of entry's bytes, from list
};

ListCursor& Cursor() {
    static ListCursor cursor;
    return cursor;
}

const bool g_resetHooked = (detail::OnReset([] { Cursor() = ListCursor{}; }), true);

}  // namespace

extern "C" {

// 2062 ItemLookup: whether the open note holds the item (name matched ignoring case), and
// with any output given, the item, its type, its value block and the value's length.
Status NOTESAPI ItemLookup(uint32_t note, const char* name, uint16_t nameLength, BlockId* item, uint16_t* type,
                           BlockId* value, uint32_t* valueLength) {
    return detail::FailingWithoutMemory([&]() -> Status {
        const bool asksValue = item != nullptr || type != nullptr || value != nullptr || valueLength != nullptr;
        detail::ObjectRecord* open = detail::FindObject(note, ObjectKind::Note);
        if (open != nullptr) {
            detail::RecordItemAsked(open->labelId, name, name == nullptr ? 0 : nameLength);
        }
        if (auto injected = detail::EnterCall(ORDINAL_ItemLookup, note, asksValue)) {
            return *injected;
        }
        const detail::StoredNote* stored = open == nullptr ? nullptr : detail::NoteOfRecord(*open);
        if (stored == nullptr) {
            if (open == nullptr) {
                detail::NoteViolation("item lookup in handle " + std::to_string(note) + ", which is not an open note");
            }
            return ERR_NOTE_INVALID;
        }
        if (name == nullptr && nameLength != 0) {
            return ERR_BAD_ARGUMENT;
        }
        std::string_view wanted(name == nullptr ? "" : name, nameLength);
        // The item found last is tried first, then the one after it: a caller that asks for
        // one item twice (is it there, then its value), or for items in the order the note
        // holds them, finds it at once; any other order falls back to the note's own index.
        const detail::StoredItem* found = nullptr;
        const auto& items = stored->items;
        for (uint32_t i = open->itemHint; i < items.size() && i <= open->itemHint + 1; ++i) {
            if (detail::SameItemName(items[i].name, wanted)) {
                found = &items[i];
                break;
            }
        }
        if (found == nullptr) {
            found = stored->FindItem(wanted);
        }
        if (found == nullptr) {
            return ERR_ITEM_NOT_FOUND;
        }
        auto index = static_cast<uint32_t>(found - stored->items.data());
        open->itemHint = index;
        if (item != nullptr) {
            *item = detail::ItemBlockId(note, index);
        }
        if (type != nullptr) {
            *type = ReadU16(found->bytes.data());
        }
        if (value != nullptr) {
            *value = detail::ValueBlockId(note, index);
        }
        if (valueLength != nullptr) {
            *valueLength = static_cast<uint32_t>(found->bytes.size());
        }
        return 0;
    });
}

// 2196 ItemValueToText: the value's text in buffer, at most max bytes and a NUL; its length.
uint16_t NOTESAPI ItemValueToText(uint16_t type, BlockId value, uint32_t valueLength, char* buffer, uint16_t max,
                                  char separator) {
    // A conversion that runs out of memory fails as any other: length 0, an empty text.
    int converted = detail::OrWhenMemoryRunsOut<int>(-1, [&]() -> int {
        if (!detail::BeginTextOut(ORDINAL_ItemValueToText, value.pool, buffer)) {
            return 0;
        }
        const detail::StoredItem* item = detail::ResolveValueBlock(value);
        if (item == nullptr) {
            detail::NoteViolation("item value conversion of block " + std::to_string(value.pool) + "/" +
                                  std::to_string(value.block) + ", which is not a value of an open note");
            return 0;
        }
        // The caller's type and length describe the value; the stored bytes bound them.
        std::size_t length = std::min<std::size_t>(valueLength, item->bytes.size());
        if (length < 2) {
            return 0;
        }
        const uint8_t* p = item->bytes.data() + 2;
        uint16_t written = 0;
        if (!detail::ItemValueText(type, p, length - 2, separator, buffer, max, written)) {
            return 0;
        }
        return written;
    });
    if (converted < 0) {
        if (buffer != nullptr && max > 0) {
            buffer[0] = '\0';
        }
        return 0;
    }
    return static_cast<uint16_t>(converted);
}

// 2111 TextListEntry: the text and length of one entry of a text list.
Status NOTESAPI TextListEntry(const void* list, int32_t prefixed, uint16_t entry, char** text, uint16_t* length) {
    return detail::FailingWithoutMemory([&]() -> Status {
        if (auto injected = detail::EnterCall(ORDINAL_TextListEntry, 0)) {
            return *injected;
        }
        if (list == nullptr) {
            return ERR_BAD_ARGUMENT;
        }
        const auto* p = static_cast<const uint8_t*>(list);
        ListCursor& cursor = Cursor();
        // A list in one of the core's blocks is read only within that block: a malformed list
        // handed back by a caller is refused, never read past. A list in the caller's own memory
        // is trusted, as a real core trusts it. Reading on in the list read last, its block is
        // the one to look at first.
        std::size_t available = 0;
        const uint8_t* counted = prefixed != 0 ? p + 2 : p;
        const bool again =
            cursor.block.handle != 0 && counted == cursor.list && detail::BlockHolds(cursor.block, p, available);
        detail::BlockRef found;
        if (!again) {
            found = detail::BlockHolding(p, available);
        }
        const bool bounded = again || found.handle != 0;
        const std::size_t head = prefixed != 0 ? 4 : 2;  // the type word, then the count
        if (bounded && available < head) {
            return ERR_BAD_VALUE;
        }
        if (prefixed != 0) {
            p += 2;  // the type word
            available -= bounded ? 2 : 0;
        }
        uint16_t count = ReadU16(p);
        if (entry >= count) {
            return ERR_LIST_ENTRY;
        }
        const std::size_t lengths = 2 + 2 * static_cast<std::size_t>(count);
        if (bounded && available < lengths) {
            return ERR_BAD_VALUE;
        }
        uint16_t from = 0;
        std::size_t offset = lengths;
        if (again && count == cursor.count && entry >= cursor.entry) {
            from = cursor.entry;
            offset = cursor.offset;
        }
        for (uint16_t i = from; i < entry; ++i) {
            offset += ReadU16(p + 2 + 2 * static_cast<std::size_t>(i));
        }
        const uint16_t entryLength = ReadU16(p + 2 + 2 * static_cast<std::size_t>(entry));
        if (bounded && (offset > available || entryLength > available - offset)) {
            return ERR_BAD_VALUE;
        }
        if (bounded) {
            if (!again) {
                cursor.block = found;
                cursor.list = p;
            }
            cursor.count = count;
            cursor.entry = entry;
            cursor.offset = offset;
        }
        if (text != nullptr) {
            // The entry lies inside the caller's list; the operation hands out its address.
            *text = const_cast<char*>(reinterpret_cast<const char*>(p + offset));
        }
        if (length != nullptr) {
            *length = entryLength;
        }
        return 0;
    });
}

}  // extern "C"
