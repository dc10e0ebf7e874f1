// The character's part in keeping the map view in step with where it is:
// building floors, unit visibility and the party's follow moves. They wait
// for the buildings and the units' visibility of the map code; until then a
// change of position leaves the view as it is.
#include "qv/character/character.h"

void CCharacter::updateBuildingState(bool /*force*/) {}

void CCharacter::updateVisibility() {}

void CCharacter::refreshFollowCmds() {}

void CCharacter::onRemoveCmd(const unitCmd& /*command*/, std::int32_t /*formerIndex*/) {}
