// The engine-interface exports of SimObject.
#include "console/engineAPI.h"
#include "console/simObject.h"

ENGINE_EXPORT_CREATE(SimObject);
