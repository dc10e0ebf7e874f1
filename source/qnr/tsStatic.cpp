// Static shape collision pieces.
#include "qnr/tsStatic.h"

SceneObject* TSStaticPolysoupConvex::smCurObject = nullptr;

TSStaticPolysoupConvex::TSStaticPolysoupConvex()
{
    mType = TSPolysoupConvexType;
}
