#include "qv/gameWorldState.h"

#include "krn_common/gameIO.h"
#include "qv/gameSystems.h"
#include "qv/gameWorld.h"

namespace
{
bool sameDistrictName(const String& a, const String& b)
{
    return a.equal(b, String::NoCase);
}

void mergeItems(ItemList& into, const ItemList& items)
{
    for (const CInvItem& item : items.mItems)
        if (!item.isEmpty())
            (void)into.addInvItem(item);
}
} // namespace

void DistrictState::addDeposit(const ContainerDeposit& deposit)
{
    for (ContainerDeposit& held : deposits)
        if (sameDistrictName(held.containerName, deposit.containerName))
        {
            mergeItems(held.itemsToAdd, deposit.itemsToAdd);
            mergeItems(held.itemsToRemove, deposit.itemsToRemove);
            return;
        }
    deposits.push_back(deposit);
}

bool DistrictState::capture(const DistrictCaptureFlags& /*flags*/)
{
    const CGC* controller = CGC::get();
    if (!controller || !controller->mGameWorld)
    {
        CIO::error("%s", "GameWorld object doesn't exist!");
        return false;
    }
    name = getCurrentDistrictName();
    return true;
}

DistrictState* GameWorldState::getDistrictState(const String& name)
{
    for (DistrictState& state : mDistricts)
        if (sameDistrictName(state.name, name))
            return &state;
    return nullptr;
}

void GameWorldState::addDistrictState(const DistrictState& state)
{
    if (getDistrictState(state.name))
    {
        CIO::warning("%s - district state %s already exists.", "GameWorldState::addDistrictState",
                     state.name.c_str());
        return;
    }
    mDistricts.push_back(state);
}

void GameWorldState::removeDistrictState(const String& name)
{
    for (auto it = mDistricts.begin(); it != mDistricts.end(); ++it)
        if (sameDistrictName(it->name, name))
        {
            mDistricts.erase(it);
            return;
        }
}

void GameWorldState::clear()
{
    mDistricts.clear();
    mLoadedVersion = -1;
}

DistrictState* GameWorldState::rememberDistrictState(const DistrictCaptureFlags& flags)
{
    const CGC* controller = CGC::get();
    if (!controller || !controller->mGameWorld)
    {
        CIO::error("%s", "GameWorld object doesn't exist!");
        return nullptr;
    }
    if (DistrictState* existing = getDistrictState(getCurrentDistrictName()))
    {
        (void)existing->capture(flags);
        return existing;
    }
    mDistricts.emplace_back();
    DistrictState& added = mDistricts.back();
    (void)added.capture(flags);
    return &added;
}

void GameWorldState::moveCharState(std::int32_t id, const String& from, const String& to,
                                   const String& /*marker*/)
{
    constexpr const char* kOrigin = "GameWorldState::moveCharState";
    if (id <= 0)
    {
        CIO::warning("%s - incorrect charID (%d).", kOrigin, id);
        return;
    }
    if (to.isEmpty() || sameDistrictName(from, to))
    {
        CIO::warning("%s - incorrect district(s). From \"%s\" to \"%s\".", kOrigin, from.c_str(), to.c_str());
        return;
    }
    const CGC* controller = CGC::get();
    const GameWorld* world = controller ? controller->mGameWorld : nullptr;
    if (!world)
    {
        CIO::warning("%s - gameworld object not found.", kOrigin);
        return;
    }
    // Every check is made before a target record is added, so a refused
    // move changes nothing.
    if (!getDistrictState(to) && !world->findLocation(to.c_str()))
    {
        CIO::warning("%s - target district (%s) is not registered within gameworld.", kOrigin, to.c_str());
        return;
    }
}
