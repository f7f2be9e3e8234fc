#include "registry.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

namespace notescore {
namespace detail {
namespace {

struct Registry {
    std::map<uint32_t, ObjectRecord> objects;
    std::vector<std::string> violations;
    std::vector<std::function<void()>> resetHooks;
    uint32_t nextHandle = 1;
    uint64_t nextOrder = 1;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

uint32_t RegisterObject(ObjectKind kind, Owner owner, std::string label) {
    Registry& r = TheRegistry();
    // Skip 0 (no handle) and any handle still alive after a wrap.
    while (r.nextHandle == 0 || r.objects.count(r.nextHandle) != 0) {
        ++r.nextHandle;
    }
    uint32_t handle = r.nextHandle++;
    ObjectRecord record;
    record.kind = kind;
    record.owner = owner;
    record.label = std::move(label);
    record.order = r.nextOrder++;
    r.objects.emplace(handle, std::move(record));
    return handle;
}

bool UnregisterObject(uint32_t handle) {
    return TheRegistry().objects.erase(handle) != 0;
}

ObjectRecord* FindObject(uint32_t handle, ObjectKind kind) {
    auto& objects = TheRegistry().objects;
    auto it = objects.find(handle);
    if (it == objects.end() || it->second.kind != kind) {
        return nullptr;
    }
    return &it->second;
}

void NoteViolation(std::string what) {
    TheRegistry().violations.push_back(std::move(what));
}

void OnReset(std::function<void()> hook) {
    TheRegistry().resetHooks.push_back(std::move(hook));
}

}  // namespace detail

const char* KindName(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::MemoryBlock: return "memory block";
        case ObjectKind::IdTable: return "ID table";
        case ObjectKind::Note: return "open note";
        case ObjectKind::Computation: return "computation";
        case ObjectKind::Database: return "database";
    }
    return "object";
}

const char* OwnerName(Owner owner) {
    return owner == Owner::Host ? "host" : "library";
}

std::vector<LiveObject> LiveObjects() {
    std::vector<std::pair<uint64_t, LiveObject>> ordered;
    for (const auto& [handle, record] : detail::TheRegistry().objects) {
        ordered.push_back({record.order, LiveObject{handle, record.kind, record.owner, record.locks, record.label}});
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LiveObject> live;
    for (auto& entry : ordered) {
        live.push_back(std::move(entry.second));
    }
    return live;
}

std::vector<std::string> Violations() {
    return detail::TheRegistry().violations;
}

bool LibraryLeftNothing() {
    const auto& r = detail::TheRegistry();
    if (!r.violations.empty()) {
        return false;
    }
    return std::none_of(r.objects.begin(), r.objects.end(), [](const auto& entry) {
        return entry.second.owner == Owner::Library || entry.second.locks != 0;
    });
}

std::string AuditReport() {
    std::ostringstream out;
    auto live = LiveObjects();
    out << live.size() << " live object(s)";
    for (const auto& object : live) {
        out << "\n  handle " << object.handle << ": " << KindName(object.kind) << " of the " << OwnerName(object.owner)
            << " (" << object.label << ")";
        if (object.locks != 0) {
            out << ", locked " << object.locks << " time(s)";
        }
    }
    auto violations = Violations();
    out << "\n" << violations.size() << " violation(s)";
    for (const auto& v : violations) {
        out << "\n  " << v;
    }
    return out.str();
}

void ResetCore() {
    detail::Registry& r = detail::TheRegistry();
    // By index: a hook may be the first use of another part, which then registers its own.
    for (std::size_t i = 0; i < r.resetHooks.size(); ++i) {
        std::function<void()> hook = r.resetHooks[i];
        hook();
    }
    r.objects.clear();
    r.violations.clear();
    r.nextHandle = 1;
    r.nextOrder = 1;
}

}  // namespace notescore
