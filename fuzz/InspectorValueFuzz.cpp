// Runs arbitrary text through the value parsers of registered inspector
// rows: the check box, the two colour rows and the bit mask, as level files
// and typed text reach them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "fuzzReach.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorTypes.h"
#include "materials/material.h"
#include "math/mColor.h"

namespace
{
class InspectedValues : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<InspectedValues> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields()
    {
        // The field names here must match the list in start(): a name the inspector cannot find
        // leaves the rows not ready, and every input is then skipped.
        addTypedField("lit", TypeBool, fieldOffset(&InspectedValues::mLit));
        addTypedField("tint", TypeColorI, fieldOffset(&InspectedValues::mTint));
        addTypedField("glow", TypeColorF, fieldOffset(&InspectedValues::mGlow));
        addTypedField("anim", TypeMaterialAnimType, fieldOffset(&InspectedValues::mAnim));
        Parent::registerFields();
    }
    bool mLit = false;
    ColorI mTint{0, 0, 0, 255};
    ColorF mGlow{0, 0, 0, 1};
    std::int32_t mAnim = 0;
};
} // namespace

ConcreteClassRep<InspectedValues> InspectedValues::sClassRep("InspectedValues", "TypeInspectedValues",
                                                             &SimObject::sClassRep);

namespace
{
struct Rows
{
    // Borrowed pointers, null until start() finds the row. They are used for the whole run, so
    // start() never deletes the inspector or its target.
    GuiInspectorField* fields[4] = {};
    bool ready = false;
};

// Returns with ready still false if either object fails to register.
Rows start()
{
    Con::initScriptEngine();
    Sim::init();
    Con::evaluateText("new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);");
    Rows rows;
    auto* target = new InspectedValues();
    auto* inspector = new GuiInspector();
    if (!target->addToSim() || !inspector->addToSim())
        return rows;
    inspector->setTarget(target);
    const char* names[] = {"lit", "tint", "glow", "anim"};
    rows.ready = true;
    for (int i = 0; i < 4; ++i)
    {
        rows.fields[i] = inspector->findField(names[i]);
        // One missing row clears ready for good, even if later ones are found.
        rows.ready &= rows.fields[i] != nullptr;
    }
    return rows;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first call only. The target is shared by all inputs, so a value set by one
    // input is still there when the next begins.
    static Rows rows = start();
    // Exactly 65536 bytes still run; 65537 do not.
    if (!rows.ready || size > 0x10000u)
        return 0;
    // The copy adds the ending zero that raw input lacks. Rows see text up to the first zero byte:
    // of the bytes '1', 0, '2' they get "1".
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (GuiInspectorField* field : rows.fields)
    {
        // Each row gets the same text whatever its type, so the colour parsers also meet text
        // meant for a check box.
        field->setValue(text.c_str());
        (void)field->getValue();
    }
    fuzz::reachedReader();
    return 0;
}
