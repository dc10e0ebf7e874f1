// A small game for unit tests: the game systems, a 64 x 64 map, the human
// creature type on a unit datablock of a shape the test names, an ambient
// animation scheme, and characters the test adds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "krn_common/gameMap.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/units/unitBodies.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace test
{
/// The sample shape with its fourth name (a mesh object) renamed and one
/// sequence per name.
inline std::string unitShapeBytes(const char* objectName, const std::vector<const char*>& sequences)
{
    std::unique_ptr<TSShape> shape = makeSampleShape();
    shape->names[3] = objectName;
    for (const char* name : sequences)
    {
        TSShape::Sequence sequence = shape->sequences[0];
        sequence.nameIndex = static_cast<std::int32_t>(shape->names.size());
        shape->names.push_back(String(name));
        shape->sequences.push_back(sequence);
    }
    const std::vector<std::uint8_t> bytes = writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

/// The sample shape with one mesh-less object more per name, the names a
/// unit's look shows and hides.
inline std::string meshShapeBytes(const std::vector<std::string>& names)
{
    std::unique_ptr<TSShape> shape = makeSampleShape();
    for (const std::string& name : names)
    {
        shape->objects.push_back({static_cast<std::int32_t>(shape->names.size()), 0, 0, 2});
        shape->objectStates.push_back(TSShape::ObjectState());
        shape->names.push_back(String(name.c_str()));
        ++shape->subShapeNumObjects[1];
    }
    const std::vector<std::uint8_t> bytes = writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

/// What the game waits for before it counts a character's units ready,
/// for shapes that play "anim_amb_00": the combat marker's datablock and
/// the scheme that names that idle.
inline void defineReadyBodies(MountedFolder& folder)
{
    folder.write("marker.dts", unitShapeBytes("obj_", {}));
    Con::evaluateFormatted("datablock StaticShapeData(MarkerTile) { shapeFile = \"%s\"; };",
                           folder.path("marker.dts").c_str());
    Con::evaluateText(
        "function AnimScheme_default(%s) { if (%s $= \"Ambient\") return \"amb\"; return \"\"; }"
        "loadAnimScheme(\"default\");");
}

class UnitGame : public ::testing::Test
{
protected:
    /// The datablock is named name, on the shape written into folder; the
    /// ambient state plays "anim_amb_<variant>".
    UnitGame(const char* folder, const char* name, const std::string& shapeBytes) : mFolder(folder)
    {
        mData = mBodies.define(mFolder, "unit.dts", shapeBytes, name);
        CConverter::get()->addCreatureType(0, "Human", name);
        gGameMap->setGridSize(64, 64, 1);
        Con::evaluateText(
            "function AnimScheme_default(%s) { if (%s $= \"Ambient\") return \"amb\"; return \"\"; }"
            "loadAnimScheme(\"default\");");
    }
    ~UnitGame() override
    {
        CGC::get()->mCharacters.clear();
        for (const auto& made : mCharacters)
            if (SimObject* proxy = made->getScriptObject())
                proxy->deleteObject();
    }

    /// A living human on the tile, kept until the test ends.
    CCharacter& character(std::int32_t id, const TilePos& tile)
    {
        mCharacters.push_back(std::make_unique<CCharacter>());
        CCharacter& made = *mCharacters.back();
        made.setID(id);
        made.setHP(10);
        made.setName("Ada");
        made.setCreatureType(0);
        made.setGridPosRaw(tile);
        return made;
    }

    ScriptEngine mEngine;
    SimKernel mKernel;
    CGameSystems mSystems;
    MountedFolder mFolder;
    RTSUnitData* mData = nullptr;
    std::vector<std::unique_ptr<CCharacter>> mCharacters;
    UnitBodies mBodies;
};
} // namespace test
