// SimResponseCurve: a ResponseCurve<F32> that scripts can create, fill and
// read. Meant for editors and internal use; it has no fields of its own, is
// not saved and not networked.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "math/responseCurve.h"

/// The console type of a field that refers to a SimResponseCurve by name or id.
extern std::int32_t TypeSimResponseCurveRef;

class SimResponseCurve : public SimObject
{
public:
    static ConcreteClassRep<SimResponseCurve> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimObject::registerFields(); }

    bool onAdd() override;
    void onRemove() override;

    /// A sample at position `value` with value `time`: the names follow the
    /// script method's documented argument names, the order is the curve's.
    void addPoint(float value, float time);
    float getValue(float time) const;
    void clear();

    const ResponseCurve<float>& getCurve() const { return mCurve; }

private:
    ResponseCurve<float> mCurve;
};
