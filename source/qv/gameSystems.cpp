#include "qv/gameSystems.h"

CGameSystems* gGameSystems = nullptr;
CGameMap* gGameMap = nullptr;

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
