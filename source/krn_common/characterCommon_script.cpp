// The character's bridge to script: callbacks on its namespaces and its tags.
#include <cstdio>
#include <string>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "console/sim/simSet.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "qv/units/rtsUnit.h"

// Runs the named method in up to three places, in this order: the character's own namespace or
// else PC, each tag's namespace, and Ally for a party member. With id 12 and the tag "town guard",
// char12::method runs first and then town_guard::method.
void CCharacterCommon::callCharCallback(const char* method, const char* arguments)
{
    // Method names and argument texts come from the game's own code; only tags
    // are designer data, so only names that are plain script names are used.
    if (!Con::isScriptName(method))
        return;
    // Set before the first callback so that script can read which character is calling, and
    // emptied again at the end.
    Con::evaluateFormatted("$callbackCharID = %d;", mId);

    char ownSpace[32];
    std::snprintf(ownSpace, sizeof(ownSpace), "char%d", mId);
    // The script's 1 or 0 tells this code whether the own namespace has the method. PC is a
    // fallback for the player character, not an addition.
    if (Con::evaluateFormatted("if (isMethod(%s, %s)) return 1; return 0;", ownSpace, method).getBool())
        Con::evaluateFormatted("%s::%s(%s);", ownSpace, method, arguments);
    else if (mIsPC)
        Con::evaluateFormatted("if (isMethod(PC, %s)) PC::%s(%s);", method, method, arguments);

    for (const String& tag : mTags)
    {
        // The spaces are changed in a copy, so the stored tag keeps its text for getCharTag and
        // removeCharTag.
        std::string space(tag.c_str());
        for (char& c : space)
            if (c == ' ')
                c = '_';
        // The name becomes part of evaluated script, so an unsuitable tag is passed over while the
        // remaining tags still get their call.
        if (!Con::isScriptName(space.c_str()))
            continue;
        Con::evaluateFormatted("if (isMethod(\"%s\", %s)) %s::%s(%s);", space.c_str(), method, space.c_str(), method,
                               arguments);
    }
    if (isInPcParty())
        Con::evaluateFormatted("if (isMethod(Ally, %s)) Ally::%s(%s);", method, method, arguments);
    Con::setVariable("$callbackCharID", "");
}

// A wrong index yields the text "<error>" with a warning, so callers must not take a non-empty
// result as proof of a tag.
String CCharacterCommon::getCharTag(std::int32_t index) const
{
    if (index < 0 || index >= getCharTagCount())
    {
        CIO::warning("%s - wrong index.", "CCharacterCommon::getCharTag");
        return String("<error>");
    }
    return mTags[std::size_t(index)];
}

// Removes all entries equal to the text, duplicates included. Null counts as the empty text, and a
// tag that is not in the list changes nothing.
void CCharacterCommon::removeCharTag(const char* tag)
{
    const String text(tag ? tag : "");
    std::erase_if(mTags, [&](const String& entry) { return entry == text; });
}

// ---- Script object ------------------------------------------------------------

void CCharacterCommon::createScriptObject()
{
    // An existing proxy is kept, so repeated calls only add it to the cleanup set again.
    if (!mProxy)
    {
        if (mSpareProxy)
        {
            // The spare changes hands: its pointer is cleared so that the two members never name
            // the same object.
            mProxy = mSpareProxy;
            mSpareProxy = nullptr;
        }
        else
        {
            auto* proxy = new SimObject;
            if (!proxy->addToSim())
            {
                // An unregistered object is not owned by the simulation and is deleted here.
                // mProxy stays null, which is how setServerUnit learns of the failure.
                delete proxy;
                CIO::warning("%s - could not register the script object.", "CCharacterCommon::createScriptObject");
                return;
            }
            mProxy = proxy;
        }
    }
    // The proxy dies with the level.
    if (auto* cleanup = dynamic_cast<SimSet*>(Sim::lookupObject("MissionCleanup")))
        cleanup->addObject(mProxy);
}

// Stores the unit and mirrors its name in the proxy's "me" field, making the proxy if needed. A
// null unit empties the field. With NoProxyId only the pointer is stored.
void CCharacterCommon::setServerUnit(RTSUnit* unit)
{
    mServerUnit = unit;
    if (mId == NoProxyId)
        return;
    createScriptObject();
    if (!mProxy)
        return;
    // A field write, not script text: the unit's name is never run as code.
    const char* unitName = unit ? unit->getName().c_str() : nullptr;
    mProxy->setDataField(StringTable::get().insert("me"), nullptr, unitName ? unitName : "");
}

// Derives two script function names from the scheme: "guard" gives guardAi and guardAiOnSignal.
// Each is checked separately, and a missing function leaves its name empty after the warning has
// printed it.
void CCharacterCommon::setCivilAiScheme(const char* scheme)
{
    std::snprintf(mCivilAiScheme, sizeof(mCivilAiScheme), "%s", scheme ? scheme : "");
    // Built from the stored scheme, so a null scheme is already empty here and an overlong one
    // already cut to the buffer.
    std::string name = std::string(mCivilAiScheme) + "Ai";
    std::snprintf(mAiFunction, sizeof(mAiFunction), "%s", name.c_str());
    if (!Con::functionExists(mAiFunction))
    {
        CIO::warning("%s - ai function not found: %s", "CCharacterCommon::setCivilAiScheme", mAiFunction);
        mAiFunction[0] = '\0';
    }
    name = std::string(mCivilAiScheme) + "AiOnSignal";
    std::snprintf(mAiSignalFunction, sizeof(mAiSignalFunction), "%s", name.c_str());
    if (!Con::functionExists(mAiSignalFunction))
    {
        CIO::warning("%s - ai onSignal function not found: %s", "CCharacterCommon::setCivilAiScheme",
                     mAiSignalFunction);
        mAiSignalFunction[0] = '\0';
    }
}

// Does nothing without a proxy. If no object of that name is a Path, it warns and leaves the
// previous "path" field as it was.
void CCharacterCommon::setScriptPath(const char* pathName)
{
    if (!mProxy)
        return;
    SimObject* path = pathName ? Sim::lookupObject(pathName) : nullptr;
    if (!path || !path->isMemberOfClass("Path"))
    {
        CIO::warning("%s - could not find Path object %s!", "CCharacterCommon::setScriptPath",
                     pathName ? pathName : "");
        return;
    }
    // A field write, not script text: the path's name is never run as code.
    mProxy->setDataField(StringTable::get().insert("path"), nullptr, pathName);
}
