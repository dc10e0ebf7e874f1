// BaseMatInstance: a material prepared for drawing. Geometry code passes it
// along with polygons and only stores and compares it.
#pragma once

class BaseMaterialDefinition;

class BaseMatInstance
{
public:
    virtual ~BaseMatInstance() = default;
    /// The definition the instance was made from, or null.
    virtual BaseMaterialDefinition* getMaterial() = 0;
};
