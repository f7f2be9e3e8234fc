// SipHash-1-3 and folded multiplications under keys drawn from the system's random source when
// the first key is hashed.
#if defined(_WIN32)
#define _CRT_RAND_S  // rand_s: the C runtime's access to the system's random source
#endif
#include "seeded_hash.h"

#include <chrono>
#include <cstdlib>

#if defined(__linux__)
#include <sys/random.h>
#include <unistd.h>
#endif

namespace notescore::detail {
namespace {

// The k words start State; the m words serve the integer overload, where m0 and m2 are XORed in
// before a multiplication and m1 and m3 are the multipliers, which DrawKey makes odd.
struct Key {
    uint64_t k0, k1;          // SipHash's
    uint64_t m0, m1, m2, m3;  // the folded multiplications'
};

// Each step can be undone (an XOR with the word's own right shift, a multiplication by an odd
// constant), so two different words never mix to the same key.
uint64_t Mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9u;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

// On false some of the words may already be overwritten, so the caller has to set all four itself.
bool SystemRandom(uint64_t (&words)[4]) {
#if defined(__linux__)
    // GRND_NONBLOCK makes the call fail instead of waiting while the kernel's pool is not ready
    // yet; a short count is treated as failure too.
    return getrandom(words, sizeof words, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof words);
#elif defined(_WIN32)
    for (uint64_t& word : words) {
        unsigned int high = 0, low = 0;
        // rand_s yields 32 bits a call, so a word takes two.
        if (rand_s(&high) != 0 || rand_s(&low) != 0) {
            return false;
        }
        word = (static_cast<uint64_t>(high) << 32) | low;
    }
    return true;
#else
    (void)words;
    return false;
#endif
}

// words[0] and words[1] become k0 and k1; words[2] and words[3] each give two m keys under
// different constants, so m0 and m2 can never be equal.
Key DrawKey() {
    uint64_t words[4] = {0, 0, 0, 0};
    if (!SystemRandom(words)) {
        // No random source: the clock and where the process was placed in memory still differ
        // from run to run, which is all a file that cannot see them is up against.
        int local = 0;
        words[0] = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                   reinterpret_cast<uintptr_t>(&local);
        words[1] = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                   reinterpret_cast<uintptr_t>(&DrawKey);
        words[2] = words[0] + words[1];
        words[3] = words[0] ^ (words[1] << 1);
#if defined(__linux__)
        words[1] ^= static_cast<uint64_t>(getpid()) << 32;
#endif
    }
    // Each word stretched into two keys; an odd multiplier keeps every bit of its operand.
    return Key{Mix(words[0]),
               Mix(words[1] ^ 0x9e3779b97f4a7c15u),
               Mix(words[2] ^ 0x243f6a8885a308d3u),
               Mix(words[3] ^ 0x13198a2e03707344u) | 1,
               Mix(words[2] ^ 0xa4093822299f31d0u),
               Mix(words[3] ^ 0x082efa98ec4e6c89u) | 1};
}

// The static is initialised once even when threads race for the first hash. The key must not
// change afterwards, or entries already placed in tables could no longer be found.
const Key& ProcessKey() {
    static const Key key = DrawKey();
    return key;
}

// b must lie between 1 and 63: a shift by 64 is undefined.
inline uint64_t Rotate(uint64_t x, int b) {
    return (x << b) | (x >> (64 - b));
}

struct State {
    uint64_t v0, v1, v2, v3;

    explicit State(const Key& key)
        : v0(key.k0 ^ 0x736f6d6570736575u),
          v1(key.k1 ^ 0x646f72616e646f6du),
          v2(key.k0 ^ 0x6c7967656e657261u),
          v3(key.k1 ^ 0x7465646279746573u) {}

    // The order of the lines matters, since each reads what earlier ones wrote.
    void Round() {
        v0 += v1;
        v1 = Rotate(v1, 13);
        v1 ^= v0;
        v0 = Rotate(v0, 32);
        v2 += v3;
        v3 = Rotate(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = Rotate(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = Rotate(v1, 17);
        v1 ^= v2;
        v2 = Rotate(v2, 32);
    }

    // One round a block is the 1 of SipHash-1-3; the word goes into v3 before the round and into
    // v0 after it.
    void Block(uint64_t m) {
        v3 ^= m;
        Round();
        v0 ^= m;
    }

    // The 0xff separates the end from another block, and the three rounds are the 3 of the name.
    // This changes the state, so it is called once, last.
    uint64_t Finish() {
        v2 ^= 0xff;
        Round();
        Round();
        Round();
        return v0 ^ v1 ^ v2 ^ v3;
    }
};

// Byte i lands at bit 8 * i whatever the machine's byte order or the alignment of p: bytes 01 02
// give 0x0201. The size is at most 8, and 0 gives 0.
uint64_t LittleEndian(const unsigned char* p, std::size_t size) {
    uint64_t word = 0;
    for (std::size_t i = 0; i < size; ++i) {
        word |= static_cast<uint64_t>(p[i]) << (8 * i);
    }
    return word;
}

// The 128-bit product's two halves XORed.
inline uint64_t FoldedProduct(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 Wide;
    Wide product = static_cast<Wide>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
#else
    const uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32, bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
    const uint64_t low = aLow * bLow, middle1 = aHigh * bLow, middle2 = aLow * bHigh, high = aHigh * bHigh;
    // What the middle column carries into the high half, 0 to 2. With a and b both all ones, the
    // column sums to 0xFFFFFFFE + 1 + 1 = 0x100000000, so the carry is 1.
    const uint64_t carry = ((low >> 32) + (middle1 & 0xFFFFFFFFu) + (middle2 & 0xFFFFFFFFu)) >> 32;
    const uint64_t productLow = low + (middle1 << 32) + (middle2 << 32);
    const uint64_t productHigh = high + (middle1 >> 32) + (middle2 >> 32) + carry;
    return productLow ^ productHigh;
#endif
}

}  // namespace

uint64_t SeededHash(const void* bytes, std::size_t size) noexcept {
    State state(ProcessKey());
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::size_t whole = size - size % 8;
    for (std::size_t i = 0; i < whole; i += 8) {
        state.Block(LittleEndian(p + i, 8));
    }
    // The closing block is hashed even when no bytes are left over, with the length's low byte on
    // top: 11 bytes make one whole block, then three bytes under 0x0B. So a text and the same text
    // with a zero byte appended give different blocks.
    state.Block((static_cast<uint64_t>(size & 0xff) << 56) | LittleEndian(p + whole, size % 8));
    return state.Finish();
}

uint64_t SeededHash(uint64_t value) noexcept {
    const Key& key = ProcessKey();
    return FoldedProduct(FoldedProduct(value ^ key.m0, key.m1) ^ key.m2, key.m3);
}

}  // namespace notescore::detail
