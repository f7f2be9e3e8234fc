// The core's audit of every object it hands out: memory blocks, ID tables, open notes,
// computations and the host's databases. Tests use it to prove that an export leaves
// nothing of its own behind and frees nothing of the host's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace notescore {

enum class ObjectKind { MemoryBlock, IdTable, Note, Computation, Database };

// Who obtained an object: the host through the host-side API, or the library through one
// of the ordinal operations.
enum class Owner { Host, Library };

const char* KindName(ObjectKind kind);
const char* OwnerName(Owner owner);

struct LiveObject {
    uint32_t handle;
    ObjectKind kind;
    Owner owner;
    int locks;          // successful locks not yet unlocked (memory blocks)
    std::string label;  // what it is, for reports: "title text", "collection buffer", ...
};

// Every object alive now, in the order they were created.
std::vector<LiveObject> LiveObjects();

// Misuse the core has seen since the last reset: a handle used after it was freed, the
// library freeing a host object, an unlock without a lock, a block freed while locked.
std::vector<std::string> Violations();

// True when no library object is alive, nothing is locked and nothing was misused.
bool LibraryLeftNothing();

// A readable account of live objects and violations, for test failure messages.
std::string AuditReport();

// Drops every object, database, fault and trace: the core as at start-up. For tests.
void ResetCore();

}  // namespace notescore
