// What a resource script declares, as the generator reads it: the subset of the resource
// language the filter's script uses. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rcgen {

struct Control {
    std::string className;
    int32_t id = -1;
    std::optional<std::string> text;  // absent when the text names a resource
    uint16_t textResource = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
};

struct Dialog {
    uint16_t id = 0;
    bool extended = false;
    std::string caption;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t fontPoints = 0;
    std::string fontFace;
    uint16_t fontWeight = 0;
    uint8_t fontItalic = 0;
    uint8_t fontCharset = 1;  // DEFAULT_CHARSET, as the resource compiler stores it
    std::vector<Control> controls;
};

struct Bitmap {
    uint16_t id = 0;
    std::string fileName;            // as the script names it
    std::vector<unsigned char> bytes;  // the whole .bmp file
};

struct VersionInfo {
    uint16_t id = 0;
    uint16_t fileVersion[4] = {0, 0, 0, 0};
    uint16_t productVersion[4] = {0, 0, 0, 0};
    uint32_t fileFlagsMask = 0, fileFlags = 0, fileOs = 0, fileType = 0, fileSubtype = 0;
    std::string stringBlock;
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<uint16_t> translations;
};

struct Script {
    uint16_t codePage = 0;  // 0: none declared
    uint16_t language = 0;
    std::vector<Dialog> dialogs;
    std::map<uint16_t, std::string> strings;
    std::vector<Bitmap> bitmaps;
    std::optional<VersionInfo> version;
};

}  // namespace rcgen
