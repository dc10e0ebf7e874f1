// The list of live AI objects.
#include "krn_common/aiObjectQel.h"

#include <algorithm>

bool AiObjectQel::onAdd()
{
    if (!Parent::onAdd())
        return false;
    smRegistered.push_back(this);
    return true;
}

void AiObjectQel::onRemove()
{
    smRegistered.erase(std::remove(smRegistered.begin(), smRegistered.end(), this), smRegistered.end());
    Parent::onRemove();
}
