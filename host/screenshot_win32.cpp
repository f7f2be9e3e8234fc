// The window's pixels are copied from the window's own device context, frame included, where
// the dialog manager and the controls have painted them, so the picture shows what a user
// sees. Called on the window's own thread: no other thread paints meanwhile, and nothing
// waits on the display's reply while that thread paints.
#include "screenshot_win32.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace host {
namespace {

constexpr WORD kBitsPerPixel = 24;

// Rows of a 24-bit bitmap are padded to a multiple of four bytes.
std::size_t RowBytes(int width) {
    return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
}

bool WriteBmp(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels, std::string& why) {
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;  // bottom-up, as GetDIBits delivered the rows
    info.biPlanes = 1;
    info.biBitCount = kBitsPerPixel;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(pixels.size());
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        why = "cannot create " + path;
        return false;
    }
    bool ok = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&info, sizeof info, 1, out) == 1 &&
              std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        why = "cannot write " + path;
    }
    return ok;
}

}  // namespace

bool SaveWindowPicture(HWND window, const std::string& path, std::string& why) {
    RECT frame{};
    if (!GetWindowRect(window, &frame)) {
        why = "the window has no place on the screen";
        return false;
    }
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    if (width <= 0 || height <= 0) {
        why = "the window is empty";
        return false;
    }
    HDC painted = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(painted);
    HBITMAP bitmap = CreateCompatibleBitmap(painted, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    bool copied = BitBlt(memory, 0, 0, width, height, painted, 0, 0, SRCCOPY) != 0;
    SelectObject(memory, previous);

    std::vector<uint8_t> pixels(RowBytes(width) * static_cast<std::size_t>(height));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = kBitsPerPixel;
    info.bmiHeader.biCompression = BI_RGB;
    bool read = copied &&
                GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) == height;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, painted);
    if (!read) {
        why = "cannot copy the window's pixels";
        return false;
    }
    return WriteBmp(path, width, height, pixels, why);
}

}  // namespace host
