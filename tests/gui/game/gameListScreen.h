// A screen for the game list menu and options tests: a profile bitmap of
// separated pieces written as a PNG, the input events the canvas delivers,
// and a count of a script global.
#pragma once

#include <cstdint>
#include <string>

#include "console/runtime/consoleVariables.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gui/game/guiGameListOptionsCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/mountedFolder.h"

namespace test
{
/// Nine 10 x 10 pieces in a row (piece n has red 10 + n) under a separator
/// row, one separator column between them.
inline void writeGameListPieces(const MountedFolder& folder, const char* name)
{
    GBitmap bitmap(11 * 9 - 1, 12, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(255, 0, 255, 255));
    for (std::uint32_t piece = 0; piece < 9; ++piece)
        for (std::uint32_t y = 1; y <= 10; ++y)
            for (std::uint32_t x = 0; x < 10; ++x)
                ASSERT_TRUE(
                    bitmap.setPixel(piece * 11 + x, y, ColorI(std::uint8_t(10 + piece), 100, 50, 255)));
    MemStream stream(8192);
    ASSERT_TRUE(bitmap.writeBitmap("png", stream));
    folder.write(name,
                 std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
}

class GameListScreen : public GuiScreenTest
{
protected:
    GameListScreen() { writeGameListPieces(mFolder, "pieces.png"); }

    std::string piecesPath() const { return mFolder.path("pieces.png"); }

    static GuiInputEvent key(std::uint32_t code)
    {
        GuiInputEvent event;
        event.keyCode = code;
        return event;
    }
    static GuiInputEvent at(std::int32_t x, std::int32_t y)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        return event;
    }
    static std::int32_t global(const char* name) { return Con::getVariableInt(name); }

    MountedFolder mFolder{"gamelist"};
};
} // namespace test
