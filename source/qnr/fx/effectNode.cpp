// The placement section and the mount following the effect nodes share.
#include "qnr/fx/effectNode.h"

#include <cmath>

// Carries an effect node's transform and scale through a bit stream and keeps a mounted node on
// its mount; the reader has to take the floats in exactly the order the writer puts them, since
// nothing in the stream marks the fields.
void writeNodePlacement(BitStream* stream, const MatrixF& transform, const Point3F& scale)
{
    for (float value : transform.m)
        stream->write(value);
    stream->write(scale.x);
    stream->write(scale.y);
    stream->write(scale.z);
}

void readNodePlacement(BitStream* stream, SceneObject* object)
{
    MatrixF transform(true);
    Point3F scale(1.0f, 1.0f, 1.0f);
    bool finite = true;
    for (float& value : transform.m)
    {
        (void)stream->read(&value);
        // A bad value does not end the loop, so all 19 floats are consumed and the section that
        // follows is read from its own start.
        finite = finite && std::isfinite(value);
    }
    for (float* value : {&scale.x, &scale.y, &scale.z})
    {
        (void)stream->read(value);
        finite = finite && std::isfinite(*value);
    }
    if (!finite || stream->hasError())
        return;
    object->setScale(scale);
    object->setTransform(transform);
}

void followMount(SceneObject* object)
{
    if (!object->isMounted())
        return;
    MatrixF mounted(true);
    object->getMountObject()->computeMountTransform(object->getMountNode(), object->getMountTransform(),
                                                    &mounted);
    object->setTransform(mounted);
}
