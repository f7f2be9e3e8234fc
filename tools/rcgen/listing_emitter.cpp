/*
 * Renders a parsed Script as text in the notation windres uses when it prints resources.
 * EmitWindresListing goes through dialogs, bitmaps, strings and the version block in that order,
 * keeping the Script's own order within each. Texts pass through Quoted, which works on code
 * points rather than bytes, and control classes through ClassName. Values at their defaults are
 * left out of the dialogs.
 */
#include "listing_emitter.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace rcgen {
namespace {

std::string HexStyle(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// Decodes UTF-8 (already validated by the lexer).
std::vector<uint32_t> CodePoints(const std::string& text) {
    std::vector<uint32_t> points;
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        int length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. The bytes C2 AE give 2, then 2 << 6 | 0x2E = 0xAE. Nothing here checks
        // for a truncated sequence, so the text must be valid UTF-8.
        uint32_t point = length == 1 ? byte : byte & (0x7Fu >> length);
        for (int k = 1; k < length; ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3Fu);
        }
        points.push_back(point);
        i += static_cast<size_t>(length);
    }
    return points;
}

// A string as windres writes it: wide (L"") with octal escapes once anything is outside
// ASCII, a doubled quote for a quote.
std::string Quoted(const std::string& text) {
    std::vector<uint32_t> points = CodePoints(text);
    // Settled over the whole string first, because the L prefix goes out before any character.
    bool wide = false;
    for (uint32_t p : points) {
        wide = wide || p > 0x7F;
    }
    std::string out = wide ? "L\"" : "\"";
    for (uint32_t p : points) {
        if (p == '"') {
            out += "\"\"";
        } else if (p == '\\') {
            out += "\\\\";
        } else if (p == '\n') {
            out += "\\n";
        } else if (p == '\t') {
            out += "\\t";
        } else if (p >= 0x20 && p < 0x7F) {
            out += static_cast<char>(p);
        } else {
            // Takes control characters as well as anything outside ASCII: 0xAE becomes \256. The
            // largest code point needs seven octal digits, so the buffer suffices.
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\%o", p);
            out += escape;
        }
    }
    return out + "\"";
}

// windres names the predefined control classes by their ordinals and prints them so.
std::string ClassName(const std::string& name) {
    // Only predefined names are printed in capitals, "Button" as "BUTTON"; any other class keeps
    // its spelling.
    std::string upper;
    for (char c : name) {
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const char* predefined : {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"}) {
        if (upper == predefined) {
            return "\"" + upper + "\"";
        }
    }
    return Quoted(name);
}

}  // namespace

std::string EmitWindresListing(const Script& script) {
    std::ostringstream out;
    for (const Dialog& d : script.dialogs) {
        out << d.id << (d.extended ? " DIALOGEX " : " DIALOG ") << d.x << ", " << d.y << ", " << d.cx << ", " << d.cy
            << "\n";
        out << "STYLE " << HexStyle(d.style) << "\n";
        if (d.exStyle != 0) {
            out << "EXSTYLE " << HexStyle(d.exStyle) << "\n";
        }
        if (!d.caption.empty()) {
            out << "CAPTION " << Quoted(d.caption) << "\n";
        }
        if (d.fontPoints != 0) {
            out << "FONT " << d.fontPoints << ", " << Quoted(d.fontFace);
            // Weight, italic and charset exist only in DIALOGEX, and are printed together as soon
            // as one differs from 0, 0 and 1 (DEFAULT_CHARSET).
            if (d.extended && (d.fontWeight != 0 || d.fontItalic != 0 || d.fontCharset != 1)) {
                out << ", " << d.fontWeight << ", " << static_cast<int>(d.fontItalic) << ", "
                    << static_cast<int>(d.fontCharset);
            }
            out << "\n";
        }
        for (const Control& c : d.controls) {
            // A control without a text shows its resource number unquoted. Ids are 16 bits wide in
            // a plain DIALOG, so -1 is printed there as 65535, while DIALOGEX has 32-bit ids and
            // keeps -1.
            out << "CONTROL " << (c.text ? Quoted(*c.text) : std::to_string(c.textResource)) << ", "
                << (!d.extended && c.id == -1 ? 65535 : c.id) << ", " << ClassName(c.className) << ", "
                << HexStyle(c.style) << ", " << c.x << ", " << c.y << ", " << c.cx << ", " << c.cy;
            // The trailing 0 is the help id, which follows the extended style in a CONTROL
            // statement.
            if (d.extended && c.exStyle != 0) {
                out << ", " << HexStyle(c.exStyle) << ", 0";
            }
            out << "\n";
        }
    }
    // Only id and type are listed, so a change in the pixels does not alter the listing.
    for (const Bitmap& bitmap : script.bitmaps) {
        out << bitmap.id << " 2 /* RT_BITMAP */\n";
    }
    for (const auto& [id, text] : script.strings) {
        out << id << ", " << Quoted(text) << "\n";
    }
    if (script.version) {
        const VersionInfo& v = *script.version;
        out << v.id << " VERSIONINFO\n";
        out << "FILEVERSION " << v.fileVersion[0] << ", " << v.fileVersion[1] << ", " << v.fileVersion[2] << ", "
            << v.fileVersion[3] << "\n";
        out << "PRODUCTVERSION " << v.productVersion[0] << ", " << v.productVersion[1] << ", "
            << v.productVersion[2] << ", " << v.productVersion[3] << "\n";
        for (const auto& [key, value] : v.strings) {
            out << "VALUE " << Quoted(key) << ", " << Quoted(value) << "\n";
        }
    }
    return out.str();
}

}  // namespace rcgen
