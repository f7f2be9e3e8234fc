// The collection operation: 2848 CollectionReadEntries reads a view's entries from a
// position onward.
//
// The 132-byte position record (all zero: before the first entry) holds, little-endian:
//   0  uint32 current entry, 1-based (0 = before the first)
//   4  uint16 the collection it belongs to
//   8  uint32 kPositionMark once the core has written it
// The rest stays zero.
#include <algorithm>
#include <cstring>

#include "call_gate.h"
#include "memory_guard.h"
#include "db/db_state.h"
#include "memory_internal.h"
#include "notes_api.h"
#include "notescore/status.h"
#include "notescore/value.h"

using namespace notescore;

namespace {

constexpr uint32_t kPositionMark = 0x50434E54u;  // "TNCP"
constexpr uint16_t kSignalMoreToDo = 0x20;
// A 16-bit buffer length counts bytes: at most this many IDs fit in it.
constexpr uint32_t kMaxIdsInLength = 0xFFFF / 4;

bool AllZero(const uint8_t* bytes, std::size_t size) {
    return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

// The entry the position stands on, or false when the record is not a position of this
// collection.
bool ReadPosition(const uint8_t* record, uint16_t collection, uint32_t& current) {
    if (AllZero(record, 12)) {
        current = 0;
        return true;
    }
    if (ReadU32(record + 8) != kPositionMark || ReadU16(record + 4) != collection) {
        return false;
    }
    current = ReadU32(record);
    return true;
}

void WritePosition(uint8_t* record, uint16_t collection, uint32_t current) {
    std::vector<uint8_t> bytes;
    AppendU32(bytes, current);
    AppendU16(bytes, collection);
    AppendU16(bytes, 0);
    AppendU32(bytes, kPositionMark);
    std::memcpy(record, bytes.data(), bytes.size());
}

}  // namespace

extern "C" {

// 2848 CollectionReadEntries: moves skipCount entries on from the position, then returns up to
// returnCount note IDs in a buffer; signal 0x20 while entries remain.
Status NOTESAPI CollectionReadEntries(uint16_t collection, void* position, uint16_t skipNavigator, uint32_t skipCount,
                                      uint16_t returnNavigator, uint32_t returnCount, uint32_t returnMask,
                                      uint32_t* buffer, uint16_t* bufferLength, uint32_t* skipped, uint32_t* returned,
                                      uint16_t* signalFlags) {
    return detail::FailingWithoutMemory([&]() -> Status {
        // Entries are read forward in view order and only their IDs are returned, whatever
        // navigators and mask are asked for.
        (void)skipNavigator;
        (void)returnNavigator;
        (void)returnMask;
        if (auto injected = detail::EnterCall(ORDINAL_CollectionReadEntries, collection)) {
            return *injected;
        }
        auto& collections = detail::Db().collections;
        auto found = collections.find(collection);
        if (found == collections.end() || detail::FindDatabase(found->second.database) == nullptr) {
            return ERR_COLLECTION_INVALID;
        }
        if (position == nullptr || buffer == nullptr) {
            return ERR_BAD_ARGUMENT;
        }
        auto* record = static_cast<uint8_t*>(position);
        uint32_t current = 0;
        if (!ReadPosition(record, collection, current)) {
            return ERR_BAD_ARGUMENT;
        }
        const std::vector<NoteId>& entries = found->second.entries;
        const auto total = static_cast<uint32_t>(entries.size());
        current = std::min(current, total);

        uint32_t moved = std::min<uint32_t>(skipCount, total - current);
        uint32_t target = current + moved;
        // A skip that runs off the end leaves nothing to return; still before the first entry
        // after a skip of 0, reading starts at the first.
        bool pastEnd = moved < skipCount;
        uint32_t start = pastEnd ? total + 1 : (target == 0 ? 1 : target);

        uint32_t want = std::min(returnCount, std::max<uint32_t>(detail::Db().readCap, 1));
        if (bufferLength != nullptr) {
            want = std::min(want, kMaxIdsInLength);
        }
        uint32_t available = start <= total ? total - start + 1 : 0;
        uint32_t count = std::min(want, available);

        *buffer = 0;
        if (count != 0) {
            const NoteId* first = entries.data() + (start - 1);
            *buffer = detail::AllocBlock(Owner::Library, first, count * sizeof(uint32_t), "collection buffer");
            target = start + count - 1;
        }
        WritePosition(record, collection, target);
        if (bufferLength != nullptr) {
            *bufferLength = static_cast<uint16_t>(count * sizeof(uint32_t));
        }
        if (skipped != nullptr) {
            *skipped = moved;
        }
        if (returned != nullptr) {
            *returned = count;
        }
        if (signalFlags != nullptr) {
            *signalFlags = target < total ? kSignalMoreToDo : 0;
        }
        return 0;
    });
}

}  // extern "C"
