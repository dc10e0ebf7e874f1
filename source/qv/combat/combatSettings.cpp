// Combat areas: class records, the two texts and their parsing, the tile
// edits of the grid editor, the box around the tiles, the ghost update and
// the tile overlay.
#include "qv/combat/combatSettings.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <cmath>
#include <numbers>
#include <typeinfo>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simEvents.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/mapObjectDrawing.h"
#include "math/mBox.h"
#include "qv/gridEditor.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"
#include "scene/simPath.h"
#include "sim/netConnection.h"
#include "ts/tsShape.h"

// Keeps a combat area in two forms, the field texts and the tile lists parsed from them. The field
// setters change only the text; onAdd on the server, inspectPostApply after an edit and
// unpackUpdate on a client turn it into lists, while addTiles and removeTiles change the list and
// write the text back. Updates carry the text of the tiles and locks, and the receiving side
// parses it again and works out its own box. For drawing, prepareRender queues a delegate that
// later runs renderObject, which lays one square over each tile on the map, using preferences
// shared by all areas.
std::int32_t TypeCombatSettingsRef = -1;
std::int32_t TypeCombatSettingsDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<CombatSettings> gTypeCombatSettingsRef(&TypeCombatSettingsRef,
                                                                   "TypeCombatSettingsRef");
SimObjectRefConsoleBaseType<CombatSettingsData> gTypeCombatSettingsDataRef(&TypeCombatSettingsDataRef,
                                                                           "TypeCombatSettingsDataRef");

constexpr const char* kParseTiles = "CombatSettings::parseTiles";
constexpr const char* kParseTileLocks = "CombatSettings::parseTileLocks";
constexpr const char* kCoordsWarning = "%s - name = %s, wrong number of coords per tile!";

/// Blanks, a sign and digits; stops at anything else, saturating at the
/// 32-bit limits. "x" reads 0, " 7" reads 7, "3)" reads 3.
std::int32_t readNumber(const char* text)
{
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    std::int64_t value = 0;
    // The cap is one above INT_MAX so that a minus sign can still reach INT_MIN: "-2147483648" is
    // read exactly, while "2147483648" is clamped to 2147483647 below. Capping at each digit also
    // keeps the 64-bit value from overflowing on long input.
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
        value = std::min<std::int64_t>(value * 10 + (*text - '0'), std::int64_t(INT_MAX) + 1);
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

/// x,y,z into tile; false unless there are exactly three pieces. A "(" in
/// front of x is skipped; the ")" after z ends it as any other character.
bool readTriple(const String& text, Point3I& tile)
{
    // "(3,4,0)" splits into "(3", "4" and "0)" and reads as 3, 4, 0. When the count is wrong, tile
    // is left untouched.
    const std::vector<String> coords = CIO::splitString(text.c_str(), ",");
    if (coords.size() != 3)
        return false;
    const char* x = coords[0].c_str();
    while (*x && std::isspace(static_cast<unsigned char>(*x)))
        ++x;
    if (*x == '(')
        ++x;
    tile = Point3I(readNumber(x), readNumber(coords[1].c_str()), readNumber(coords[2].c_str()));
    return true;
}

void appendTile(String& text, const Point3I& tile)
{
    // Every entry ends with its own semicolon, so entries can be appended one after another
    // without a separator check.
    text += String::format("%d,%d,%d;", tile.x, tile.y, tile.z);
}

// Needs gGameMap to be set; callers test it first. A tile off the map stays in the lists and the
// text, but is left out of the box, the placement and the drawing.
bool onMap(const Point3I& tile)
{
    return tile.x >= 0 && tile.x < gGameMap->getWidth() && tile.y >= 0 && tile.y < gGameMap->getHeight() &&
           tile.z >= 0 && tile.z < gGameMap->getFloorCount();
}

/// The centre of the tile's square and its height.
Point3F tileCentre(const Point3I& tile)
{
    // Tiles are one unit wide and the map is centred on the origin: on a map 100 wide, tile 50 has
    // its centre at 0.5 and tile 0 at -49.5. The halving is an integer division, so an odd width
    // rounds down.
    const float x = float(tile.x - gGameMap->getWidth() / 2) + 0.5f;
    const float y = float(tile.y - gGameMap->getHeight() / 2) + 0.5f;
    return Point3F(x, y, gGameMap->getFloorHeight(tile.x, tile.y, tile.z));
}

/// Read once per run, at the first draw of any combat area.
struct OverlayPreferences
{
    bool drawFill = false;
    ColorI fillColor;
    std::int32_t fillMin = 0;
    // The distance from the lowest opacity up to the highest, not the highest itself.
    std::int32_t fillRange = 0;
    bool drawBorder = false;
    ColorI borderColor;
    std::int32_t borderMin = 0;
    std::int32_t borderRange = 0;
    bool pulse = false;
    std::int32_t pulseSeconds = 0;
};

bool gPreferencesRead = false;
OverlayPreferences gPreferences;

std::int32_t alphaRange(std::int32_t min, std::int32_t max)
{
    // A minimum of 40 and a maximum of 120 give 80. A maximum below the minimum gives 0, which
    // makes the pulse a constant opacity. The subtraction is done in 64 bits because script values
    // may lie at the ends of the 32-bit range.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t(max) - min, 0, 255));
}

const OverlayPreferences& overlayPreferences()
{
    // Once read, later changes to the $grid_* variables have no effect until
    // resetOverlayPreferences clears the flag.
    if (gPreferencesRead)
        return gPreferences;
    OverlayPreferences& p = gPreferences;
    p.drawFill = Con::getVariableBool("$grid_drawFillCombatSettings", false);
    p.fillColor = CIO::loadColor3i("$grid_fillClrCombatSettings");
    p.fillMin = Con::getVariableInt("$grid_fillOpacityMinCombatSettings", 0);
    p.fillRange = alphaRange(p.fillMin, Con::getVariableInt("$grid_fillOpacityMaxCombatSettings", 0));
    p.drawBorder = Con::getVariableBool("$grid_drawBorderCombatSettings", false);
    p.borderColor = CIO::loadColor3i("$grid_borderClrCombatSettings");
    p.borderMin = Con::getVariableInt("$grid_borderOpacityMinCombatSettings", 0);
    p.borderRange = alphaRange(p.borderMin, Con::getVariableInt("$grid_borderOpacityMaxCombatSettings", 0));
    p.pulse = Con::getVariableBool("$grid_drawFadeCombatSettings", false);
    p.pulseSeconds = Con::getVariableInt("$grid_fadeFreqCombatSettings", 0);
    gPreferencesRead = true;
    return p;
}
} // namespace

ConcreteClassRep<CombatSettingsData> CombatSettingsData::sClassRep("CombatSettingsData",
                                                                   "TypeCombatSettingsData",
                                                                   &StaticShapeData::sClassRep, "", "",
                                                                   AbstractClassRep::GameGroupMask,
                                                                   AbstractClassRep::DataBlockKind);

const EngineTypeInfo* CombatSettingsData::staticGetType()
{
    // Built on the first call, and the call to the parent's staticGetType makes sure the parent's
    // type exists before this one refers to it, whatever order the files' statics are set up in.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<CombatSettingsData, _Private::_ConcreteClassBase<CombatSettingsData>>>
        sType("CombatSettingsData", &EngineExportScope::root(), "", StaticShapeData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* CombatSettingsData::getType() const
{
    return staticGetType();
}

ConcreteClassRep<CombatSettings> CombatSettings::sClassRep("CombatSettings", "TypeCombatSettings",
                                                           &StaticShape::sClassRep, "", "",
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::NetObjectKind);

const EngineTypeInfo* CombatSettings::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<CombatSettings, _Private::_ConcreteClassBase<CombatSettings>>>
        sType("CombatSettings", &EngineExportScope::root(), "", StaticShape::staticGetType());
    return &*sType;
}

const EngineTypeInfo* CombatSettings::getType() const
{
    return staticGetType();
}

void CombatSettings::initPersistFields()
{
    using M = CombatSettings;
    // All three texts go through setters so that the length limit holds for them. Each setter
    // stores the text itself.
    addGuardedField("tiles", TypeRealString, fieldOffset(&M::mTilesText), &setTilesField, nullptr);
    addGuardedField("tileLockedChars", TypeRealString, fieldOffset(&M::mTileLocksText), &setTileLocksField,
                    nullptr);
    addGuardedField("placementTiles", TypeRealString, fieldOffset(&M::mPlacementTilesText),
                    &setPlacementTilesField, nullptr);
    Parent::registerFields();
}

// Shared by the three setters, with member choosing the text to replace. Null data counts as an
// empty text. The result is false whether the text was stored or refused, since nothing is left
// for the caller to write. The parsed lists are not touched here and keep their old content until
// the next parse.
bool CombatSettings::setTextField(void* object, const char*, const char* data, String CombatSettings::*member)
{
    auto* settings = static_cast<CombatSettings*>(object);
    const char* text = data ? data : "";
    // A longer text would reach the clients cut, and differ from the
    // server's; it is refused instead.
    if (std::strlen(text) > kMaxTextLength)
    {
        CIO::warning("%s - name = %s, the text is longer than %u bytes, kept the old one.",
                     "CombatSettings::setField", settings->nameForLog(), unsigned(kMaxTextLength));
        return false;
    }
    settings->*member = text;
    return false;
}

bool CombatSettings::setTilesField(void* object, const char* index, const char* data)
{
    return setTextField(object, index, data, &CombatSettings::mTilesText);
}

bool CombatSettings::setTileLocksField(void* object, const char* index, const char* data)
{
    return setTextField(object, index, data, &CombatSettings::mTileLocksText);
}

bool CombatSettings::setPlacementTilesField(void* object, const char* index, const char* data)
{
    return setTextField(object, index, data, &CombatSettings::mPlacementTilesText);
}

CombatSettings::CombatSettings() : KrnRegistryObject(typeid(CombatSettings), this) {}

CombatSettings::~CombatSettings() = default;

const char* CombatSettings::nameForLog() const
{
    const char* name = getName();
    return name && *name ? name : "<noname>";
}

bool CombatSettings::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Only the server object parses here; a ghost gets its texts, and parses them, in
    // unpackUpdate.
    if (isServerObject())
    {
        parseTiles();
        parseTileLocks();
        mPlacementTiles = parseTileList(mPlacementTilesText);
    }
    return true;
}

bool CombatSettings::onNewDataBlock(GameBaseData* data, bool reload)
{
    // A datablock of another class fails the cast, which leaves mDataBlock null and refuses the
    // change.
    mDataBlock = dynamic_cast<CombatSettingsData*>(data);
    if (!mDataBlock || !Parent::onNewDataBlock(data, reload))
        return false;
    // Each level of the shape chain tells the datablock's script in turn.
    if (isServerObject())
        mDataBlock->onNewDataBlock(this);
    return true;
}

void CombatSettings::inspectPreApply()
{
    Parent::inspectPreApply();
    // inspectPostApply compares against these copies to find out which texts the edit changed, so
    // this must run before the fields are written.
    mPrevTilesText = mTilesText;
    mPrevTileLocksText = mTileLocksText;
    mPrevPlacementTilesText = mPlacementTilesText;
}

void CombatSettings::inspectPostApply()
{
    const bool tilesChanged = mTilesText != mPrevTilesText;
    const bool locksChanged = mTileLocksText != mPrevTileLocksText;
    if (tilesChanged)
        parseTiles();
    if (locksChanged)
        parseTileLocks();
    const bool placementChanged = mPlacementTilesText != mPrevPlacementTilesText;
    if (placementChanged)
        mPlacementTiles = parseTileList(mPlacementTilesText);
    // A change to the placement tiles alone marks the editor's map as modified but sends nothing,
    // because packUpdate does not carry that text.
    if (placementChanged && !tilesChanged && !locksChanged)
        if (GridEditor* editor = GridEditor::find())
            editor->setModified(true);
    if (tilesChanged || locksChanged)
    {
        if (GridEditor* editor = GridEditor::find())
            editor->setModified(true);
        // One mask covers both texts: a change to either sends the two together.
        markDirtyBits(TilesMask);
    }
    Parent::inspectPostApply();
}

std::vector<Point3I> CombatSettings::parseTileList(const String& text)
{
    std::vector<Point3I> tiles;
    for (const String& entry : CIO::splitString(text.c_str(), ";"))
    {
        // Texts end in a semicolon, and addTiles may begin one with it, so empty pieces are normal
        // and pass without a warning. A malformed entry is reported and dropped while the others
        // are kept, in text order and with any repeats.
        if (entry.isEmpty())
            continue;
        Point3I tile;
        if (readTriple(entry, tile))
            tiles.push_back(tile);
        else
            CIO::warning(kCoordsWarning, kParseTiles, nameForLog());
    }
    return tiles;
}

void CombatSettings::parseTiles()
{
    mTiles = parseTileList(mTilesText);
    // The box is derived from mTiles, so it has to follow each time the list is replaced.
    // Placement tiles and locks have no part in it.
    updateBounds();
}

void CombatSettings::parseTileLocks()
{
    mTileLocks.clear();
    for (const String& entry : CIO::splitString(mTileLocksText.c_str(), ";"))
    {
        if (entry.isEmpty())
            continue;
        const std::vector<String> pair = CIO::splitString(entry.c_str(), "=");
        if (pair.size() != 2)
        {
            CIO::warning("%s - name = %s, wrong char tile lock pair! Should be charID=(x,y,z)", kParseTileLocks,
                         nameForLog());
            continue;
        }
        // "12=(3,4,0)" locks character 12 to tile 3, 4, 0. Text that is not a number reads as 0
        // and is therefore refused by the test for ids below 1.
        CombatTileLock lock;
        lock.charId = readNumber(pair[0].c_str());
        if (lock.charId < 1)
        {
            CIO::warning("%s - name = %s, wrong charID!", kParseTileLocks, nameForLog());
            continue;
        }
        if (!readTriple(pair[1], lock.tile))
        {
            CIO::warning(kCoordsWarning, kParseTileLocks, nameForLog());
            continue;
        }
        mTileLocks.push_back(lock);
    }
}

void CombatSettings::updateBounds()
{
    // Tile heights come from the map, so without a created map the box stays as it was.
    if (!gGameMap || !gGameMap->isCreated())
        return;
    Point3F min(0.0f, 0.0f, 0.0f);
    Point3F max(0.0f, 0.0f, 0.0f);
    bool any = false;
    for (const Point3I& tile : mTiles)
    {
        if (!onMap(tile))
            continue;
        const Point3F centre = tileCentre(tile);
        // The first tile on the map sets both corners. Starting from the zero points instead would
        // stretch every box to the world origin.
        if (!any)
            min = max = centre;
        min.set(std::min(min.x, centre.x), std::min(min.y, centre.y), std::min(min.z, centre.z));
        max.set(std::max(max.x, centre.x), std::max(max.y, centre.y), std::max(max.z, centre.z));
        any = true;
    }
    const Point3F position = getPosition();
    // With no tile on the map, the box falls back to the shape's bounds moved to the object's
    // position, or to that position alone when there is no shape.
    if (!any)
    {
        const TSShape* shape = mDataBlock ? mDataBlock->shapeResource.getPointer() : nullptr;
        if (shape)
        {
            min = shape->bounds.minExtents + position;
            max = shape->bounds.maxExtents + position;
        }
        else
            min = max = position;
    }
    // Centres are widened by half a tile to reach the tiles' edges, then made relative to the
    // object. With centres from x 0.5 to 2.5 and the object at x 10, the box runs from -10 to -7.
    const Point3F half(0.5f, 0.5f, 0.5f);
    setObjBox(Box3F(min - half - position, max + half - position));
    updateWorldBox();
}

bool CombatSettings::addTiles(std::vector<Point3I> tiles)
{
    // Tiles the area already holds are dropped, and nothing changes if none remain. Repeats within
    // the passed list are not looked for, so it should name each tile once.
    std::erase_if(tiles, [this](const Point3I& tile) { return hasTile(tile); });
    if (tiles.empty())
        return false;
    String text = mTilesText;
    // An empty text gets a leading semicolon too, as in ";1,2,0;", which parseTileList skips as an
    // empty piece.
    if (!text.endsWith(";"))
        text += ";";
    for (const Point3I& tile : tiles)
        appendTile(text, tile);
    // Tested before anything is stored, so a refusal leaves the list and the text in agreement.
    // The limit is the one setTextField applies.
    if (text.length() > kMaxTextLength)
        return false;
    mTiles.insert(mTiles.end(), tiles.begin(), tiles.end());
    mTilesText = text;
    markDirtyBits(TilesMask);
    return true;
}

bool CombatSettings::removeTiles(std::vector<Point3I> tiles)
{
    const std::size_t before = mTiles.size();
    for (const Point3I& gone : tiles)
        std::erase_if(mTiles, [&gone](const Point3I& tile) { return tile == gone; });
    // The text is rebuilt from the remaining tiles instead of being cut, so it also comes out in
    // plain form: an entry typed as "(1,2,0)" returns as "1,2,0;".
    String text;
    for (const Point3I& tile : mTiles)
        appendTile(text, tile);
    mTilesText = text;
    markDirtyBits(TilesMask);
    return mTiles.size() != before;
}

bool CombatSettings::hasTile(const Point3I& tile) const
{
    return std::find(mTiles.begin(), mTiles.end(), tile) != mTiles.end();
}

bool CombatSettings::allowsPlacement(std::int32_t charId, const Point3I& tile) const
{
    // A tile may come from either list, but it must also be on the map and passable. A character
    // with a tile lock is refused everywhere, its locked tile included. The order of the tests
    // matters: gGameMap is checked before onMap uses it.
    const bool listed =
        hasTile(tile) || std::find(mPlacementTiles.begin(), mPlacementTiles.end(), tile) != mPlacementTiles.end();
    return !hasTileLock(charId) && listed && gGameMap && onMap(tile) &&
           gGameMap->isTilePassable(TilePoint{tile.x, tile.y}, tile.z);
}

std::vector<Point3I> CombatSettings::getPlacementTiles() const
{
    // A tile named in both lists appears twice in the result.
    std::vector<Point3I> tiles = mTiles;
    tiles.insert(tiles.end(), mPlacementTiles.begin(), mPlacementTiles.end());
    return tiles;
}

bool CombatSettings::hasTileLock(std::int32_t charId) const
{
    return std::any_of(mTileLocks.begin(), mTileLocks.end(),
                       [charId](const CombatTileLock& lock) { return lock.charId == charId; });
}

void CombatSettings::setCombatActive(bool active)
{
    // The flag reaches clients through its own mask, so switching combat on or off does not resend
    // the tile texts. There it decides whether prepareRender shows the overlay.
    mCombatActive = active;
    markDirtyBits(CombatActiveMask);
}

std::uint32_t CombatSettings::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    // unpackUpdate reads in exactly this order: a flag, the two texts if it is set, a second flag,
    // then eight bits. A change on one side needs the same change on the other.
    if (stream->writeFlag((mask & TilesMask) != 0))
    {
        (void)stream->writeString(mTilesText);
        (void)stream->writeString(mTileLocksText);
        // addTiles and removeTiles leave the box alone, so the sender's box catches up with the
        // list here.
        updateBounds();
    }
    if (stream->writeFlag((mask & CombatActiveMask) != 0))
        stream->writeInt(mCombatActive ? 1 : 0, 8);
    return left;
}

void CombatSettings::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError())
        return;
    if (stream->readFlag())
    {
        // Both texts are read into locals first, so a broken packet leaves the old texts and lists
        // whole instead of replacing one of them.
        String tiles;
        String locks;
        if (!stream->readString(tiles) || !stream->readString(locks) || stream->hasError())
        {
            NetConnection::setLastErrorText("Invalid packet (combat area tiles).");
            return;
        }
        mTilesText = tiles;
        mTileLocksText = locks;
        // Parsing the tiles also recomputes the ghost's box.
        parseTiles();
        parseTileLocks();
    }
    if (stream->readFlag())
    {
        const std::int32_t active = stream->readInt(8);
        if (!stream->hasError())
            mCombatActive = active != 0;
    }
}

void CombatSettings::prepareRender(SceneRenderState* state)
{
    if (state->isShadowPass())
        return;
    // While a mission is being edited, the shape is drawn and the overlay is queued whether or not
    // combat is active. In play the shape is not drawn here, and the overlay appears only during
    // combat.
    if (gEditingMission)
        prepareShapeRender(state, true, true);
    else if (!mCombatActive)
        return;
    RenderPassManager* pass = state->getRenderPass();
    if (!pass)
        return;
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_Object);
    inst->objectIndex = -1;
    // Nothing is drawn yet: the delegate holds this object and calls renderObject when the pass
    // reaches the instance.
    inst->renderDelegate = RenderDelegate::fromMethod<&CombatSettings::renderObject>(this);
    pass->addInst(inst);
}

std::uint8_t CombatSettings::pulseAlpha(std::int32_t min, std::int32_t range, bool pulse, std::int32_t seconds,
                                        std::uint32_t timeMs)
{
    // A pulse of no length has no phase; it stays at its lowest.
    if (!pulse || seconds <= 0)
        return static_cast<std::uint8_t>(min);
    const std::uint64_t length = std::uint64_t(seconds) * 1000u;
    // The phase runs from 0 to pi, so one period rises from min to min + range and falls back
    // once. With min 40, range 80 and 2 seconds, the result is 40 at 0 ms, 96 at 500 ms and 120 at
    // 1000 ms.
    const double phase = double(timeMs % length) / double(length) * std::numbers::pi;
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(min + range * std::sin(phase)));
}

void CombatSettings::resetOverlayPreferences()
{
    // Affects every combat area, as they share one set of preferences; the next draw reads the
    // variables again.
    gPreferencesRead = false;
    gPreferences = OverlayPreferences();
}

void CombatSettings::renderObject(DelegateRenderInst*, SceneRenderState*, BaseMatInstance* overrideMaterial)
{
    // Passes that impose their own material get no overlay.
    if (overrideMaterial)
        return;
    const OverlayPreferences& p = overlayPreferences();
    // One time serves both colours, so fill and border pulse in step.
    const std::uint32_t now = Sim::getCurrentTime();
    ColorI fill = p.fillColor;
    fill.alpha = pulseAlpha(p.fillMin, p.fillRange, p.pulse, p.pulseSeconds, now);
    ColorI border = p.borderColor;
    border.alpha = pulseAlpha(p.borderMin, p.borderRange, p.pulse, p.pulseSeconds, now);
    GFXDevice* device = GFXDevice::get();
    if ((!p.drawFill && !p.drawBorder) || !device || !gGameMap || !gGameMap->isCreated())
        return;
    GFXDrawHelper* draw = device->getDrawHelper();
    GFXStateBlockSpec solid = MapObjectDrawing::translucentSpec();
    GFXStateBlockSpec wire = solid;
    wire.fillMode = GFXFillWireframe;
    for (const Point3I& tile : mTiles)
    {
        // This must come before tileCentre, which asks the map for the floor height at the tile.
        if (!onMap(tile))
            continue;
        const Point3F centre = tileCentre(tile);
        // Raised slightly so that the square does not lie in the same plane as the floor and
        // flicker against it.
        const float z = centre.z + 0.05f;
        const Point2F low(centre.x - 0.5f, centre.y - 0.5f);
        const Point2F high(centre.x + 0.5f, centre.y + 0.5f);
        // The fill goes first so that the border is drawn over it.
        if (p.drawFill)
            draw->drawRectAtZ(solid, low, high, z, fill);
        if (p.drawBorder)
            draw->drawRectAtZ(wire, low, high, z, border);
    }
}

ENGINE_EXPORT_CREATE(CombatSettingsData);
ENGINE_EXPORT_STATIC_GET_TYPE(CombatSettingsData);
ENGINE_EXPORT_CREATE(CombatSettings);
ENGINE_EXPORT_STATIC_GET_TYPE(CombatSettings);
