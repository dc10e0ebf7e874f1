// The character placer of the level editor: the dialog's list of every
// character of the character database, and the placing of a spawn marker
// for the chosen one at the editor's creation position. The dialog itself
// (CharPlacer, CP_List, EWCreatorWindow) is the editor scripts'.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/compiler/scriptText.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "core/strings/stringFunctions.h"
#include "core/util/str.h"
#include "krn_common/charMarker.h"
#include "qv/character/character.h"

namespace
{
struct PlacerEntry
{
    std::string name;
    std::int32_t id = 0;
};

/// Lives as long as the program; rebuilt by every start of the dialog.
std::vector<PlacerEntry>& placerEntries()
{
    static std::vector<PlacerEntry> entries;
    return entries;
}

/// The sort mode of the last list fill; it also tells how a row reads back.
std::int32_t gPlacerSortMode = 0;

constexpr std::int32_t kIdFirstMode = 2222;
constexpr std::int32_t kNameFirstSortedMode = 1111;

bool readPlacerRecord(Stream& stream, std::uint32_t version, CCharacterCommon::LoadedCharacter& out,
                      const char** reason)
{
    auto character = std::make_unique<CCharacter>();
    if (!character->loadBaseRecord(stream, version, reason))
        return false;
    out.databaseId = character->getDbId();
    out.character = std::move(character);
    return true;
}

std::string entryText(const PlacerEntry& entry, std::int32_t mode)
{
    const std::string id = std::to_string(entry.id);
    return mode == kIdFirstMode ? id + " - " + entry.name : entry.name + " - " + id;
}

/// The pieces of the text between its "-" signs.
std::vector<std::string> splitAtDashes(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t dash = text.find('-', start);
        pieces.push_back(text.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos)
            return pieces;
        start = dash + 1;
    }
}

/// A marker name made only of name characters: any other one (a blank, a
/// quote, a dot...) becomes "_", so the name is always a valid object name.
std::string markerName(const std::string& name, SimObjectId id)
{
    std::string made = "CM_" + name + "_" + std::to_string(id);
    for (char& c : made)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            c = '_';
    return made;
}

void fillPlacerList(std::int32_t mode)
{
    gPlacerSortMode = mode;
    std::vector<std::string> texts;
    for (const PlacerEntry& entry : placerEntries())
        texts.push_back(entryText(entry, mode));
    if (mode == kIdFirstMode || mode == kNameFirstSortedMode)
        std::stable_sort(texts.begin(), texts.end(),
                         [](const std::string& a, const std::string& b)
                         { return compareNaturalCaseSensitive(a.c_str(), b.c_str()) < 0; });
    Con::evaluateText("CP_list.clearItems();");
    for (const std::string& text : texts)
        Con::evaluateText((String("CP_list.addItem(") + Con::quoteScriptString(text.c_str()) + ");").c_str());
}

void placeSelectedCharacter()
{
    const std::string selected = Con::evaluateText("return CP_List.getSelectedItem();").getText();
    if (selected.empty() || std::atoi(selected.c_str()) == -1)
        return;
    const std::string text =
        Con::evaluateFormatted("return CP_List.getItemText(%d);", std::atoi(selected.c_str())).getText();
    const std::vector<std::string> pieces = splitAtDashes(text);
    const bool idFirst = gPlacerSortMode == kIdFirstMode;
    const auto piece = [&pieces](std::size_t index)
    { return index < pieces.size() ? pieces[index] : std::string(); };
    const std::string name = String(piece(idFirst ? 1 : 0).c_str()).trim().c_str();
    const std::string idPiece = piece(idFirst ? 0 : 1);
    const std::int32_t dbId = std::int32_t(std::strtol(idPiece.c_str(), nullptr, 10));

    auto* marker = dynamic_cast<CharMarker*>(Sim::spawnObject("CharMarker", "MarkerChar", "", "", ""));
    if (!marker)
        return;
    marker->assignName(markerName(name, marker->getId()).c_str());
    marker->mDbId = dbId;

    const std::string position =
        Con::evaluateText("return EWCreatorWindow.getCreateObjectPosition();").getText();
    Point3F at(0.0f, 0.0f, 0.0f);
    if (std::sscanf(position.c_str(), "%f %f %f", &at.x, &at.y, &at.z) == 3)
    {
        MatrixF transform = marker->getTransform();
        transform.setPosition(at);
        marker->setTransform(transform);
    }
    Con::evaluateFormatted("MissionGroup.add(%u);", marker->getId());
}
} // namespace

ConsoleFunction(startCharPlacer, void, 1, 1, "")
{
    std::vector<CCharacterCommon::LoadedCharacter> loaded;
    CCharacterCommon::loadAll(loaded, readPlacerRecord);
    std::vector<PlacerEntry>& entries = placerEntries();
    entries.clear();
    for (const CCharacterCommon::LoadedCharacter& character : loaded)
        entries.push_back(PlacerEntry{character.character->getName(), character.databaseId});
    loaded.clear();
    Con::evaluateText("CP_UpdateList(0);");
    Con::evaluateText("Canvas.pushDialog(CharPlacer);");
}

ConsoleFunction(CP_UpdateList, void, 2, 2, "")
{
    fillPlacerList(std::int32_t(argv[1].getInt()));
}

ConsoleFunction(CP_PlaceChar, void, 1, 1, "")
{
    placeSelectedCharacter();
}
