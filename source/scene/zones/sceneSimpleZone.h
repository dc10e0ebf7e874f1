// SceneSimpleZone: one box-shaped zone, axis-aligned or rotated, with an
// optional ambient colour. A new simple zone is a 10-unit cube.
#pragma once

#include "math/mOrientedBox.h"
#include "scene/zones/sceneZoneSpace.h"

class SceneSimpleZone : public SceneZoneSpace
{
    using Parent = SceneZoneSpace;

public:
    /// Dirty bit of the ambient colour in the ghost update.
    static constexpr std::uint32_t AmbientMask = 1u << 6;
    static constexpr std::uint32_t NextFreeMask = 1u << 7;

    SceneSimpleZone();
    /// Group "Lighting", then the zone space's fields.
    static void registerFields();

    String describeClass() const override;
    bool onAddedToScene() override;
    void setTransform(const MatrixF& transform) override;
    bool getZoneAmbientLightColor(std::uint32_t zoneId, ColorF& out) const override;
    bool getOverlappingZones(const Box3F& box, std::uint32_t* zones, std::uint32_t& count) override;
    std::int32_t getPointZone(const Point3F& point) override;
    void traverseZones(ZoneTraversal& traversal, std::uint32_t zoneId) override;
    void traverseZones(ZoneTraversal& traversal) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    bool getUseAmbientLightColor() const { return mUseAmbientLightColor; }
    const ColorF& getAmbientLightColor() const { return mAmbientLightColor; }
    void setUseAmbientLightColor(bool use);
    void setAmbientLightColor(const ColorF& color);
    bool isRotated() const { return mIsRotated; }
    const OrientedBox& getOrientedBox() const { return mOrientedBox; }

protected:
    virtual void updateOrientedBox();
    OrientedBox& orientedBox() { return mOrientedBox; }

private:
    static bool setLightingField(void* object, const char* index, const char* data);

    bool mUseAmbientLightColor = false;
    ColorF mAmbientLightColor{0.1f, 0.1f, 0.1f, 1.0f};
    bool mIsRotated = false;
    OrientedBox mOrientedBox;
};
