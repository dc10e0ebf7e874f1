#include "ts/collada/colladaShapeLoader.h"

TSShape* importColladaShape(const Quenor::Path&)
{
    return nullptr;
}
