// The shared description of decals of one kind.
#include "qnr/decal/decalData.h"

DecalData::DecalData() = default;
DecalData::~DecalData() = default;
