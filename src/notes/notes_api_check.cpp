// Proves at compile time that the argument byte counts in notes_ops.inc, which name the
// i386 stdcall symbols of the ordinal import library, match the declared parameters.
#include "notes_api.h"

#include <cstddef>
#include <type_traits>

namespace {

// Width of one argument on the i386 stack: pointers and small integers take 4 bytes.
template <typename T>
constexpr std::size_t StackBytes() {
    if constexpr (std::is_pointer_v<T>) {
        return 4;
    } else {
        return (sizeof(T) + 3) / 4 * 4;
    }
}

template <typename F>
struct ArgBytes;

template <typename R, typename... A>
struct ArgBytes<R (*)(A...)> {
    static constexpr std::size_t value = (std::size_t{0} + ... + StackBytes<A>());
};

#if defined(_WIN32)
template <typename R, typename... A>
struct ArgBytes<R(__stdcall*)(A...)> {
    static constexpr std::size_t value = (std::size_t{0} + ... + StackBytes<A>());
};
#endif

#define NOTES_OP(ordinal, name, result, params, bytes) \
    static_assert(ArgBytes<decltype(&name)>::value == bytes, #name ": argument bytes in notes_ops.inc are wrong");
#include "notes_ops.inc"
#undef NOTES_OP

}  // namespace
