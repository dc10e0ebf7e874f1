// Construction, copying and the small accessors of the character.
#include "qv/character/character.h"

#include <algorithm>
#include <cstdio>

#include "core/mountSystem.h"
#include "core/stream/memStream.h"
#include "krn_common/gameIO.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiRTSTSCtrl.h"

// Call it after any direct write to raw, since level is stored and not worked out on reading;
// setRaw does both.
void SkillEntry::recalcLevel()
{
    // The sum is made in 64 bits, so the largest 32-bit raw cannot overflow before the clamp. Raw
    // 4 gives 5, raw -1 gives 0 and is lifted to 1, raw 12 gives 13 and is cut to 10.
    level = std::int32_t(std::clamp<std::int64_t>(std::int64_t(raw) + 1, 1, 10));
}

CCharacter::CCharacter() : mCombatProfile("default")
{
    recalcStats();
}

// The saved state always names the combat profile (or, before it did, gives "default").
CCharacter::CCharacter(FromRecord) : CCharacterCommon(FromRecord{}) {}

CCharacter::~CCharacter() = default;

std::vector<CCharacter*> gameCharacters(const CGC& controller)
{
    std::vector<CCharacter*> characters;
    // The cast yields null for a null entry as well as for one of another type, so both are
    // skipped.
    for (CCharacterCommon* entry : controller.mCharacters)
        if (auto* character = dynamic_cast<CCharacter*>(entry))
            characters.push_back(character);
    return characters;
}

CCharacter* findCharacter(std::int32_t id, std::int32_t minLiveness)
{
    // Looked up often (every id a script or a command names): no copy of the list.
    const CGC* controller = CGC::get();
    return controller ? dynamic_cast<CCharacter*>(controller->getCharacter(id, minLiveness)) : nullptr;
}

CCharacter* findPlayerCharacter()
{
    const CGC* controller = CGC::get();
    if (!controller)
        return nullptr;
    // The first match in list order wins. A flagged entry that is not a CCharacter does not end
    // the search.
    for (CCharacterCommon* entry : controller->mCharacters)
        if (entry && entry->isPC())
            if (auto* character = dynamic_cast<CCharacter*>(entry))
                return character;
    return nullptr;
}

void CCharacter::copyFrom(CCharacter& source)
{
    // Both records share one stream without a separator, so they must be read back in the order
    // they were written. If the base record fails, the saved state is not tried, as its start
    // would be unknown.
    MemStream stream(1000);
    source.saveBaseToDB(stream);
    source.saveToStream(stream);
    stream.setPosition(0);
    if (!loadBaseRecord(stream, BaseVersion) || !loadFromStream(stream, SaveVersion))
        CIO::warning("%s - the copy of %s is incomplete.", "CCharacter::copyFrom", source.getName());
    // The combat state goes in a pass of its own over the same buffer: the first rewind overwrites
    // from the start, the second lets the load begin there. It is tried even when the first pass
    // failed.
    stream.setPosition(0);
    source.mCombatState.saveToStream(stream);
    stream.setPosition(0);
    if (!mCombatState.loadFromStream(stream, SaveVersion))
        CIO::warning("%s - the combat state of %s was not copied.", "CCharacter::copyFrom", source.getName());
}

bool CCharacter::isControlled() const
{
    const CGC* controller = CGC::get();
    return controller && controller->mControlledCharId == mId;
}

bool CCharacter::isInPcParty() const
{
    if (mIsPC)
        return true;
    // Without this test a character in no party would match a player character whose party is also
    // -1.
    if (mPartyId == -1)
        return false;
    const CCharacter* pc = findPlayerCharacter();
    return pc && pc->getPartyID() == mPartyId;
}

std::int32_t CCharacter::getBodySetting(std::int32_t index) const
{
    return index >= 0 && index < BodySettingCount ? mBodySettings[index] : -1;
}

void CCharacter::setBodySetting(std::int32_t index, std::int32_t value)
{
    if (index >= 0 && index < BodySettingCount)
        mBodySettings[index] = value;
}

SkillEntry* CCharacter::getSkillEntry(std::int32_t index)
{
    // The pointer leads into this character's own array: it must not be freed or kept beyond the
    // character's life.
    return index >= 0 && index < SkillCount ? &mSkills[index] : nullptr;
}

const SkillEntry* CCharacter::getSkillEntry(std::int32_t index) const
{
    return index >= 0 && index < SkillCount ? &mSkills[index] : nullptr;
}

StatEntry* CCharacter::getStatEntry(std::int32_t index)
{
    return index >= 0 && index < StatCount ? &mStats[index] : nullptr;
}

const StatEntry* CCharacter::getStatEntry(std::int32_t index) const
{
    return index >= 0 && index < StatCount ? &mStats[index] : nullptr;
}

void CCharacter::setSkillPoints(std::int32_t value)
{
    // A negative value is ignored, not raised to 0, so the old points stay.
    if (value >= 0)
        mSkillPoints = value;
}

void CCharacter::addSkillPoints(std::int32_t amount)
{
    if (amount > 0)
        mSkillPoints += amount;
}

void CCharacter::spendSkillPoints(std::int32_t amount)
{
    // Spending 5 of 3 points leaves 0. The caller must check the price first, because a shortfall
    // is not reported.
    if (amount > 0)
        mSkillPoints = std::max(0, mSkillPoints - amount);
}

std::int32_t CCharacter::getSlotUsageMode(std::int32_t slot) const
{
    if (slot < 0 || slot >= EquipmentSlots)
    {
        CIO::warning("%s - invalid slot.", "CCharacter::getSlotUsageMode");
        return -1;
    }
    return mSlotUsageModes[slot];
}

void CCharacter::setSlotUsageMode(std::int32_t slot, std::int32_t mode)
{
    if (slot < 0 || slot >= EquipmentSlots)
    {
        CIO::warning("%s - invalid slot.", "CCharacter::setSlotUsageMode");
        return;
    }
    mSlotUsageModes[slot] = mode;
    // The combat hint under the cursor names the attack the slot now makes.
    const CGC* controller = CGC::get();
    if (controller && controller->mInCombat && isControlled())
        if (GuiRTSTSCtrl* view = getPlayGui())
            view->requestCursorRefresh();
}

void CCharacter::setActiveWeaponSlot(std::int32_t slot)
{
    // The range tests must come before the slot is indexed. Choosing the slot already active
    // returns early and spares the stats refresh.
    if (slot < 0 || std::size_t(slot) >= mEquipment.size() || mEquipment[std::size_t(slot)].isEmpty() ||
        slot == mActiveWeaponSlot)
        return;
    mActiveWeaponSlot = slot;
    refreshStats();
}

void CCharacter::setPortrait(const char* portrait)
{
    // The name is passed as an argument, not as the format, so a percent sign in it stays plain
    // text. Null clears the portrait.
    std::snprintf(mPortrait, sizeof(mPortrait), "%s", portrait ? portrait : "");
}

String CCharacter::getPortraitPath() const
{
    static const String gamePortraits("art/gui/portraits/");
    static const String userPortraits("user_portraits/");
    if (!mIsPC)
        return gamePortraits + mPortrait;
    // For a player character a user's file wins over the game's: "a.png" gives
    // "user_portraits/a.png" if that file exists, else "art/gui/portraits/player/a.png", which is
    // returned without a check that it exists.
    const String userPath = userPortraits + mPortrait;
    if (Quenor::FS::getMountSystem().isFile(userPath))
        return userPath;
    return gamePortraits + "player/" + mPortrait;
}
