// Dialog templates start with a fixed header (18 bytes; 26 for the extended form, which
// begins with version 1 and the signature 0xFFFF), then three variable fields of 16-bit
// units: the menu, the window class and the caption. The first two are empty (0), an
// ordinal (0xFFFF then the number) or a NUL-terminated string.
#include "dialog_caption_win32.h"

#include <cstdint>
#include <cstring>

namespace host {
namespace {

constexpr std::size_t kPlainHeaderBytes = 18;
constexpr std::size_t kExtendedHeaderBytes = 26;

// Moves past one menu or class field; false when it runs off the end.
bool SkipField(const uint16_t*& at, const uint16_t* end) {
    if (at >= end) {
        return false;
    }
    if (*at == 0xFFFF) {
        at += 2;
    } else {
        while (at < end && *at != 0) {
            ++at;
        }
        ++at;
    }
    return at <= end;
}

}  // namespace

std::string DialogTemplateCaption(HMODULE module, int id) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));  // RT_DIALOG
    if (found == nullptr) {
        return {};
    }
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = static_cast<const uint8_t*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    DWORD size = SizeofResource(module, found);
    if (bytes == nullptr || size < kPlainHeaderBytes) {
        return {};
    }
    uint16_t first = 0;
    uint16_t second = 0;
    std::memcpy(&first, bytes, 2);
    std::memcpy(&second, bytes + 2, 2);
    std::size_t header = first == 1 && second == 0xFFFF ? kExtendedHeaderBytes : kPlainHeaderBytes;
    if (size < header) {
        return {};
    }
    // Resource data is aligned on four bytes, so the 16-bit fields after the header are too.
    const auto* at = reinterpret_cast<const uint16_t*>(bytes + header);
    const auto* end = reinterpret_cast<const uint16_t*>(bytes + size);
    if (!SkipField(at, end) || !SkipField(at, end)) {
        return {};
    }
    const uint16_t* caption = at;
    while (at < end && *at != 0) {
        ++at;
    }
    int units = static_cast<int>(at - caption);
    if (units == 0) {
        return {};
    }
    const auto* wide = reinterpret_cast<const wchar_t*>(caption);
    int length = WideCharToMultiByte(CP_ACP, 0, wide, units, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        WideCharToMultiByte(CP_ACP, 0, wide, units, &text[0], length, nullptr, nullptr);
    }
    return text;
}

}  // namespace host
