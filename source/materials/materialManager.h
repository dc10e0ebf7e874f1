// MaterialManager: the one process-wide service of the material system. It
// keeps the list of live material instances (to flush and rebuild them when
// the device, the lighting or a video preference changes), the map from
// texture names to material names, the default and excluded feature sets,
// the fallback "WarningMaterial" instance and the clock of texture
// animation.
//
// Contract: main thread only. The module "MaterialManager" makes the one
// manager after "GFX" and destroys it before; get() answers null outside
// that time. The manager never owns the instances in its list, only the
// warning instance it hands out through warningInstance().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/util/str.h"
#include "core/util/tSignal.h"
#include "gfx/gfxDevice.h"
#include "materials/materialFeatureTypes.h"
#include "shadergen/featureSet.h"

class BaseMatInstance;
class BaseMaterialDefinition;
class GFXVertexLayout;
class Material;
class SimSet;

class MaterialManager
{
public:
    using FlushSignal = Signal<void()>;

    /// Becomes the process-wide manager; binds and subscribes as described
    /// in its preferences.
    MaterialManager();
    ~MaterialManager();
    MaterialManager(const MaterialManager&) = delete;
    MaterialManager& operator=(const MaterialManager&) = delete;

    /// The manager, or null while none exists.
    static MaterialManager* get();

    // ---- Materials and instances ----------------------------------------

    /// A registered Material in the root group, "mapTo" set when given; null
    /// when registration fails.
    Material* createMaterial(const String& name, const String& mapTo);
    /// The named definition's new, uninitialised instance; null, silently,
    /// when no definition has the name.
    BaseMatInstance* createMatInstance(const String& name);
    /// createMatInstance, then init with the features (the default ones
    /// when omitted); the instance whatever init answered.
    BaseMatInstance* instantiateMaterial(const String& name, const GFXVertexLayout* vertexLayout);
    BaseMatInstance* instantiateMaterial(const String& name, const MaterialFeatureSet& features,
                                         const GFXVertexLayout* vertexLayout);
    /// The registered Material of that name; null with an error line.
    Material* findMaterialByName(const String& name);
    /// A new double-sided instance of "WarningMaterial" owned by the caller;
    /// null when there is no such material.
    BaseMatInstance* makeWarningMatInstance();
    /// The manager's own warning instance, made on first use; may be null.
    BaseMatInstance* warningInstance();

    // ---- The texture map -------------------------------------------------

    /// Warns before replacing another mapping ("unmapped_mat" never warns).
    void mapMaterial(const String& textureName, const String& materialName);
    /// The material mapped to the texture name in any case, or "".
    String getMapEntry(const String& textureName) const;

    // ---- Rebuilding ------------------------------------------------------

    void flushAndReinitAll();
    /// Deletes the hooks of the first instance of the material only.
    void flushHooksOf(BaseMaterialDefinition* material);
    void reinitInstancesOf(BaseMaterialDefinition* material);
    /// Every instance, or only the material's; nothing without instances.
    void dumpMaterialInstances(BaseMaterialDefinition* material = nullptr) const;
    bool isReinitPending() const { return mReinitPending; }

    /// Called by every MatInstance as it is made and destroyed.
    void addInstance(BaseMatInstance* instance);
    void removeInstance(BaseMatInstance* instance);
    const std::vector<BaseMatInstance*>& getInstances() const { return mInstances; }

    // ---- Clock -----------------------------------------------------------

    /// Takes the simulation time as the new clock reading.
    void updateTime();
    /// The same with the reading given, in milliseconds.
    void updateTime(std::uint32_t nowMs);
    float getDeltaTime() const { return mDt; }
    float getTotalTime() const { return mAccumTime; }
    std::uint32_t getLastUpdateTime() const { return mLastTime; }

    // ---- Features, sets and flags ----------------------------------------

    const MaterialFeatureSet& getDefaultFeatures() const { return mDefaultFeatures; }
    const MaterialFeatureSet& exclusionFeatures() const { return mExclusionFeatures; }
    /// The set named "MaterialSet", looked up once and kept.
    SimSet* getMaterialSet();
    FlushSignal& flushSignal() { return mFlushSignal; }
    void setPrePassActive(bool active) { mPrePassEnabled = active; }
    bool isPrePassActive() const { return mPrePassEnabled; }
    std::int32_t getDefaultAnisotropy() const { return mDefaultAnisotropy; }

private:
    void recomputeFeatures();
    bool onDeviceEvent(GFXDevice::GFXDeviceEventType event);
    void onLightManagerActivate(const char* name, bool activating);
    void onDisablePreferenceChanged() { mReinitPending = true; }
    void onAnisotropyChanged();

    SimSet* mMaterialSet = nullptr;
    std::vector<BaseMatInstance*> mInstances;
    MaterialFeatureSet mDefaultFeatures;
    MaterialFeatureSet mExclusionFeatures;
    FlushSignal mFlushSignal;
    bool mReinitPending = false;
    /// Lower-cased texture name to material name.
    std::unordered_map<std::string, String> mMaterialMap;
    bool mPrePassEnabled = false;
    float mDt = 0.0f;
    float mAccumTime = 0.0f;
    std::uint32_t mLastTime = 0;
    std::unique_ptr<BaseMatInstance> mWarningInst;
    std::int32_t mDefaultAnisotropy = 1;
};
