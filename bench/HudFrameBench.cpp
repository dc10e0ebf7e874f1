// The play screen's HUD in a fight of 40:
// - frames: GuiCanvas::renderFrame of the HUD (four hand slots with their
//   pictures, badges and five texts each, hit and action points as text and
//   bars, four ally buttons with their bars, the combat queue strip of 40
//   cards in two rows with portraits, texts, bars and status icons, and an
//   open pop-up menu of 22 entries with their costs) through the Direct3D 9
//   layer on OpenGL, against SDL's renderer drawing the same rectangles,
//   images and texts (DejaVu Sans glyphs from SDL2_ttf in a texture) with
//   SDL_RenderGeometry, building its vertices every frame as the canvas
//   does. Both present through SDL's offscreen video on the same OpenGL
//   driver (llvmpipe on a headless machine). The SDL side's list of what to
//   draw is read from the engine's own HUD once it is laid out, so both draw
//   the same things in the same places; /0 batches the SDL side by texture,
//   /1 draws control by control as the canvas must.
// - queue rebuilds: 1,000 CWindowManager::combatQueueUpdateAll of the 40
//   fighters on a fresh play screen; the first builds the cards, the rest
//   reuse them ("created" counts the controls the other 999 made: 0).
#include "shim/sdlHeaders.h"
#include <SDL2/SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "../tests/support/solidPng.h"
#include "benchFont.h"
#include "sdlGlyphAtlas.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/strings/stringTable.h"
#include "core/mountSystem.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gfx/gfxTextureObject.h"
#include "gui/buttons/guiBitmapButtonCtrl.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/controls/guiTextCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/game/guiProgressCtrl.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "platform/posixVolume.h"
#include "qv/character/character.h"
#include "qv/combat/combatTurn.h"
#include "qv/gameLanguage.h"
#include "qv/gameSystems.h"

namespace
{
namespace fs = std::filesystem;

// These two size the SDL window. The engine's side spells the same 1024 by 768 as text, in the
// video mode and in the extents of PlayGui and RightclickMenu, so all of them have to change
// together.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kFighters = 40;
// Sets both how many RM_item and RM_item_ap controls the script makes and how many items openMenu
// passes, so that the two agree.
constexpr int kMenuEntries = 22;
// Goes into the font profiles of the engine's controls and into TTF_OpenFont, so both sides set
// their text at the same size.
constexpr std::uint32_t kTextSize = 12;

/// The pictures the HUD names, each of one colour, in a folder of its own.
fs::path writeArt()
{
    // The process id keeps two runs at the same time out of each other's folder. Scenes within one
    // process reuse the name one after another, each removing the folder when it is destroyed.
    const fs::path folder = fs::temp_directory_path() / ("quenor_hud_bench_" + std::to_string(getpid()));
    const auto put = [&folder](const std::string& name, std::uint32_t w, std::uint32_t h, ColorI color)
    {
        // An ofstream does not make missing directories, so the parents must exist before the file
        // is opened.
        fs::create_directories((folder / name).parent_path());
        std::ofstream(folder / name, std::ios::binary) << test::solidPngBytes(w, h, color);
    };
    // Only red and blue vary: face 0 is (0, 90, 200) and face 3 is (180, 90, 80). The fighters
    // share the four faces by their index modulo 4.
    for (int i = 0; i < 4; ++i)
        put("art/gui/portraits/hb_face" + std::to_string(i) + ".png", 64, 64,
            ColorI(std::uint8_t(60 * i), 90, std::uint8_t(200 - 40 * i)));
    for (const char* name : {"st_armorpenalty", "st_bleeding", "st_burned", "st_crippled", "st_netted", "st_poisoned",
                             "st_statpenalty", "st_antidote", "st_neurostim", "st_berserk"})
        put(std::string("art/gui/panels/") + name + ".png", 16, 16, ColorI(200, 40, 40));
    // 20 by 10 is also the size at which collect places the badges, so they are copied to the SDL
    // side unscaled.
    for (const char* name : {"icon_poison", "icon_masterwork", "icon_hardened", "icon_lightened", "icon_reinforced",
                             "icon_corroding", "icon_serrated_edge", "icon_sharpened", "icon_loaded",
                             "icon_schematics"})
        put(std::string("art/gui/panels/") + name + ".png", 20, 10, ColorI(20, 210, 230));
    put("art/gui/portraits/hover_enemy.png", 16, 16, ColorI(255, 0, 0));
    put("art/gui/portraits/hover_ally.png", 16, 16, ColorI(0, 255, 0));
    put("art/hb_sword.png", 96, 96, ColorI(180, 180, 190));
    put("art/hb_button.png", 96, 32, ColorI(70, 70, 100));
    return folder;
}

/// The play screen: the strip's holder and templates, the main panel.
std::string playGuiScript()
{
    // Kept apart from controlScript so that the rebuild benchmark can delete PlayGui and evaluate
    // this text again. It names the Hb profiles, which must already exist. HbMainPanel is closed
    // at the end of this literal while PlayGui stays open, so the controls appended below are
    // PlayGui's children and come after the panel.
    std::string s =
        "new GuiControl(PlayGui) { profile = HbPass; extent = \"1024 768\";"
        "  new GuiControl(HbQueueHolder) { profile = HbPass; extent = \"1024 160\";"
        "    new GuiStackControl(PG_CombatQueue) { profile = HbPass; position = \"0 4\"; "
        "      dynamicNonStackExtent = true; changeChildSizeToFit = false; }; };"
        "  new GuiControl(HbTemplates) { profile = HbPass; visible = false;"
        "    new GuiStackControl(PG_CombatQueueRow) { profile = HbPass; stackingType = \"Horizontal\"; "
        "      dynamicNonStackExtent = true; changeChildSizeToFit = false; };"
        "    new GuiControl(PG_CombatQueueItem) { profile = HbPass; extent = \"48 72\";"
        "      new fbScriptLayerCtrl() { internalName = \"script_layer\"; profile = HbPass; extent = \"48 72\";"
        "        new GuiBitmapCtrl() { internalName = \"portrait\"; profile = HbPass; extent = \"48 44\"; };"
        "        new GuiTextCtrl() { internalName = \"hp\"; profile = HbText; position = \"0 46\"; extent = \"48 14\"; };"
        "        new GuiProgressCtrl() { internalName = \"progress\"; profile = HbBar; position = \"0 62\"; "
        "          extent = \"48 8\"; }; };"
        "      new GuiControl() { internalName = \"status_icon_container\"; profile = HbPass; extent = \"48 12\"; };"
        "      new GuiBitmapCtrl() { internalName = \"combat_marker\"; profile = HbPass; extent = \"12 12\"; "
        "        visible = false; }; };"
        "    new GuiControl(PG_CombatQueueSepItem) { profile = HbPanel; extent = \"8 72\"; }; };"
        "  new GuiControl(PG_CombatQueueStorage) { profile = HbPass; visible = false; };"
        "  new GuiControl(HbMainPanel) { profile = HbPanel; position = \"0 600\"; extent = \"1024 168\"; };";
    const char* slots[] = {"left_hand_image", "right_hand_image", "slot1_image", "slot2_image"};
    // The slots start at x 300, 430, 560 and 690. Each is 120 wide, which leaves 10 pixels between
    // them and ends the last at 810, left of the texts at 830.
    for (int i = 0; i < 4; ++i)
        s += std::string("new fbItemBitmapCtrl(") + slots[i] + ") { profile = HbText; position = \"" +
             std::to_string(300 + i * 130) + " 620\"; extent = \"120 120\"; bitmap = \"art/hb_sword\"; };";
    s += "new GuiTextCtrl(HP) { profile = HbText; position = \"830 620\"; extent = \"90 16\"; text = \"20/20 HP\"; };"
         "new GuiTextCtrl(AP) { profile = HbText; position = \"830 660\"; extent = \"90 16\"; text = \"8/12 AP\"; };"
         "new GuiProgressCtrl(HP_progress) { profile = HbBar; position = \"830 640\"; extent = \"180 10\"; };"
         "new GuiProgressCtrl(AP_progress) { profile = HbBar; position = \"830 680\"; extent = \"180 10\"; };"
         "new GuiBitmapCtrl(PG_portrait) { profile = HbPass; position = \"10 610\"; extent = \"120 150\"; "
         "  bitmap = \"art/gui/portraits/hb_face0\"; };";
    // The buttons start at y 610, 648, 686 and 724 and are 32 high, so the last ends at 756,
    // inside the 768 of the screen. Each bar is a child of its button and is placed relative to
    // it.
    for (int i = 0; i < 4; ++i)
        s += "new GuiBitmapButtonTextCtrl(PG_btn_ally" + std::to_string(i) +
             ") { profile = HbText; position = \"140 " + std::to_string(610 + i * 38) +
             "\"; extent = \"140 32\"; bitmap = \"art/hb_button\"; text = \"Companion " + std::to_string(i) +
             "\";"
             "  new GuiProgressCtrl() { internalName = \"hp\"; profile = HbBar; position = \"4 24\"; "
             "extent = \"132 6\"; }; };";
    // Closes PlayGui, which has been open since the first line of the script.
    return s + "};";
}

std::string controlScript()
{
    // Spliced into the two profiles that carry text or bars, HbText and HbBar. The other profiles
    // name no font.
    const std::string font = std::string("fontType = \"") + bench::kFaceName +
                             "\"; fontSize = " + std::to_string(kTextSize) + ";";
    // The order matters: the group and the profiles come first, because the controls after them
    // refer to the profiles by name.
    std::string s =
        "new SimGroup(GuiGroup);"
        "new GuiControlProfile(GuiDefaultProfile) { border = 0; modal = true; };"
        "new GuiControlProfile(GuiTooltipProfile);"
        "new GuiControlProfile(HbPass) { modal = false; border = 0; };"
        "new GuiControlProfile(HbPanel) { opaque = true; fillColor = \"30 30 40\"; border = 0; };"
        "new GuiControlProfile(HbText) { fontColor = \"255 255 255\"; border = 0; " + font + " };"
        "new GuiControlProfile(HbBar) { opaque = true; fillColor = \"200 30 30\"; border = 0; " + font + " };"
        "new GuiControlProfile(HbMenuBg) { opaque = true; fillColor = \"60 20 60\"; border = 0; };" +
        playGuiScript();
    // The menu is a tree of its own beside PlayGui, which is why hudPrimitives collects the two
    // separately. RM_bg is left open here to take the entries as children.
    s += "new GuiControl(RightclickMenu) { profile = HbPass; extent = \"1024 768\";"
         "  new GuiControl(RM_bg) { profile = HbMenuBg;"
         "    new GuiControl(RM_corner_lwr) { profile = HbPass; extent = \"10 6\"; };";
    // Entry names count from 1, so the last pair is RM_item_ap22 and RM_item22. They start hidden,
    // and collect passes over those that are still hidden.
    for (int i = 1; i <= kMenuEntries; ++i)
        s += "new fbTextCtrl(RM_item_ap" + std::to_string(i) + ") { profile = HbText; visible = false; };";
    for (int i = 1; i <= kMenuEntries; ++i)
        s += "new fbHLMLTextCtrl(RM_item" + std::to_string(i) + ") { profile = HbText; position = \"8 4\"; "
             "visible = false; };";
    // Closes RM_bg and then RightclickMenu.
    s += "}; };";
    // Makes the variables $hbTip0 to $hbTip9. The constructor hands their prefix to
    // loadStringCollection, so this script has to be evaluated before that call.
    for (int i = 0; i < 10; ++i)
        s += "$hbTip" + std::to_string(i) + " = \"Status " + std::to_string(i) + "\";";
    return s;
}

/// The console, the simulation, the game's managers with 40 fighters in
/// combat (every third bleeding, every fourth crippled, every fifth netted),
/// the HUD's controls filled as the panel fills them, the strip built and,
/// with a canvas (which makes the device and the window), the menu open.
class HudScene
{
public:
    // Without a canvas the scene makes no window here, wakes PlayGui directly and leaves the menu
    // closed, which is all the rebuild benchmark needs.
    explicit HudScene(bool withCanvas)
    {
        mArt = writeArt();
        Con::initScriptEngine();
        Sim::init();
        // Both settings have to be in place before the script below creates the canvas, since that
        // is what makes the device and the window.
        Con::setVariable("$pref::Video::displayDevice", "D3D9");
        Con::setVariable("$pref::Video::mode", "1024 768 false 32 60 0");
        // The drive the program mounts at start-up, under which the user's
        // folder (saves, font cache) is named.
        Quenor::FS::MountSystem& mounts = Quenor::FS::getMountSystem();
        if (mounts.getFileSystem(Quenor::Path("c:/")).isNull())
        {
            // Mounted only when nothing answers for c:/ yet. Otherwise mDrive stays null, which
            // tells the destructor that the drive is not this scene's to unmount.
            mDrive = Platform::createNativeFS(String("C:/"));
            mounts.mount(String("C"), mDrive);
        }
        // The working directory belongs to the whole process and several scenes follow one another
        // in it, so the old value is kept for the destructor to put back.
        mSavedCwd = Quenor::FS::getMountSystem().getCwd();
        mArtFolder = new Quenor::Posix::PosixFileSystem(String(mArt.string().c_str()));
        Quenor::FS::getMountSystem().mount(String("hudbench"), mArtFolder);
        // The scripts give relative picture names such as art/hb_sword. With this as the working
        // directory they are looked up in the folder that writeArt filled.
        Quenor::FS::getMountSystem().setCwd(Quenor::Path("hudbench:/"));
        // The managers are made before GameLanguage, CGC and CWindowManager are first fetched
        // through their get calls below.
        mSystems = std::make_unique<CGameSystems>();
        Con::evaluateText(controlScript().c_str());
        GameLanguage::get()->loadStringCollection(String("Status Effect Icon Tooltips"), "hbTip");

        CGC* controller = CGC::get();
        for (int i = 0; i < kFighters; ++i)
        {
            auto fighter = std::make_unique<CCharacter>();
            // The ids run from 1 to 40 and must match those put in the initiative order below,
            // which also uses i + 1.
            fighter->setID(i + 1);
            fighter->setName(("Fighter " + std::to_string(i + 1)).c_str());
            fighter->setMaxHpMod(30);
            // Hit points run from 10 to 29 and then start over at the 21st fighter, so the cards
            // show differing numbers and bar lengths.
            fighter->setHP(10 + i % 20);
            fighter->setPortrait(("hb_face" + std::to_string(i % 4)).c_str());
            // Over 40 fighters this gives 14 bleeding, 10 crippled and 8 netted. Fighter 1 (i = 0)
            // has all three, since the next index divisible by 3, 4 and 5 would be 60, while
            // fighter 2 has none.
            if (i % 3 == 0)
                fighter->addBleeding(2, 3, 1);
            if (i % 4 == 0)
                fighter->setCrippledTurns(2);
            if (i % 5 == 0)
                fighter->setNettedTurns(1);
            // The controller gets a plain pointer and mFighters keeps the ownership. Moving the
            // unique_ptr on the next line does not move the character, so the pointer stays good.
            controller->mCharacters.push_back(fighter.get());
            mFighters.push_back(std::move(fighter));
        }
        controller->mInCombat = true;
        CombatTurn& turn = controller->mCombatTurn;
        turn.mInitiativeOrder.clear();
        for (int i = 0; i < kFighters; ++i)
            turn.mInitiativeOrder.push_back({i + 1, 0});
        // Index 0 makes the fighter with id 1 the active one.
        turn.mActiveIndex = 0;

        if (withCanvas)
        {
            Con::evaluateText("new GuiCanvas(Canvas); Canvas.setContent(PlayGui);");
            // Stays null if no such canvas was made, so the benchmarks test mCanvas before they
            // draw.
            mCanvas = dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas"));
        }
        else if (auto* play = dynamic_cast<GuiControl*>(Sim::lookupObject("PlayGui")))
            play->awaken();
        windows().initTextureHandles();
        fillPanel();
        // Needs the fighters, the initiative order and the PlayGui controls, all set up above. For
        // the frame benchmarks this builds the cards before any frame is drawn.
        windows().combatQueueUpdateAll();
        if (mCanvas)
            openMenu();
    }
    // Takes things down roughly in the reverse order of the constructor, because the next
    // benchmark sets the same process-wide engine up again.
    ~HudScene()
    {
        // The controller's list holds plain pointers to the fighters, so it is emptied before they
        // are destroyed, and while mSystems still exists.
        CGC::get()->mCharacters.clear();
        mFighters.clear();
        mSystems.reset();
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        // The folder is unmounted before its files are deleted at the end.
        Quenor::FS::getMountSystem().unmountFileSystem(mArtFolder);
        if (!mDrive.isNull())
            Quenor::FS::getMountSystem().unmountFileSystem(mDrive);
        Quenor::FS::getMountSystem().setCwd(mSavedCwd);
        Con::shutdownScriptEngine();
        // With an error_code remove_all reports a failure there and does not throw for it, which
        // matters in a destructor. A folder left behind does not fail the benchmark.
        std::error_code ignored;
        fs::remove_all(mArt, ignored);
    }
    // A scene stands for process-wide state that its destructor tears down, so a copy would tear
    // it down twice.
    HudScene(const HudScene&) = delete;
    HudScene& operator=(const HudScene&) = delete;

    // Dereferences the manager without a test, so it is meant for use while a scene is alive.
    static CWindowManager& windows() { return *CWindowManager::get(); }

    // Found by name in the simulation and not deleted by this class. Null for a scene made without
    // a canvas.
    GuiCanvas* mCanvas = nullptr;

private:
    /// What the panel's refresh leaves in the slots: texts in all five
    /// places, two numbered badges above and one below.
    static void fillPanel()
    {
        // A name that finds no slot control is passed over, so the HUD is then filled only in
        // part.
        for (const char* name : {"left_hand_image", "right_hand_image", "slot1_image", "slot2_image"})
        {
            auto* slot = dynamic_cast<fbItemBitmapCtrl*>(Sim::lookupObject(name));
            if (!slot)
                continue;
            slot->setSlotText(fbItemBitmapCtrl::TopLeft, "Power attack");
            slot->setSlotText(fbItemBitmapCtrl::TopRight, "4 AP");
            slot->setSlotText(fbItemBitmapCtrl::BottomLeft, "2");
            slot->setSlotText(fbItemBitmapCtrl::BottomRight, "6-12");
            slot->setSlotText(fbItemBitmapCtrl::BottomCenter, "Iron bolts: 5/8");
            slot->setBadge(fbItemBitmapCtrl::BadgePoison, String("3"), true);
            slot->setBadge(fbItemBitmapCtrl::BadgeSharpened, String("2"), true);
            slot->setBadge(fbItemBitmapCtrl::BadgeSchematics, String(), false);
        }
        Con::evaluateText("HP_progress.setValue(0.66); AP_progress.setValue(0.5);");
        // The four bars share the internal name hp, so each is looked for under its own button and
        // not by a global name.
        for (int i = 0; i < 4; ++i)
            if (auto* button = dynamic_cast<GuiControl*>(Sim::lookupObject(("PG_btn_ally" + std::to_string(i)).c_str())))
                if (auto* bar = dynamic_cast<GuiProgressCtrl*>(
                        button->findObjectByInternalName(StringTable::get().insert("hp"), true)))
                    bar->setValue("0.8");
    }
    void openMenu()
    {
        std::vector<CWindowManager::PlayguiMenuItem> items(kMenuEntries);
        for (int i = 0; i < kMenuEntries; ++i)
        {
            items[std::size_t(i)].text = String::format("Attack mode number %d", i + 1);
            // Costs go through 1 to 5 AP and repeat: the fifth entry costs 5 AP and the sixth 1 AP
            // again.
            items[std::size_t(i)].apText = String::format("%d AP", 1 + i % 5);
        }
        Point2I at(600, 590);
        windows()._startPlayguiMenu(items, at);
    }

    // Created by writeArt and removed with all its contents by the destructor.
    fs::path mArt;
    // Held so that the destructor can unmount exactly this file system.
    Quenor::FS::FileSystemRef mArtFolder;
    // Null when the drive was already mounted before this scene.
    Quenor::FS::FileSystemRef mDrive;
    Quenor::Path mSavedCwd;
    std::unique_ptr<CGameSystems> mSystems;
    // Owns the characters that the controller's list and, by id, the initiative order refer to.
    std::vector<std::unique_ptr<CCharacter>> mFighters;
};

/// The strip's rows in use.
double shownRows()
{
    // A missing strip gives 0 through the loop's condition. Hidden rows are not counted, so the
    // result is the rows on show and not the rows that exist.
    auto* strip = dynamic_cast<GuiControl*>(Sim::lookupObject("PG_CombatQueue"));
    int rows = 0;
    for (std::uint32_t i = 0; strip && i < strip->size(); ++i)
        if (auto* row = dynamic_cast<GuiControl*>(strip->at(i)); row && row->isVisible())
            ++rows;
    return rows;
}

void HudFrameD3D9OnOpenGL(benchmark::State& state)
{
    // Has to be set before the scene creates its window, because SDL reads the variable when its
    // video starts. The last argument replaces a value already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    HudScene scene(true);
    // SkipWithError does not leave the function by itself, so the return is needed to keep the
    // code below from using a null canvas or device.
    if (!scene.mCanvas || !scene.mCanvas->getPlatformWindow() || !GFXDevice::get())
    {
        state.SkipWithError("no Direct3D 9 device on OpenGL");
        return;
    }
    // One frame outside the timed loop, so that what the first draw has to load is not measured.
    scene.mCanvas->renderFrame(false);
    for (auto _ : state)
        scene.mCanvas->renderFrame(false);
    state.SetItemsProcessed(state.iterations());
    // A rate counter is divided by the elapsed time: 300 frames in 2 seconds are shown as 150.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = static_cast<double>(GFXDevice::get()->getDeviceStatistics().drawCalls);
    state.counters["cards"] = static_cast<double>(HudScene::windows().mQueueShown.size());
    state.counters["rows"] = shownRows();
}

// ---- The same on SDL's renderer -------------------------------------------------

/// One thing to draw: a fill, a picture of one of the engine's textures, or
/// a text, in screen pixels; control marks the first of a control's.
struct Primitive
{
    enum Kind
    {
        Fill,
        Image,
        Text
    } kind = Fill;
    // Already in screen coordinates, so SDL can draw the list without knowing the tree of
    // controls.
    SDL_FRect rect{};
    SDL_Color color{};
    // Serves only as a key to tell pictures apart. The scene that held the texture is gone by the
    // time SDL draws, so it must not be dereferenced.
    const void* texture = nullptr;
    // Copied while the engine's texture still exists, to make an SDL texture of the same size
    // later.
    Point2I textureSize;
    std::string text;
    // In control order this is where the SDL side draws what it has gathered so far before going
    // on.
    bool control = false;
};

// Leaves the texture null, the text empty and the control mark off. The callers fill in what their
// kind needs.
Primitive primitive(Primitive::Kind kind, const SDL_FRect& rect, SDL_Color color)
{
    Primitive p;
    p.kind = kind;
    p.rect = rect;
    p.color = color;
    return p;
}

void addImage(std::vector<Primitive>& out, GFXTextureObject* texture, const RectI& r)
{
    // A control whose picture did not load adds nothing, so it does not count as an image either.
    if (!texture)
        return;
    // White leaves the texture's own colours unchanged, since SDL multiplies them by the vertex
    // colour.
    Primitive p = primitive(Primitive::Image, SDL_FRect{float(r.point.x), float(r.point.y), float(r.extent.x), float(r.extent.y)}, SDL_Color{255, 255, 255, 255});
    p.texture = texture;
    p.textureSize = Point2I(std::int32_t(texture->getWidth()), std::int32_t(texture->getHeight()));
    out.push_back(p);
}

void addText(std::vector<Primitive>& out, const char* text, const RectI& r)
{
    // Empty slots and labels add no primitive, so the "texts" counter covers only texts with
    // characters in them.
    if (!text || !*text)
        return;
    Primitive p = primitive(Primitive::Text, SDL_FRect{float(r.point.x), float(r.point.y), float(r.extent.x), float(r.extent.y)}, SDL_Color{255, 255, 255, 255});
    p.text = text;
    out.push_back(p);
}

/// What the visible controls under the control draw, in drawing order.
void collect(GuiControl& control, std::vector<Primitive>& out)
{
    // Returns before the children are visited, so a hidden parent hides its whole subtree. This
    // keeps the templates under HbTemplates out of the list.
    if (!control.isVisible())
        return;
    const RectI r(control.toGlobalCoord(Point2I(0, 0)), control.getExtent());
    // Remembers where this control's own primitives begin. It is an index because push_back may
    // move the vector's elements.
    const std::size_t first = out.size();
    const SDL_FRect box{float(r.point.x), float(r.point.y), float(r.extent.x), float(r.extent.y)};
    GuiControlProfile* profile = control.getControlProfile();
    // The background comes before the control's picture and text, as it lies beneath them. Its
    // alpha is fixed at 255.
    if (profile && profile->mOpaque)
    {
        const ColorI& c = profile->mFillColor;
        out.push_back(primitive(Primitive::Fill, box, SDL_Color{c.red, c.green, c.blue, 255}));
    }
    // The first matching cast decides. A dynamic_cast also succeeds for a base class, so a class
    // derived from one tested further down has to be tested before it.
    if (auto* slot = dynamic_cast<fbItemBitmapCtrl*>(&control))
    {
        addImage(out, slot->getBitmapTexture(), r);
        const auto& badges = fbItemBitmapCtrl::getBadgeTextures();
        // Upper badges start 2 pixels in and advance by 22, the width of 20 and a gap of 2. In the
        // slot at x 300 they lie at 302 and 324. A badge with an index outside the table takes no
        // space.
        std::int32_t x = r.point.x + 2;
        for (const ItemIconBadge& badge : slot->getUpperBadges())
            if (badge.index >= 0 && std::size_t(badge.index) < badges.size())
            {
                addImage(out, badges[std::size_t(badge.index)].getPointer(), RectI(x, r.point.y + 18, 20, 10));
                x += 22;
            }
        // Placed 30 above the bottom edge: in a slot 120 high the badge covers 90 to 100, clear of
        // the lower text row that starts at 104.
        for (const ItemIconBadge& badge : slot->getLowerBadges())
            if (badge.index >= 0 && std::size_t(badge.index) < badges.size())
                addImage(out, badges[std::size_t(badge.index)].getPointer(),
                         RectI(r.point.x + 2, r.point.y + r.extent.y - 30, 20, 10));
        // The row follows from the slot's number: even numbers go to the top and odd ones to the
        // bottom. A slot at y 620 and 120 high has its rows at 620 and 724.
        for (std::int32_t s = 0; s < fbItemBitmapCtrl::SlotCount; ++s)
            addText(out, slot->getSlotText(fbItemBitmapCtrl::Slot(s)),
                    RectI(r.point.x, r.point.y + (s % 2) * (r.extent.y - 16), r.extent.x, 16));
    }
    else if (auto* bitmap = dynamic_cast<GuiBitmapCtrl*>(&control))
        addImage(out, bitmap->getBitmapTexture(), r);
    else if (auto* button = dynamic_cast<GuiBitmapButtonTextCtrl*>(&control))
    {
        addImage(out, button->getTextures(0).mTextureNormal.getPointer(), r);
        addText(out, button->getText(), r);
    }
    else if (auto* progress = dynamic_cast<GuiProgressCtrl*>(&control))
    {
        const ColorI& c = profile->mFillColor;
        SDL_FRect bar = box;
        // The progress is a fraction of the width: a bar 180 wide at 0.5 is drawn 90 wide.
        bar.w *= progress->getProgress();
        out.push_back(primitive(Primitive::Fill, bar, SDL_Color{c.red, c.green, c.blue, 255}));
    }
    else if (auto* text = dynamic_cast<GuiTextCtrl*>(&control))
        addText(out, text->getText(), r);
    else if (auto* markup = dynamic_cast<GuiMLTextCtrl*>(&control))
        addText(out, markup->getTextUtf8().c_str(), r);
    // Marked before the children are visited, so the mark falls on this control's own first
    // primitive and each child that draws sets its own. A control that drew nothing leaves no
    // mark.
    if (out.size() > first)
        out[first].control = true;
    // Children follow their parent in the list and so are drawn over it.
    for (std::uint32_t i = 0; i < control.size(); ++i)
        if (auto* child = dynamic_cast<GuiControl*>(control.at(i)))
            collect(*child, out);
}

/// The HUD as the engine lays it out and draws it (on its device, which
/// loads the textures), the menu open over it; by kind, how many of each.
std::vector<Primitive> hudPrimitives(std::map<Primitive::Kind, int>& kinds)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The scene lives only within this function. The engine is shut down again on return, before
    // SdlHudFrame starts SDL for itself, and the list outlives it because rectangles, sizes and
    // texts are copies.
    HudScene scene(true);
    std::vector<Primitive> out;
    if (!scene.mCanvas)
        return out;
    // Must come before collect, which reads the positions and the textures that this frame leaves
    // behind.
    scene.mCanvas->renderFrame(false);
    // PlayGui goes first so that the menu's primitives come later and lie over it.
    for (const char* name : {"PlayGui", "RightclickMenu"})
        if (auto* screen = dynamic_cast<GuiControl*>(Sim::lookupObject(name)))
            collect(*screen, out);
    for (const Primitive& p : out)
        ++kinds[p.kind];
    return out;
}

std::string printableAscii()
{
    // From space (32) to tilde (126) these are 95 characters. The counter stops at 127, which
    // still fits a signed char.
    std::string characters;
    for (char c = ' '; c <= '~'; ++c)
        characters += c;
    return characters;
}

void quad(std::vector<SDL_Vertex>& out, const SDL_FRect& d, float u0, float v0, float u1, float v1, SDL_Color c)
{
    // The corners are a top left, b top right, e bottom left and f bottom right.
    const SDL_Vertex a{{d.x, d.y}, c, {u0, v0}}, b{{d.x + d.w, d.y}, c, {u1, v0}}, e{{d.x, d.y + d.h}, c, {u0, v1}},
        f{{d.x + d.w, d.y + d.h}, c, {u1, v1}};
    // Two triangles, a b e and b f e. The corners b and e are written twice because
    // SDL_RenderGeometry is called without indices and then takes the vertices three at a time.
    out.insert(out.end(), {a, b, e, b, f, e});
}

void SdlHudFrame(benchmark::State& state)
{
    std::map<Primitive::Kind, int> kinds;
    // Fills kinds as well, for the counters at the end. All of the engine's work happens here,
    // outside the timed loop.
    const std::vector<Primitive> primitives = hudPrimitives(kinds);
    if (primitives.empty())
    {
        state.SkipWithError("no HUD to copy");
        return;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // SDL reads this hint when the renderer is created, so it has to be set before that.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0)
    {
        state.SkipWithError("no SDL video or SDL2_ttf");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    TTF_Font* font = TTF_OpenFont(bench::kFaceFile, int(kTextSize));
    // Either failure goes past the drawing to the shared clean-up below, which tests each object
    // before releasing it.
    if (!renderer || !font)
        state.SkipWithError("no SDL renderer or font");
    else
    {
        // A texture of the same size for each of the engine's.
        std::map<const void*, SDL_Texture*> textures;
        // One SDL texture for each distinct key: the four hand slots name the same picture, and a
        // texture that several primitives share is made once.
        for (const Primitive& p : primitives)
            if (p.kind == Primitive::Image && !textures.count(p.texture))
            {
                SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                                         p.textureSize.x, p.textureSize.y);
                // One solid colour stands in for the picture's contents, and only the size is
                // taken over from the engine's texture.
                std::vector<Uint32> pixels(std::size_t(p.textureSize.x) * std::size_t(p.textureSize.y),
                                           0xFF8080C0u);
                // The pitch is in bytes, four to a pixel: 384 for a picture 96 wide.
                SDL_UpdateTexture(texture, nullptr, pixels.data(), p.textureSize.x * 4);
                SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
                textures[p.texture] = texture;
            }
        const bench::GlyphAtlas atlas = bench::makeGlyphAtlas(renderer, font, printableAscii());
        // Argument 0 gathers the whole frame into one flush, while 1 flushes before each control
        // that draws.
        const bool inControlOrder = state.range(0) != 0;
        std::vector<SDL_Vertex> fills, text;
        // Kept across frames. A flush empties the vectors but leaves the entries, so later frames
        // find each texture's vector again.
        std::map<SDL_Texture*, std::vector<SDL_Vertex>> images;
        // Draws fills, then pictures, then texts, which is the layering within one control. With
        // argument 0 the same order holds for the whole frame, so there all the texts lie over all
        // the pictures, whichever control they belong to.
        const auto flush = [&]
        {
            if (!fills.empty())
                SDL_RenderGeometry(renderer, nullptr, fills.data(), int(fills.size()), nullptr, 0);
            for (auto& [texture, vertices] : images)
                if (!vertices.empty())
                {
                    SDL_RenderGeometry(renderer, texture, vertices.data(), int(vertices.size()), nullptr, 0);
                    vertices.clear();
                }
            if (!text.empty())
                SDL_RenderGeometry(renderer, atlas.texture, text.data(), int(text.size()), nullptr, 0);
            // Clearing keeps the vectors' memory, so the vertices are rebuilt each time but the
            // storage need not grow again.
            fills.clear();
            text.clear();
        };
        std::size_t drawn = 0;
        for (auto _ : state)
        {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            for (const Primitive& p : primitives)
            {
                // Draws the earlier controls before the first primitive of this one is added. At
                // the start of a frame there is nothing gathered and the call draws nothing.
                if (p.control && inControlOrder)
                    flush();
                switch (p.kind)
                {
                case Primitive::Fill:
                    // Fills are drawn without a texture, so their texture coordinates are not
                    // used.
                    quad(fills, p.rect, 0, 0, 0, 0, p.color);
                    break;
                case Primitive::Image:
                    quad(images[textures[p.texture]], p.rect, 0, 0, 1, 1, p.color);
                    break;
                case Primitive::Text:
                {
                    float pen = p.rect.x;
                    // Centres the line in its rectangle: a row 16 high with an atlas 14 high
                    // starts 1 pixel down.
                    const float top = p.rect.y + (p.rect.h - float(atlas.height)) / 2;
                    for (char c : p.text)
                    {
                        // A character that is not in the atlas is left out and does not move the
                        // pen.
                        const auto glyph = atlas.glyphs.find(c);
                        if (glyph == atlas.glyphs.end())
                            continue;
                        const SDL_Rect& s = glyph->second.source;
                        // Texture coordinates are fractions of the atlas: a glyph at x 50 and 10
                        // wide in an atlas 500 wide runs from 0.1 to 0.12.
                        quad(text, SDL_FRect{pen, top, float(s.w), float(s.h)}, float(s.x) / float(atlas.width),
                             float(s.y) / float(atlas.height), float(s.x + s.w) / float(atlas.width),
                             float(s.y + s.h) / float(atlas.height), p.color);
                        // The pen moves by the glyph's advance, which may differ from the width of
                        // its picture.
                        pen += float(glyph->second.advance);
                    }
                    break;
                }
                }
            }
            // Draws what is still gathered: the last control with argument 1, the whole frame with
            // argument 0.
            flush();
            SDL_RenderPresent(renderer);
            drawn = primitives.size();
        }
        state.SetItemsProcessed(state.iterations());
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["fills"] = kinds[Primitive::Fill];
        state.counters["images"] = kinds[Primitive::Image];
        state.counters["texts"] = kinds[Primitive::Text];
        benchmark::DoNotOptimize(drawn);
        // The textures belong to the renderer, so they are destroyed while it still exists.
        for (auto& [key, texture] : textures)
            SDL_DestroyTexture(texture);
        SDL_DestroyTexture(atlas.texture);
    }
    // The font has to be closed before TTF_Quit, and the renderer goes before its window.
    if (font)
        TTF_CloseFont(font);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
}

// ---- Rebuilding the strip -------------------------------------------------------

void CombatQueueUpdateAll1000(benchmark::State& state)
{
    // No canvas, as the strip is rebuilt here without drawing a frame.
    HudScene scene(false);
    std::int64_t createdAfterFirst = 0;
    for (auto _ : state)
    {
        // Deleting and rebuilding PlayGui is left out of the time. It also removes the cards of
        // the previous iteration, so each iteration starts without any.
        state.PauseTiming();
        // A fresh play screen: the first rebuild finds its controls and
        // makes the cards.
        Con::evaluateText(("PlayGui.delete();" + playGuiScript()).c_str());
        state.ResumeTiming();
        HudScene::windows().combatQueueUpdateAll();
        // The next free object id is taken after the first rebuild. New simulation objects take
        // their ids from this counter, so its growth over the other 999 calls is the number of
        // objects they made: from 5200 to 5200 is 0, to 5203 is 3.
        const std::int64_t afterFirst = std::int64_t(Sim::getNextObjectId());
        // Starts at 1 because the first of the 1,000 calls is made above.
        for (int call = 1; call < 1000; ++call)
            HudScene::windows().combatQueueUpdateAll();
        // Summed over all iterations and not averaged, so a single control made in any of them
        // shows in the counter.
        createdAfterFirst += std::int64_t(Sim::getNextObjectId()) - afterFirst;
    }
    // Counts single rebuilds, so the items per second are calls and not rounds of 1,000.
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["created"] = static_cast<double>(createdAfterFirst);
    state.counters["cards"] = static_cast<double>(HudScene::windows().mQueueShown.size());
}
} // namespace

// The drawing itself runs on the driver's threads: frames are timed by the
// wall clock.
BENCHMARK(HudFrameD3D9OnOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();
// The two arguments run as separate benchmarks, SdlHudFrame/0 and SdlHudFrame/1, and each builds
// its own list from a new scene.
BENCHMARK(SdlHudFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Draws no frames, so it stays on the library's default CPU time and does not ask for the wall
// clock.
BENCHMARK(CombatQueueUpdateAll1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
