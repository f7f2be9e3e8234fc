// The misbehaving core: three operations in front of the core's own, each passing the call
// on until a test arms it.
#include "misbehaving_core.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "notes_api.h"

namespace misbehave {
namespace {

struct Armed {
    unsigned countdown = 0;  // 0: not armed; 1: the next call
    Status status = 0;
    // Entries for the overstated read, bytes for the shortened result; the other uses of Armed
    // leave it 0.
    uint32_t length = 0;
};

Armed readFault;
Armed countFault;
uint32_t guardedBuffer = 0;  // the handle whose lock yields guardedIds
// Points into the mapping AgainstGuardPage keeps, so nothing frees it; it counts only while
// guardedBuffer is nonzero.
uint8_t* guardedIds = nullptr;
unsigned guardedLocks = 0;  // the library's locks of guardedBuffer
Armed resultFault;
bool copyEntries = false;

// True when this call is the armed one.
bool Fires(Armed& armed) {
    // Zero is tested first because decrementing an unsigned 0 would wrap and arm the fault again.
    // With 3 armed, two calls count down to 1 and the third reaches 0 and fires; later calls stop
    // here.
    if (armed.countdown == 0) {
        return false;
    }
    return --armed.countdown == 0;
}

// The bytes copied into room that ends where an unreadable page begins.
uint8_t* AgainstGuardPage(const void* bytes, std::size_t size) {
    // Mapped once and reused, so each new copy overwrites the one before it.
    static uint8_t* base = nullptr;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t room = 16 * page;  // the 65,535 IDs of a full read fit
    if (base == nullptr) {
        base = static_cast<uint8_t*>(
            mmap(nullptr, room + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base + room, page, PROT_NONE);
    }
    // The copy is placed by its end, not its start: its last byte touches the unreadable page, and
    // reading a single byte further faults.
    uint8_t* at = base + room - size;
    std::memcpy(at, bytes, size);
    return at;
}

// RTLD_NEXT searches the objects after this one, which finds the core's definition. Calling the
// operation by its plain name would come back to the wrapper here and recurse. Each wrapper keeps
// the pointer in a static, so the lookup is made once.
template <typename Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The text-out operations' misbehaviour.
namespace {

struct Padding {
    uint16_t ordinal = 0;
    Armed armed;
    uint16_t count = 0;
    uint16_t reported = 0;
};

// There is one slot, so arming a second operation replaces the first.
Padding padding;
TextEnd textEnd = TextEnd::Nul;

// Whether a call of this text-out operation is rewritten: the core then writes into Scratch.
// `ended`: the operation writes a NUL after its text.
bool RewritesText(uint16_t ordinal, bool ended) {
    // A countdown still above 1 also sends the call through Scratch, since HandBack is where calls
    // are counted. With the third call armed, the first two are handed back unpadded. A changed
    // text end applies to every call of an operation that ends its text.
    return (padding.ordinal == ordinal && padding.armed.countdown != 0) || (ended && textEnd != TextEnd::Nul);
}

// Room for the most any text-out operation writes: 65,535 characters and a NUL.
char* Scratch() {
    static char scratch[65536];
    return scratch;
}

// Hands the core's text of `length` characters in Scratch over to the caller's buffer, padded
// and ended as armed. Returns the length to report.
uint16_t HandBack(uint16_t ordinal, bool ended, uint16_t length, char* buffer, uint16_t max) {
    char* text = Scratch();
    uint16_t count = length;
    uint16_t reported = length;
    if (padding.ordinal == ordinal && Fires(padding.armed)) {
        // With a text of 5 characters, a max of 20 and a count of 30, 20 bytes are handed back, 15
        // of them '#'. A count below the text's length cuts the text instead.
        count = padding.count < max ? padding.count : max;
        for (uint16_t i = length; i < count; ++i) {
            text[i] = '#';
        }
        // Not held to max: a reported length of 100 is returned as it is, though no more than max
        // bytes were copied.
        reported = padding.reported != 0 ? padding.reported : count;
    }
    std::memcpy(buffer, text, count);
    if (ended && textEnd != TextEnd::Nothing) {
        // The end goes after the count bytes, so with a text that fills max it lands in
        // buffer[max]; the caller's buffer needs that extra byte.
        buffer[count] = textEnd == TextEnd::Hash ? '#' : '\0';
    }
    return reported;
}

// 205 NumberToText and 224 TimeToText alike: the conversion, its text handed back as armed.
template <typename Format, typename Value>
Status ConvertToText(uint16_t ordinal,
                     Status(NOTESAPI* next)(const void*, const Format*, const Value*, char*, uint16_t, uint16_t*),
                     const void* settings, const Format* format, const Value* value, char* buffer, uint16_t max,
                     uint16_t* length) {
    // These conversions write no NUL, so ended is false and EndTextsWith does not affect them.
    if (buffer == nullptr || length == nullptr || !RewritesText(ordinal, false)) {
        return next(settings, format, value, buffer, max, length);
    }
    Status status = next(settings, format, value, Scratch(), max, length);
    // A failed conversion leaves the caller's buffer untouched and does not use up the countdown.
    if (status == 0) {
        *length = HandBack(ordinal, false, *length, buffer, max);
    }
    return status;
}

}  // namespace

void FailReadKeepingBuffer(unsigned nth, Status status) {
    // Arming starts the count afresh, replacing what was armed before; an nth of 0 disarms.
    readFault = Armed{nth, status, 0};
}

void OverstateReadCount(unsigned nth, uint32_t count) {
    countFault = Armed{nth, 0, count};
}

unsigned LocksOfOverstatedBuffer() {
    return guardedLocks;
}

void ShortenResult(unsigned nth, uint32_t length) {
    resultFault = Armed{nth, 0, length};
}

// Stays on until Reset, with no countdown.
void CopyListEntries() {
    copyEntries = true;
}

void PadText(uint16_t ordinal, unsigned nth, uint16_t count, uint16_t reported) {
    padding = Padding{ordinal, Armed{nth, 0, 0}, count, reported};
}

void EndTextsWith(TextEnd end) {
    textEnd = end;
}

// guardedIds may stay as it is, because a guardedBuffer of 0 matches no lock. Were the handle
// kept, a later block given the same number would be answered with the old IDs.
void Reset() {
    padding = Padding{};
    textEnd = TextEnd::Nul;
    readFault = Armed{};
    countFault = Armed{};
    guardedBuffer = 0;
    guardedLocks = 0;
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
    Status status = next(collection, position, skipNavigator, skipCount, returnNavigator, returnCount, returnMask,
                         buffer, bufferLength, skipped, returned, signalFlags);
    // Reads that failed by themselves are not counted. A read failed here returns before
    // countFault sees it, so that countdown does not move.
    if (status == 0 && misbehave::Fires(misbehave::readFault)) {
        return misbehave::readFault.status;
    }
    if (status == 0 && misbehave::Fires(misbehave::countFault) && buffer != nullptr && *buffer != 0) {
        // The core's own lock and unlock are called directly, so this copy is not counted in
        // guardedLocks.
        static auto lock = misbehave::Next<void*(NOTESAPI*)(uint32_t)>("OSLockHandle");
        static auto unlock = misbehave::Next<uint16_t(NOTESAPI*)(uint32_t)>("OSUnlockHandle");
        // Must run before *returned is overwritten, as it sizes the copy by the true count. With 5
        // entries read and 9 claimed, the entry at index 5 is the first on the unreadable page.
        misbehave::guardedIds = misbehave::AgainstGuardPage(lock(*buffer), *returned * sizeof(NoteId));
        unlock(*buffer);
        misbehave::guardedBuffer = *buffer;
        *returned = misbehave::countFault.length;
    }
    return status;
}

void* NOTESAPI OSLockHandle(uint32_t handle) {
    static auto next = misbehave::Next<decltype(&OSLockHandle)>("OSLockHandle");
    // The core's lock is taken even when its pointer is then replaced, so the caller's unlock has
    // a lock to match. A null from the core is passed on as null, yet still counted as a lock.
    void* locked = next(handle);
    if (handle != 0 && handle == misbehave::guardedBuffer) {
        ++misbehave::guardedLocks;
    }
    return locked != nullptr && handle != 0 && handle == misbehave::guardedBuffer ? misbehave::guardedIds : locked;
}

Status NOTESAPI ComputeEvaluate(uint32_t computation, uint32_t note, uint32_t* result, uint32_t* resultLength,
                                int32_t* noteMatches, int32_t* noteShouldBeDeleted, int32_t* noteModified) {
    static auto next = misbehave::Next<decltype(&ComputeEvaluate)>("ComputeEvaluate");
    Status status = next(computation, note, result, resultLength, noteMatches, noteShouldBeDeleted, noteModified);
    // Just the reported length changes; the result block and its contents stay as the core made
    // them.
    if (status == 0 && misbehave::Fires(misbehave::resultFault) && resultLength != nullptr) {
        *resultLength = misbehave::resultFault.length;
    }
    return status;
}

Status NOTESAPI TextListEntry(const void* list, int32_t prefixed, uint16_t entry, char** text, uint16_t* length) {
    static auto next = misbehave::Next<decltype(&TextListEntry)>("TextListEntry");
    Status status = next(list, prefixed, entry, text, length);
    if (status == 0 && misbehave::copyEntries && text != nullptr && length != nullptr) {
        // Room for the longest 16-bit length, 65,535, and the NUL. Each call reuses it, so an
        // entry's pointer shows the next entry's text after another call.
        static char copy[65536];
        std::memcpy(copy, *text, *length);
        copy[*length] = '\0';
        *text = copy;
    }
    return status;
}

}  // extern "C"

// The text-out operations, each rewritten as armed when it succeeded.
extern "C" {

uint16_t NOTESAPI OSLoadString(uint32_t module, uint16_t number, char* buffer, uint16_t max) {
    static auto next = misbehave::Next<decltype(&OSLoadString)>("OSLoadString");
    if (buffer == nullptr || !misbehave::RewritesText(ORDINAL_OSLoadString, true)) {
        return next(module, number, buffer, max);
    }
    uint16_t length = next(module, number, misbehave::Scratch(), max);
    // A length of 0 returns without touching the caller's buffer or the countdown.
    return length == 0 ? 0 : misbehave::HandBack(ORDINAL_OSLoadString, true, length, buffer, max);
}

uint16_t NOTESAPI ItemValueToText(uint16_t type, BlockId value, uint32_t valueLength, char* buffer, uint16_t max,
                                  char separator) {
    static auto next = misbehave::Next<decltype(&ItemValueToText)>("ItemValueToText");
    if (buffer == nullptr || !misbehave::RewritesText(ORDINAL_ItemValueToText, true)) {
        return next(type, value, valueLength, buffer, max, separator);
    }
    uint16_t length = next(type, value, valueLength, misbehave::Scratch(), max, separator);
    // Unlike OSLoadString, an empty text is handed back too, so it gets the armed end at
    // buffer[0].
    return misbehave::HandBack(ORDINAL_ItemValueToText, true, length, buffer, max);
}

Status NOTESAPI NumberToText(const void* settings, const NumberFormat* format, const double* number, char* buffer,
                             uint16_t max, uint16_t* length) {
    static auto next = misbehave::Next<decltype(&NumberToText)>("NumberToText");
    return misbehave::ConvertToText(ORDINAL_NumberToText, next, settings, format, number, buffer, max, length);
}

Status NOTESAPI TimeToText(const void* settings, const TimeFormat* format, const TimeDate* time, char* buffer,
                           uint16_t max, uint16_t* length) {
    static auto next = misbehave::Next<decltype(&TimeToText)>("TimeToText");
    return misbehave::ConvertToText(ORDINAL_TimeToText, next, settings, format, time, buffer, max, length);
}

}  // extern "C"
