// Arbitrary bytes as a saved character record that the game controller
// restores: the base version and record, the character's state of a save
// version the first two bytes pick, then the unit's bytes behind their
// size, of a unit version the third byte picks. A damaged record must be
// refused without allocating beyond what the bytes hold; a whole one gives
// a listed character, which the controller deletes again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"

namespace
{
struct FuzzGame
{
    FuzzGame()
    {
        Con::initScriptEngine();
        Sim::init();
        systems = new CGameSystems;
        gGameMap->Create(8, 8, 2);
    }
    // Never deleted: the process ends with the last input.
    CGameSystems* systems = nullptr;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzGame game;
    if (size < 3 || size > (1u << 20))
        return 0;
    const std::uint32_t saveVersion = 20 + (std::uint32_t(data[1]) * 256 + data[0]) % 202;
    const std::int32_t unitVersion = 202 + data[2] % 20;
    std::vector<std::uint8_t> bytes(data + 3, data + size);
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data(), true,
                     false);
    CGC* controller = CGC::get();
    (void)controller->createCharacterFromStream(stream, saveVersion, unitVersion, nullptr);
    controller->deleteAllCharacters(nullptr);
    fuzz::reachedReader();
    return 0;
}
