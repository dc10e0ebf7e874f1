#include "qv/gameSystems.h"

#include <cstdlib>
#include <ctime>

CGameSystems* gGameSystems = nullptr;
CGameMap* gGameMap = nullptr;

CRandomSystem::CRandomSystem() : mSeed(static_cast<std::uint32_t>(std::time(nullptr)))
{
    std::srand(mSeed);
}

CGameSystems::Anchor::Anchor(CGameSystems* owner)
{
    gGameSystems = owner;
}

CGameSystems::Anchor::~Anchor()
{
    gGameSystems = nullptr;
}

CGameSystems::CGameSystems() : mAnchor(this)
{
    gGameMap = &mGameMap;
}

CGameSystems::~CGameSystems()
{
    gGameMap = nullptr;
}
