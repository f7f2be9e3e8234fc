#include "misbehaving_core.h"

#include <dlfcn.h>

#include <cstring>

#include "notes_api.h"

namespace misbehave {
namespace {

// One trigger shared by the faults below: countdown picks the call, while status and length carry
// whatever that fault needs and stay 0 otherwise.
struct Armed {
    unsigned countdown = 0;  // 0: not armed; 1: the next call
    Status status = 0;
    uint32_t length = 0;
};

Armed readFault;
Armed resultFault;
bool copyEntries = false;

// True when this call is the armed one.
bool Fires(Armed& armed) {
    // Leaving before the decrement keeps an unarmed countdown at 0; it would wrap to a huge value
    // otherwise and look armed to RewritesText.
    if (armed.countdown == 0) {
        return false;
    }
    // Armed with 3, successive calls leave 2, 1 and 0, so the third fires. The countdown then
    // rests at 0 and the fault does not repeat until armed again.
    return --armed.countdown == 0;
}

// RTLD_NEXT looks past this program's own definition to the following one. Calling the operation
// by its plain name here would recurse into the wrapper.
template <typename Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Arming replaces an earlier arming that has not fired yet; nth 1 means the next successful read,
// and 0 disarms.
void FailReadKeepingBuffer(unsigned nth, Status status) {
    readFault = Armed{nth, status, 0};
}

void ShortenResult(unsigned nth, uint32_t length) {
    resultFault = Armed{nth, 0, length};
}

void CopyListEntries() {
    copyEntries = true;
}

void Reset() {
    readFault = Armed{};
    resultFault = Armed{};
    copyEntries = false;
}

}  // namespace misbehave

extern "C" {

Status NOTESAPI CollectionReadEntries(uint16_t collection, void* position, uint16_t skipNavigator, uint32_t skipCount,
                                      uint16_t returnNavigator, uint32_t returnCount, uint32_t returnMask,
                                      uint32_t* buffer, uint16_t* bufferLength, uint32_t* skipped, uint32_t* returned,
                                      uint16_t* signalFlags) {
    static auto next = misbehave::Next<decltype(&CollectionReadEntries)>("CollectionReadEntries");
    Status status = next(collection, position, skipNavigator, skipCount, returnNavigator, returnCount, returnMask, buffer,
                         bufferLength, skipped, returned, signalFlags);
    if (status == 0 && misbehave::Fires(misbehave::readFault)) {
        return misbehave::readFault.status;
    }
    return status;
}

Status NOTESAPI ComputeEvaluate(uint32_t computation, uint32_t note, uint32_t* result, uint32_t* resultLength,
                                int32_t* noteMatches, int32_t* noteShouldBeDeleted, int32_t* noteModified) {
    static auto next = misbehave::Next<decltype(&ComputeEvaluate)>("ComputeEvaluate");
    Status status = next(computation, note, result, resultLength, noteMatches, noteShouldBeDeleted, noteModified);
    // The result itself stays whole and just its reported length changes, for example a 10-byte
    // number said to be 5 bytes long.
    if (status == 0 && misbehave::Fires(misbehave::resultFault) && resultLength != nullptr) {
        *resultLength = misbehave::resultFault.length;
    }
    return status;
}

Status NOTESAPI TextListEntry(const void* list, int32_t prefixed, uint16_t entry, char** text, uint16_t* length) {
    static auto next = misbehave::Next<decltype(&TextListEntry)>("TextListEntry");
    Status status = next(list, prefixed, entry, text, length);
    if (status == 0 && misbehave::copyEntries && text != nullptr && length != nullptr) {
        // One static buffer serves all entries, so the text handed back lasts until the next call.
        // Its size covers the longest 16-bit length, 65,535, plus the NUL.
        static char copy[65536];
        std::memcpy(copy, *text, *length);
        copy[*length] = '\0';
        *text = copy;
    }
    return status;
}

}  // extern "C"
