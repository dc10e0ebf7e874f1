// Stand-ins that watch what hits, effects and deaths ask of the combat log,
// the HUD, the audio system and the unit. Each publishes itself over the
// game's own manager for the length of a test and writes one line per call.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "krn_common/randomSystem.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/units/rtsUnit.h"

namespace test
{
using CallLog = std::vector<std::string>;

// The attribute stands on a separate declaration because GCC does not accept it there on a
// definition. It lets the compiler check the arguments, from the second on, against the format.
inline std::string callLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string callLine(const char* format, ...)
{
    // vsnprintf cuts longer text to 255 characters plus the terminator, so a long message is
    // shortened in the log and does not overrun the buffer.
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}

// Replaces the controller's reporting calls with log lines. The overrides do not call the base
// class, so a test sees the request and not the message it would have produced.
class ControllerDouble : public CGC
{
public:
    void reportDamage(CCharacterCommon* attacker, CCharacterCommon& victim, const HitData& hit,
                      const AppliedEffects& applied) override
    {
        // Effects are formatted one at a time and appended, so the buffer limit applies to each
        // and not to the whole line. Attacker 1 hitting victim 2 for 5 with effect 3 at 10 and 2.5
        // gives "damage 1>2 5 3:10/2.5". A null attacker is written as -1.
        std::string effects;
        for (const auto& [type, value] : applied)
            effects += callLine(" %d:%g/%g", type, value.first, value.second);
        mCalls.push_back(callLine("damage %d>%d %d", attacker ? attacker->getID() : -1, victim.getID(), hit.damage) +
                         effects);
    }
    void reportPotionDamage(CCharacterCommon& victim, std::int32_t type, std::int32_t damage) override
    {
        mCalls.push_back(callLine("potionDamage %d type %d %d", victim.getID(), type, damage));
    }
    void reportApPenalty(CCharacterCommon& victim, std::int32_t amount) override
    {
        mCalls.push_back(callLine("apPenalty %d %d", victim.getID(), amount));
    }
    void reportAttackEffect(CCharacterCommon* attacker, CCharacterCommon& victim, const char* effect,
                            const std::vector<AttackEffect>&, const HitData&, std::int32_t amount) override
    {
        // The effect list and the hit are left out of the line, so a test cannot check them here.
        mCalls.push_back(callLine("effect %d>%d %s %d", attacker ? attacker->getID() : -1, victim.getID(), effect,
                                  amount));
    }
    void reportArmorDamage(CCharacterCommon* attacker, CCharacterCommon& victim, const char* piece,
                           std::int32_t amount) override
    {
        // The text says "armour", unlike the method's name, and expected lines must spell it that
        // way.
        mCalls.push_back(callLine("armour %d>%d %s %d", attacker ? attacker->getID() : -1, victim.getID(), piece,
                                  amount));
    }
    void reportDeath(CCharacterCommon& killer, CCharacterCommon& victim) override
    {
        mCalls.push_back(callLine("death %d>%d", killer.getID(), victim.getID()));
    }
    void reportBleedingDeath(CCharacterCommon& victim) override
    {
        mCalls.push_back(callLine("bleedingDeath %d", victim.getID()));
    }
    void reportPotionDeath(CCharacterCommon& victim, std::int32_t type) override
    {
        mCalls.push_back(callLine("potionDeath %d type %d", victim.getID(), type));
    }
    void reportRegeneration(CCharacterCommon& character, std::int32_t amount) override
    {
        mCalls.push_back(callLine("regeneration %d %d", character.getID(), amount));
    }
    void ironManSaveGameFailed() override { mCalls.push_back("ironManFailed"); }

    CallLog mCalls;
};

class WindowsDouble : public CWindowManager
{
public:
    void combatQueueUpdateStatusIcons(CCharacterCommon& character) override
    {
        mCalls.push_back(callLine("icons %d", character.getID()));
    }
    void combatQueueUpdateCharHP(std::int32_t id, std::int32_t hitPoints, std::int32_t maxHitPoints) override
    {
        mCalls.push_back(callLine("hp %d %d/%d", id, hitPoints, maxHitPoints));
    }
    void combatQueueRemoveChar(std::int32_t id) override { mCalls.push_back(callLine("queueRemove %d", id)); }
    void updateInterface(bool first, bool second) override
    {
        // The flags print as 1 or 0, for example "interface 1 0".
        mCalls.push_back(callLine("interface %d %d", first, second));
    }
    void refreshHintPosition() override { mCalls.push_back("hint"); }
    // The message's text, then the amount and ending of a skill-point one.
    void addTextboxMessageVar(const char* id, const char* amount, const char* ending) override
    {
        // The id is looked up as a console variable, so the line shows the message and not its id.
        // If $Gain holds "Got ", amount "3" and ending " points" give "line Got 3 points". Null
        // arguments count as empty text.
        const String name = String("$") + String(id ? id : "");
        mCalls.push_back(callLine("line %s%s%s", Con::getVariableText(name.c_str()), amount ? amount : "",
                                  ending ? ending : ""));
    }
    void showBark(CCharacterCommon& character, const String& text, bool asDamageLine) override
    {
        mCalls.push_back(callLine("bark %d %s %d", character.getID(), text.c_str(), asDamageLine));
    }

    CallLog mCalls;
};

class AudioDouble : public CAudioSystem
{
public:
    SFXSource* playAudio(AudioRequest request, const MatrixF* transform, float fadeInTime) override
    {
        mCalls.push_back(callLine("audio %d {%d %d %d} %s %g", request.kind, request.keys[0], request.keys[1],
                                  request.keys[2], request.keywords[0].c_str(), fadeInTime));
        // A request without a transform stores -1 on all axes, so entry n here still belongs to
        // entry n of mCalls.
        mTransforms.push_back(transform ? transform->getPosition() : Point3F(-1.0f, -1.0f, -1.0f));
        // No sound source is created, so callers run the path for a request that yields none.
        return nullptr;
    }

    CallLog mCalls;
    /// The position of each request's transform.
    std::vector<Point3F> mTransforms;
};

/// A client-side body (animations allowed) with a shape holding the named meshes.
class UnitDouble : public RTSUnit
{
public:
    UnitDouble() { mNetFlags |= ClientGhost; }

    void denyAnimations() override
    {
        // Unlike the other overrides here, this one also runs the real method, so the unit's own
        // state changes as it would in the game.
        RTSUnit::denyAnimations();
        mCalls.push_back("denyAnimations");
    }
    void hideWeaponMeshes(const CInvItem& weapon) override
    {
        mCalls.push_back(callLine("hideWeapon %u", weapon.id));
    }
    void hideShieldMeshes(const CInvItem& shield) override
    {
        mCalls.push_back(callLine("hideShield %u", shield.id));
    }
    void showWeaponMeshes(const CInvItem& weapon) override
    {
        mCalls.push_back(callLine("showWeapon %u", weapon.id));
    }
    void hideCarriedObject() override { mCalls.push_back("hideCarried"); }
    void clearWaypoints() override { mCalls.push_back("clearWaypoints"); }
    void setCombatMarker(std::int32_t kind) override { mCalls.push_back(callLine("marker %d", kind)); }
    void createBloodSplatter() override { mCalls.push_back("blood"); }
    void updateModel() override { mCalls.push_back("updateModel"); }
    bool setMeshHidden(const char* name, bool hidden) override
    {
        // The call is logged even for an unknown mesh. The result only says whether the name is in
        // mMeshes, so with an empty list it is false, and nothing is really hidden.
        mCalls.push_back(callLine("mesh %s %d", name, hidden));
        for (const std::string& mesh : mMeshes)
            if (mesh == name)
                return true;
        return false;
    }

    std::vector<std::string> mMeshes;
    CallLog mCalls;
};

/// Deals the queued values, then zeros, to the dice and to the presentation's
/// draws alike, in the order they are drawn.
class ScriptedRandom
{
public:
    // The queue and both sources are static, so only one instance may live at a time. A second
    // would replace the first one's values and uninstall the source when destroyed.
    explicit ScriptedRandom(std::deque<std::int32_t> values)
    {
        queue() = std::move(values);
        CRandomSystem::setSource(&next);
        CRandomSystem::setPresentationSource(&next);
    }
    ~ScriptedRandom()
    {
        CRandomSystem::setSource(nullptr);
        CRandomSystem::setPresentationSource(nullptr);
        // Values a test did not draw are dropped, so they cannot reach the next test.
        queue().clear();
    }
    // A copy's destructor would uninstall the source while the original still needs it.
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    static std::deque<std::int32_t>& queue()
    {
        // A plain function serves as the source and has no object to read from, so the values live
        // in this static, shared by the constructor, the destructor and next().
        static std::deque<std::int32_t> values;
        return values;
    }

private:
    static std::int32_t next()
    {
        // Queued values 3 and 5 give 3, 5, 0, 0 and so on. They are returned unchanged, with no
        // fitting to a range, so a test must queue numbers that suit each draw.
        if (queue().empty())
            return 0;
        const std::int32_t value = queue().front();
        queue().pop_front();
        return value;
    }
};

/// The commands queued on a character as "code/category" texts.
inline CallLog queuedCommands(const CCharacter& character)
{
    CallLog commands;
    for (std::uint32_t index = 0; index < character.getCmdCount(); ++index)
    {
        const unitCmd& command = character.getCmd(index);
        std::string line = callLine("%d/%d", command.getCode(), command.getCategory());
        // Parameter 0 is read only if the command has it. Code 4 in category 2 gives "4/2", or
        // "4/2 p0=7" when that parameter is 7. The queue itself is left as it was.
        if (command.hasParam(0))
            line += callLine(" p0=%d", command.getParam(0));
        commands.push_back(line);
    }
    return commands;
}
} // namespace test
