// The two tables of recent formulas: compiles by source and decoded programs by bytes.
#include "formula_cache.h"

#include <cstring>
#include <string>

#include "notescore/value.h"
#include "registry.h"

namespace notescore::formula {
namespace {

constexpr std::size_t kSlots = 256;  // a power of two

std::size_t Hash(const uint8_t* bytes, std::size_t size) {
    uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash & (kSlots - 1);
}

struct CompileEntry {
    std::string source;
    std::vector<uint8_t> bytes;
    bool used = false;
};

struct ProgramEntry {
    std::vector<uint8_t> bytes;
    std::shared_ptr<const Program> program;
};

struct Caches {
    std::vector<CompileEntry> compiles{kSlots};
    std::vector<ProgramEntry> programs{kSlots};
};

Caches& TheCaches() {
    static Caches caches;
    return caches;
}

const bool g_resetHooked = (detail::OnReset([] { TheCaches() = Caches{}; }), true);

std::size_t SourceSlot(std::string_view source) {
    return Hash(reinterpret_cast<const uint8_t*>(source.data()), source.size());
}

}  // namespace

const std::vector<uint8_t>* RecentCompile(std::string_view source) {
    const CompileEntry& entry = TheCaches().compiles[SourceSlot(source)];
    return entry.used && entry.source == source ? &entry.bytes : nullptr;
}

void RememberCompile(std::string_view source, const std::vector<uint8_t>& bytes) {
    CompileEntry& entry = TheCaches().compiles[SourceSlot(source)];
    // Unused until both are in: a copy that throws must not pair one source's text with
    // another's bytes.
    entry.used = false;
    entry.source.assign(source.data(), source.size());
    entry.bytes = bytes;
    entry.used = true;
}

std::shared_ptr<const Program> DecodedProgram(const uint8_t* bytes, std::size_t size) {
    // The header's checksum already spreads the code's bytes: the slot comes from it and the
    // length, and the whole block is compared before an entry is used.
    uint32_t key = size >= kHeaderSize ? (ReadU32(bytes + 12) ^ static_cast<uint32_t>(size) * 2654435761u) : 0;
    ProgramEntry& entry = TheCaches().programs[key & (kSlots - 1)];
    if (entry.program != nullptr && entry.bytes.size() == size && std::memcmp(entry.bytes.data(), bytes, size) == 0) {
        return entry.program;
    }
    auto program = std::make_shared<Program>();
    if (!DecodeProgram(bytes, size, *program)) {
        return nullptr;
    }
    entry.bytes.assign(bytes, bytes + size);
    entry.program = program;
    return program;
}

}  // namespace notescore::formula
