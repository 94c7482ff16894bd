// The icons as the shell draws them: every size of the tray and the window
// captions is drawn for that size, and the two tray states differ in shape,
// not only in colour.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "base/program_instance.h"
#include "res/resource.h"

namespace {

const int kSizes[] = {16, 20, 24, 32, 48};

#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct GroupIconHeader {
    WORD reserved, type, count;
};
#pragma pack(pop)

std::vector<int> StoredSizes(int iconId) {
    std::vector<int> sizes;
    HRSRC found = FindResourceA(ProgramInstance(), MAKEINTRESOURCEA(iconId), RT_GROUP_ICON);
    if (!found) return sizes;
    auto* header = static_cast<const GroupIconHeader*>(LockResource(LoadResource(ProgramInstance(), found)));
    auto* entries = reinterpret_cast<const GroupIconEntry*>(header + 1);
    for (int i = 0; i < header->count; ++i) sizes.push_back(entries[i].width ? entries[i].width : 256);
    return sizes;
}

// The icon drawn at its size: one 0x00RRGGBB per pixel, top row first, on black.
std::vector<DWORD> Pixels(int iconId, int size) {
    HICON icon = static_cast<HICON>(LoadImageA(ProgramInstance(), MAKEINTRESOURCEA(iconId), IMAGE_ICON, size, size, 0));
    std::vector<DWORD> pixels(size * size, 0);
    if (!icon) return {};
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    GdiFlush();
    for (int i = 0; i < size * size; ++i) pixels[i] = static_cast<DWORD*>(bits)[i] & 0xFFFFFF;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    DestroyIcon(icon);
    return pixels;
}

// The pixels of the mark, whatever its hue: coloured against the grey board.
// Compared between the states, they show what a player who cannot tell red
// from green still sees.
std::vector<bool> MarkShape(const std::vector<DWORD>& pixels) {
    std::vector<bool> shape;
    for (DWORD p : pixels) {
        int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        int high = r > g ? (r > b ? r : b) : (g > b ? g : b);
        int low = r < g ? (r < b ? r : b) : (g < b ? g : b);
        shape.push_back(high - low > 80);
    }
    return shape;
}

}  // namespace

TEST(TrayIconImageTest, EverySizeIsDrawnForItselfAndTheStatesDifferInShape) {
    for (int id : {IDI_NOGAME, IDI_GAME, IDI_PROGRAM}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(StoredSizes(id), std::vector<int>(std::begin(kSizes), std::end(kSizes)));
    }
    for (int size : kSizes) {
        SCOPED_TRACE(size);
        std::vector<bool> none = MarkShape(Pixels(IDI_NOGAME, size));
        std::vector<bool> game = MarkShape(Pixels(IDI_GAME, size));
        ASSERT_EQ(none.size(), static_cast<size_t>(size * size));
        ASSERT_EQ(game.size(), none.size());
        int centre = (size / 2) * size + size / 2;
        EXPECT_TRUE(game[centre]) << "attached: the mark is filled";
        EXPECT_FALSE(none[centre]) << "not attached: the mark is hollow";
        int brightNone = 0, brightGame = 0, differing = 0;
        for (size_t i = 0; i < none.size(); ++i) {
            brightNone += none[i];
            brightGame += game[i];
            differing += none[i] != game[i];
        }
        // A ring, not a dot: the hollow mark still covers a good part of the filled one.
        EXPECT_GT(brightNone, brightGame / 3);
        EXPECT_LT(brightNone, brightGame * 3 / 4);
        EXPECT_GE(differing, size * size / 20);
    }
}
