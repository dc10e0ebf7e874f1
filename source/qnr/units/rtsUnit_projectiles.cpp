// A unit's smaller combat services: where its named nodes are, the
// striking point of its weapon, projectiles it launches, blood under it
// and whether an attack animation strikes more than once.
#include <cstdio>

#include "krn_common/gameIO.h"
#include "qnr/units/rtsUnit.h"
#include "qv/combat/attackObject.h"
#include <strings.h>

Point3F RTSUnit::getNodePosition(std::int32_t node) const
{
    return getPosition() + getNodeOffset(node, mFacing);
}

Point3F RTSUnit::getLosNodePosition(std::int32_t losIndex) const
{
    if (!mDataBlock || losIndex < 0 || losIndex >= RTSUnitData::SightNodeCount)
        return getPosition();
    return getNodePosition(mDataBlock->losNodeIndex[losIndex]);
}

String RTSUnit::getPenNodeName(const AttackObject& attack) const
{
    const char* sequence = _getPrimarySeqName();
    if (!sequence)
        return String("UNKNOWN");
    String name(sequence);
    static constexpr char kShield[] = "_shield";
    const std::size_t suffix = sizeof(kShield) - 1;
    if (name.length() >= suffix && strcasecmp(name.c_str() + name.length() - suffix, kShield) == 0)
        name = name.substr(0, name.length() - suffix);
    char buffer[256];
    if (attack.mMultiPenIndex != 0)
        std::snprintf(buffer, sizeof(buffer), "pen_%s_%dn", name.c_str(), attack.mMultiPenIndex);
    else
        std::snprintf(buffer, sizeof(buffer), "pen_%s", name.c_str());
    return String(buffer);
}

void RTSUnit::createProjectile(Point3F& /*target*/, const char* /*datablockName*/, AttackObject& /*attack*/,
                               float /*sideOffset*/)
{
}

void RTSUnit::createBloodPool() {}

void RTSUnit::createBloodSplatter() {}

bool RTSUnit::isCurrentAttackAnimationMultiPen(CCharacter& /*character*/) const
{
    return false;
}
