// Barks: short spoken lines over a character's unit. The scripts choose the
// phrase list; a speaking delay keeps one character from chattering.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/converterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/randomSystem.h"
#include "platform/platformTime.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/partySystem.h"

namespace
{
/// A tunable global; absent or empty, the default.
std::int32_t barkSetting(const char* name, std::int32_t fallback)
{
    const char* text = Con::getVariableText(name);
    return text && *text ? std::int32_t(std::strtol(text, nullptr, 10)) : fallback;
}

/// "$" and a script name, namespaces joined by "::" allowed.
bool isGlobalName(const char* text)
{
    if (*text != '$')
        return false;
    const String name(text + 1);
    std::size_t start = 0;
    for (;;)
    {
        const char* rest = name.c_str() + start;
        const char* separator = std::strstr(rest, "::");
        const String part = separator ? String(rest, std::uint32_t(separator - rest)) : String(rest);
        if (!Con::isScriptName(part.c_str()))
            return false;
        if (!separator)
            return true;
        start = std::size_t(separator - name.c_str()) + 2;
    }
}

bool isCombatBark(const char* phraseType)
{
    return strcasecmp(phraseType, "combat_generic") == 0 || strcasecmp(phraseType, "combat_pain") == 0 ||
           strcasecmp(phraseType, "combat_good_attack") == 0;
}
} // namespace

bool CCharacter::canSpeak() const
{
    if (mSpeechMode == 1)
        return false;
    const std::uint32_t delay = std::uint32_t(tuningIntOnce("$AI_speakingDelay", 30000));
    return Platform::getVirtualMilliseconds() - mLastSpeechTime >= delay;
}

void CCharacter::markSpoken()
{
    mLastSpeechTime = Platform::getVirtualMilliseconds();
}

void CCharacter::SayPhraseType(const char* phraseType)
{
    const CConverter* converter = CConverter::get();
    const CConverterCommon::CreatureType* creature =
        converter ? converter->findCreatureType(mCreatureType) : nullptr;
    if (!creature)
    {
        CIO::warning("%s - failed to find a creature type %d.", "CCharacter::SayPhraseType", mCreatureType);
        return;
    }
    const CPartySystem* parties = CPartySystem::get();
    const char* party = parties ? parties->getPartyName(getPartyID()) : "";
    // Every text goes in quoted: names are data and never run.
    const String arrayName(Con::evaluateFormatted("return getCustomPhraseVarname(%s, %s, %d, %s, %s);",
                                                  Con::quoteScriptString(phraseType).c_str(),
                                                  Con::quoteScriptString(creature->name.c_str()).c_str(),
                                                  getID(), Con::quoteScriptString(party).c_str(),
                                                  Con::quoteScriptString(getBarkName().c_str()).c_str())
                               .getText());
    // The answer is read back as "<name><index>" by evaluation: only a
    // global's name may go there.
    CIO* io = CIO::get();
    if (!io || !isGlobalName(arrayName.c_str()))
        return;
    const std::int32_t count = io->getScriptArraySize(arrayName.c_str());
    if (count < 1)
        return;
    // What is said, and whether, is drawn apart from the dice: a bark
    // changes no roll of the fight.
    const CRandomSystem::PresentationScope presentation;
    const String text = io->getRandomScriptArrayEntry(arrayName.c_str(), count);
    CWindowManager* windows = CWindowManager::get();
    if (windows && getClientUnit(false))
        windows->showBark(*this, text, isCombatBark(phraseType));
}

void CCharacter::SayPhrase(const char* phraseName)
{
    const String name = phraseName && *phraseName == '$' ? String(phraseName)
                                                         : String("$") + String(phraseName ? phraseName : "");
    CIO* io = CIO::get();
    // Only a global's name may be read back by evaluation.
    const std::int32_t count = io && isGlobalName(name.c_str()) ? io->getScriptArraySize(name.c_str()) : 0;
    if (count < 1)
    {
        CIO::warning("CCharacter::SayPhrase() - there are no phrases of type %s in game DB.", name.c_str());
        return;
    }
    const CRandomSystem::PresentationScope presentation;
    const String text = io->getRandomScriptArrayEntry(name.c_str(), count);
    CWindowManager* windows = CWindowManager::get();
    if (windows && getClientUnit(false))
        windows->showBark(*this, text, false);
}

void CCharacter::sayLine(const char* text)
{
    CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return;
    const String line(text ? text : "");
    if (getClientUnit(false))
        windows->showBark(*this, line, false);
    windows->addTextboxMessage(
        String::format("%s %s: \"%s\"", getName(), tuningTextOnce("$msg_says").c_str(), line.c_str()));
}

void CCharacter::say(const char* text)
{
    // A debug line: at most 255 characters over the unit and in the log.
    char line[256];
    std::snprintf(line, sizeof(line), "%s", text ? text : "");
    if (CWindowManager* windows = CWindowManager::get(); windows && getClientUnit(false))
        windows->showBark(*this, String(line), false);
    CIO::test("%s (%d): %s", getName(), getID(), line);
}

bool CCharacter::barkWithChance(const char* chanceName, std::int32_t fallback, const char* phraseType)
{
    const CRandomSystem::PresentationScope presentation;
    if (!CRandomSystem::testChance(float(tuningIntOnce(chanceName, fallback)), 0.0f, 100.0f))
        return false;
    SayPhraseType(phraseType);
    return true;
}

void CCharacter::sayHitBarks(const HitData& hit)
{
    if (hit.damage <= 0)
        return;
    // Each roll is drawn before the speaker is asked, so the random stream
    // does not depend on who may speak.
    const CRandomSystem::PresentationScope presentation;
    if (CCharacter* attacker = hit.attacker)
    {
        const std::int32_t chance = hit.critical ? barkSetting("$AI_phraseCombatGoodAttackCritChance", 20)
                                                 : barkSetting("$AI_phraseCombatGoodAttackChance", 10);
        const bool rolled = CRandomSystem::testChance(float(chance), 0.0f, 100.0f);
        if (!attacker->isPC() && attacker->canSpeak() && rolled)
        {
            attacker->SayPhraseType("combat_good_attack");
            attacker->markSpoken();
        }
    }
    const std::int32_t chance = hit.critical ? barkSetting("$AI_phraseCombatPainCritChance", 20)
                                             : barkSetting("$AI_phraseCombatPainChance", 10);
    const bool rolled = CRandomSystem::testChance(float(chance), 0.0f, 100.0f);
    if (isAlive() && !isPC() && canSpeak() && rolled)
    {
        SayPhraseType("combat_pain");
        markSpoken();
    }
}
