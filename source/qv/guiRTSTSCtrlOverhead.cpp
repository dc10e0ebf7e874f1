// The play view's floating texts over units: what a character says, and
// the damage lines of a fight that stay, then rise and fade.
#include <algorithm>

#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "krn_common/gameIO.h"
#include "qv/gameSystems.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/units/rtsUnit.h"
#include "scene/sceneObject.h"

namespace
{
/// The three timings, read once per run on first use.
struct OverheadTimings
{
    // Times are in the unit of Sim::getCurrentTime(), since renderOverheadInfos compares them with
    // it directly.
    std::uint32_t textDelay = 0;
    std::uint32_t damageDelay = 0;
    std::uint32_t damageFade = 0;
    // Stays false until timings() has filled the other three; resetOverheadTimings clears it
    // again.
    bool read = false;
};
OverheadTimings gTimings;

/// A bad or negative global falls back to its default: a fade of 0 would
/// divide by nothing, a negative one wrap around.
std::uint32_t timingGlobal(const char* name, std::int32_t fallback, std::int32_t least)
{
    const std::int32_t value = Con::getVariableInt(name, fallback);
    return std::uint32_t(value < least ? fallback : value);
}

// Changes to the globals after the first call have no effect until resetOverheadTimings is called.
const OverheadTimings& timings()
{
    if (!gTimings.read)
    {
        gTimings.textDelay = timingGlobal("$playGui_overhead_text_delay", 10000, 0);
        gTimings.damageDelay = timingGlobal("$playGui_overhead_damage_delay", 5000, 0);
        gTimings.damageFade = timingGlobal("$playGui_overhead_damage_fade", 1500, 1);
        gTimings.read = true;
    }
    return gTimings;
}

std::int32_t textWidth(GFont* font, const String& text)
{
    return std::int32_t(font->measureText(text.c_str()));
}

// Without a fade the profile's own alpha is kept; with one it is replaced, not scaled: 0.5 gives
// 127. The caller must keep fade below 1.
ColorI withAlpha(ColorI color, float fade)
{
    if (fade > 0.0f)
        color.alpha = std::uint8_t(std::int32_t((1.0f - fade) * 255.0f));
    return color;
}

/// A text with its shadow one pixel down and right.
void drawShadowed(GFXDrawHelper& draw, GFont* font, const Point2I& at, const String& text,
                  const ColorI& shadow, const ColorI& color)
{
    // The shadow goes first so that the text covers it where the two overlap.
    draw.setModulationColor(shadow);
    (void)draw.drawTextN(font, at + Point2I(1, 1), text.c_str(), text.length());
    draw.setModulationColor(color);
    (void)draw.drawTextN(font, at, text.c_str(), text.length());
}
} // namespace

void GuiRTSTSCtrl::resetOverheadTimings()
{
    // A fresh value has read at false, so the next render reads the globals again.
    gTimings = OverheadTimings{};
}

void OverheadInfo::setText(const char* text)
{
    if (!text)
    {
        // The lines and the time of an earlier text stay untouched here.
        CIO::warning("%s - null text was passed.", "OverheadInfo::setText");
        return;
    }
    String filled(text);
    // Without a player character the converter gives back nothing: the
    // text is shown as it came.
    const CGC* controller = CGC::get();
    if (const CConverter* converter = CConverter::get(); converter && controller && controller->GetPC(false))
        filled = converter->replaceCharTextVariables(text);
    // Runs after the converter, so a marker that comes in with a replaced variable breaks the line
    // as well.
    filled.replace(String("<nlo>"), String("\n"));
    textLines = CIO::splitString(filled.c_str(), "\n");
    // Each new text restarts the display time, even when it is the same text again.
    textTime = Sim::getCurrentTime();
}

// Finds the unit's entry or makes an empty one. The pointer goes into mOverheadInfos, so a later
// call that adds an entry can invalidate it: use it at once and don't keep it. Null is returned
// for a null or server unit, after a warning that names origin.
OverheadInfo* GuiRTSTSCtrl::overheadFor(const RTSUnit* unit, const char* origin)
{
    if (!unit)
    {
        CIO::warning("%s - tried to do this for NULL object.", origin);
        return nullptr;
    }
    if (!unit->isClientObject())
    {
        CIO::warning("%s - tried to do this for a server unit, use clients only.", origin);
        return nullptr;
    }
    const auto found =
        std::find_if(mOverheadInfos.begin(), mOverheadInfos.end(),
                     [unit](const OverheadInfo& info) { return info.unitId == unit->getId(); });
    if (found != mOverheadInfos.end())
        return &*found;
    // The new entry is still empty. The caller has to fill it before the next render, which drops
    // entries with neither text nor damage lines once they project.
    OverheadInfo made;
    made.unitId = unit->getId();
    mOverheadInfos.push_back(made);
    return &mOverheadInfos.back();
}

void GuiRTSTSCtrl::addDamageLine(const DamageLineInfo& line, const RTSUnit* unit)
{
    OverheadInfo* info = overheadFor(unit, "GuiRTSTSCtrl::addDamageLine");
    if (!info)
        return;
    // The copy gets its own time, so whatever timeAdded the caller passed is ignored.
    DamageLineInfo added = line;
    added.timeAdded = Sim::getCurrentTime();
    std::vector<DamageLineInfo>& lines = info->damageLines;
    // A unit holds at most one short-lived line. Because this runs before each push, erasing the
    // first one found is enough.
    if (added.shortLived)
    {
        const auto older = std::find_if(lines.begin(), lines.end(),
                                        [](const DamageLineInfo& old) { return old.shortLived; });
        if (older != lines.end())
            lines.erase(older);
    }
    lines.push_back(added);
}

void GuiRTSTSCtrl::setOverheadText(const RTSUnit* unit, const char* text)
{
    if (OverheadInfo* info = overheadFor(unit, "GuiRTSTSCtrl::setOverheadText"))
        info->setText(text);
}

void GuiRTSTSCtrl::renderOverheadInfos()
{
    GFXDrawHelper* draw = guiDrawHelper();
    GFont* font = mProfile ? mProfile->mFont.getPointer() : nullptr;
    if (!draw || !font)
        return;
    const OverheadTimings& timing = timings();
    const std::uint32_t now = Sim::getCurrentTime();
    const std::int32_t h = std::int32_t(font->getHeight());
    // With a font height of 14 a row is 21 high. The same value is the side of the square icons.
    const std::int32_t rowHeight = std::int32_t(float(h) * 1.5f);
    const std::int32_t space = textWidth(font, String(" "));
    const ColorI& shadowBase = mProfile->mFontColors[4];
    const ColorI& textBase = mProfile->mFontColors[5];
    const ColorI& highlightBase = mProfile->mFontColors[6];

    for (OverheadInfo& info : mOverheadInfos)
    {
        if (info.removed)
            continue;
        auto* object = dynamic_cast<SceneObject*>(Sim::lookupObjectById(info.unitId));
        // The unit no longer exists under this id. The entry is only marked, because erasing
        // inside the loop would invalidate its iterators.
        if (!object)
        {
            info.removed = true;
            continue;
        }
        Point3F head = object->getTransform().getPosition();
        head.z += 2.5f;
        Point3F screen;
        // Entries that don't project are kept but not drawn. Their times run on, so a damage line
        // may be gone by the time the unit shows again.
        if (!project(head, &screen))
            continue;
        const Point2I anchor(std::int32_t(screen.x), std::int32_t(screen.y));
        if (info.textLines.empty() && info.damageLines.empty())
        {
            info.removed = true;
            continue;
        }
        // Text takes precedence: while it shows, the damage lines below are neither drawn nor
        // erased, though they keep ageing.
        if (!info.textLines.empty())
        {
            const std::int32_t count = std::int32_t(info.textLines.size());
            for (std::int32_t j = 0; j < count; ++j)
            {
                const String& line = info.textLines[std::size_t(j)];
                // Lines are centred and stacked upward from the anchor: with three lines of height
                // 14 they start 42, 28 and 14 pixels above it.
                const Point2I at(anchor.x - textWidth(font, line) / 2, anchor.y - (count - j) * h);
                drawShadowed(*draw, font, at, line, shadowBase, textBase);
            }
            // Checked after drawing. The emptied entry survives this pass, and the next one shows
            // its damage lines or drops it.
            if (info.textTime + timing.textDelay < now)
                info.textLines.clear();
            continue;
        }
        std::vector<DamageLineInfo>& lines = info.damageLines;
        std::int32_t row = 0;
        // Runs from newest to oldest, so the newest line sits at the anchor and older ones above
        // it. Going backward also keeps the remaining indices valid after an erase.
        for (std::int32_t index = std::int32_t(lines.size()) - 1; index >= 0; --index)
        {
            const DamageLineInfo& line = lines[std::size_t(index)];
            const std::uint32_t age = now - line.timeAdded;
            // Short-lived lines last 500 and then vanish without a fade.
            const std::uint32_t limit = line.shortLived ? 500u : timing.damageDelay;
            float fade = 0.0f;
            if (age > limit)
            {
                // With the defaults an age of 5750 gives 750 / 1500 = 0.5. For a short-lived line
                // the unsigned subtraction may wrap, but its result is not used, as the next test
                // erases such a line anyway.
                fade = float(age - timing.damageDelay) / float(timing.damageFade);
                if (line.shortLived || fade >= 1.0f || age < timing.damageDelay)
                {
                    lines.erase(lines.begin() + index);
                    continue;
                }
            }
            // The width is summed before anything is drawn, because centring needs the left edge
            // first.
            std::int32_t width = 0;
            if (line.hasMain)
                width += space + rowHeight + textWidth(font, line.mainText);
            for (const String* part : {&line.bleedingText, &line.poisonText, &line.acidText})
                if (!part->isEmpty())
                    width += rowHeight;
            if (line.heal)
                width += rowHeight;
            if (!line.trailingText.isEmpty())
                width += space + textWidth(font, line.trailingText);

            std::int32_t x = anchor.x - width / 2;
            std::int32_t y = anchor.y - row * rowHeight;
            // A fading line rises by up to three rows: with rows of 21 and a fade of 0.5, y goes
            // from 200 to 168.
            if (fade > 0.0f)
                y = std::int32_t(float(y) - 3.0f * float(rowHeight) * fade);
            const ColorI shadow = withAlpha(shadowBase, fade);
            const ColorI text = withAlpha(textBase, fade);
            const ColorI main = withAlpha(line.highlight ? highlightBase : textBase, fade);
            // Icons are taller than the text, so they start higher to centre on it: (21 - 14) / 2
            // = 3 pixels.
            const std::int32_t iconTop = y - (rowHeight - h) / 2;
            // Draws one icon with its label centred on it and moves x, captured by reference, to
            // the next place. The calls below must therefore stay in left-to-right order.
            const auto icon = [&](std::int32_t which, const String* label)
            {
                GFXTextureObject* texture = mDamageLineIcons[which].getPointer();
                if (texture)
                {
                    // White keeps the bitmap's own colours; only the alpha follows the text, so
                    // both fade together.
                    draw->setModulationColor(ColorI(255, 255, 255, text.alpha));
                    draw->drawBitmapStretchRegion(
                        texture, RectI(x, iconTop, rowHeight, rowHeight),
                        RectI(0, 0, std::int32_t(texture->getWidth()), std::int32_t(texture->getHeight())));
                }
                if (label)
                    drawShadowed(*draw, font, Point2I(x + rowHeight / 2 - textWidth(font, *label) / 2, y),
                                 *label, shadow, text);
                // Advances even if the texture is missing, so the layout doesn't depend on it.
                x += space + rowHeight;
            };
            if (line.hasMain)
            {
                drawShadowed(*draw, font, Point2I(x, y), line.mainText, shadow, main);
                x += space + textWidth(font, line.mainText);
                icon(0, &line.drText);
            }
            if (!line.bleedingText.isEmpty())
                icon(1, &line.bleedingText);
            if (!line.poisonText.isEmpty())
                icon(2, &line.poisonText);
            if (!line.acidText.isEmpty())
                icon(3, &line.acidText);
            if (line.heal)
                icon(4, nullptr);
            if (!line.trailingText.isEmpty())
                drawShadowed(*draw, font, Point2I(x, y), line.trailingText, shadow, text);
            // Counted only for drawn lines, so erased ones leave no gap in the stack.
            ++row;
        }
    }
    mOverheadInfos.erase(std::remove_if(mOverheadInfos.begin(), mOverheadInfos.end(),
                                        [](const OverheadInfo& info) { return info.removed; }),
                         mOverheadInfos.end());
}
