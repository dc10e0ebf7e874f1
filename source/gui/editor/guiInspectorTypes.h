// The field editors the inspector picks by a field's console type. Each
// class names itself as the inspector control of the types it serves when
// its class is initialised; a type without one gets a plain row.
//
// Contract: main thread only, like every inspector row. Value texts come
// from level files and typed text: every parser here reads any text, of any
// length, without failing.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "gui/editor/guiInspectorField.h"

class GuiBitmapButtonCtrl;
class GuiButtonCtrl;
class GuiSwatchButtonCtrl;
class GuiRolloutCtrl;
class GuiDynamicCtrlArrayControl;
class GuiPopUpMenuCtrl;
struct EnumTable;

/// The registration members every field editor class declares.
#define INSPECTOR_FIELD_TYPE(cls)                                                                            \
public:                                                                                                      \
    static ConcreteClassRep<cls> sClassRep;                                                                  \
    AbstractClassRep* getClassRep() const override { return &sClassRep; }                                    \
    const EngineTypeInfo* getType() const override { return staticGetType(); }                               \
    static const EngineTypeInfo* staticGetType();

/// The row of an object's name: a typed name is applied only when the name
/// check lets the first target carry it.
class GuiInspectorTypeName : public GuiInspectorField
{
    using Parent = GuiInspectorField;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeName)
    static void consoleInit();

    /// False, after the user has been told why, for a name the first target may not take.
    bool acceptText(const char* text) override;
};

/// Booleans and flags as a check box; a click applies "1" or "0".
class GuiInspectorTypeCheckBox : public GuiInspectorField
{
    using Parent = GuiInspectorField;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeCheckBox)
    static void consoleInit();

    GuiControl* buildEditControl() override;
    void setValue(const char* text) override;
    const char* getValue() override;

    /// The box's state for a value text: "true" in any case, else any number but 0 (NaN included).
    static bool isOnText(const char* text);
};

/// 32-bit integers in a slider edit that keeps every value exactly.
class GuiInspectorTypeS32 : public GuiInspectorField
{
    using Parent = GuiInspectorField;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeS32)
    static void consoleInit();

    GuiControl* buildEditControl() override;
    void setValue(const char* text) override;
};

/// UV rectangles: a text edit and a button that opens the script UV editor.
class GuiInspectorTypeRectUV : public GuiInspectorField
{
    using Parent = GuiInspectorField;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeRectUV)
    static void consoleInit();

    GuiControl* buildEditControl() override;
    bool layoutRects() override;
    GuiBitmapButtonCtrl* getButton() const { return mButton; }

protected:
    GuiBitmapButtonCtrl* mButton = nullptr;
    RectI mButtonRect{0, 0, 0, 0};
};

/// Easing curves: a text edit and a button that opens the script curve editor.
class GuiInspectorTypeEaseF : public GuiInspectorField
{
    using Parent = GuiInspectorField;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeEaseF)
    static void consoleInit();

    GuiControl* buildEditControl() override;
    bool layoutRects() override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    GuiButtonCtrl* getButton() const;

protected:
    WeakRefPtr<GuiButtonCtrl> mButton;
    RectI mButtonRect{0, 0, 0, 0};
};

/// Colours: a text edit and a swatch whose click opens the script colour
/// picker. Only its two subclasses serve console types.
class GuiInspectorTypeColor : public GuiInspectorField
{
    using Parent = GuiInspectorField;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeColor)

    GuiControl* buildEditControl() override;
    bool layoutRects() override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    /// The script function that turns the swatch's colour text into the field's form; null for none.
    virtual const char* conversionFunction() { return nullptr; }
    GuiSwatchButtonCtrl* getSwatch() const { return mSwatch; }

protected:
    InternedString mPickerFunction;
    GuiSwatchButtonCtrl* mSwatch = nullptr;
    RectI mSwatchRect{0, 0, 0, 0};
};

class GuiInspectorTypeColorI : public GuiInspectorTypeColor
{
    using Parent = GuiInspectorTypeColor;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeColorI)
    static void consoleInit();

    GuiInspectorTypeColorI();
    void setValue(const char* text) override;
    const char* conversionFunction() override { return "ColorFloatToInt"; }
};

class GuiInspectorTypeColorF : public GuiInspectorTypeColor
{
    using Parent = GuiInspectorTypeColor;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeColorF)
    static void consoleInit();

    GuiInspectorTypeColorF();
    void setValue(const char* text) override;
};

class GuiInspectorTypeBitMask32;

/// The header row of a bit-mask field: caption, the mask as text and the
/// arrow that folds the boxes in and out.
class GuiInspectorTypeBitMask32Helper : public GuiInspectorField
{
    using Parent = GuiInspectorField;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeBitMask32Helper)

    GuiControl* buildEditControl() override;
    void setValue(const char* text) override;
    bool layoutRects() override;
    bool resize(const Point2I& position, const Point2I& extent) override;

    void setParents(GuiRolloutCtrl* rollout, GuiInspectorTypeBitMask32* field)
    {
        mParentRollout = rollout;
        mParentField = field;
    }
    GuiBitmapButtonCtrl* getButton() const { return mButton; }

protected:
    GuiBitmapButtonCtrl* mButton = nullptr;
    GuiRolloutCtrl* mParentRollout = nullptr;
    GuiInspectorTypeBitMask32* mParentField = nullptr;
    RectI mButtonRect{0, 0, 0, 0};
};

/// Bit sets as one named check box per bit under a collapsible header row.
class GuiInspectorTypeBitMask32 : public GuiInspectorField
{
    using Parent = GuiInspectorField;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeBitMask32)
    static void consoleInit();

    bool onAdd() override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    void onChildResized(GuiControl* child) override;
    void setValue(const char* text) override;
    const char* getValue() override;
    void commitValue() override;
    bool layoutRects() override;

    /// A mask text read as C's strtoul does with a 32-bit unsigned long:
    /// base 0, a minus sign negating modulo 2^32, anything beyond 32 bits all set.
    static std::uint32_t parseMask(const char* text);

    GuiInspectorTypeBitMask32Helper* getHeader() const { return mHeader; }
    GuiRolloutCtrl* getRollout() const { return mRollout; }
    GuiDynamicCtrlArrayControl* getBoxes() const { return mBoxes; }

protected:
    GuiInspectorTypeBitMask32Helper* mHeader = nullptr;
    GuiRolloutCtrl* mRollout = nullptr;
    GuiDynamicCtrlArrayControl* mBoxes = nullptr;
};

/// The pop-up menu editors' base: the edit control is a menu, filled by
/// fillMenu, with the field's value selected.
class GuiInspectorTypeMenuBase : public GuiInspectorField
{
    using Parent = GuiInspectorField;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeMenuBase)

    GuiControl* buildEditControl() override;
    void setValue(const char* text) override;
    virtual void fillMenu(GuiPopUpMenuCtrl* menu) {}
};

/// The game's item lists, in database order.
class GuiInspectorTypeItemList : public GuiInspectorTypeMenuBase
{
    using Parent = GuiInspectorTypeMenuBase;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeItemList)
    static void consoleInit();
    void fillMenu(GuiPopUpMenuCtrl* menu) override;
};

/// A "..." button whose click applies its text as a trigger.
class GuiInspectorTypeCustomItemList : public GuiInspectorTypeMenuBase
{
    using Parent = GuiInspectorTypeMenuBase;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeCustomItemList)
    static void consoleInit();
    GuiControl* buildEditControl() override;
    bool layoutRects() override;

protected:
    WeakRefPtr<GuiButtonCtrl> mButton;
};

/// Enumerations: the value names, sorted.
class GuiInspectorTypeEnum : public GuiInspectorTypeMenuBase
{
    using Parent = GuiInspectorTypeMenuBase;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeEnum)
    static void consoleInit();
    void fillMenu(GuiPopUpMenuCtrl* menu) override;
};

class GuiInspectorTypeCubemapName : public GuiInspectorTypeMenuBase
{
    using Parent = GuiInspectorTypeMenuBase;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeCubemapName)
    static void consoleInit();
    void fillMenu(GuiPopUpMenuCtrl* menu) override;
};

class GuiInspectorTypeGuiProfile : public GuiInspectorTypeMenuBase
{
    using Parent = GuiInspectorTypeMenuBase;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeGuiProfile)
    static void consoleInit();
    void fillMenu(GuiPopUpMenuCtrl* menu) override;
};

class GuiInspectorTypeSFXParameterName : public GuiInspectorTypeMenuBase
{
    using Parent = GuiInspectorTypeMenuBase;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeSFXParameterName)
    static void consoleInit();
    void fillMenu(GuiPopUpMenuCtrl* menu) override;
};

class GuiInspectorTypeSFXStateName : public GuiInspectorTypeMenuBase
{
    using Parent = GuiInspectorTypeMenuBase;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeSFXStateName)
    static void consoleInit();
    void fillMenu(GuiPopUpMenuCtrl* menu) override;
};

class GuiInspectorTypeSFXSourceName : public GuiInspectorTypeMenuBase
{
    using Parent = GuiInspectorTypeMenuBase;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeSFXSourceName)
    static void consoleInit();
    void fillMenu(GuiPopUpMenuCtrl* menu) override;
};

/// Where the item-list menu reads the game's item-list names: the game
/// installs a reader of its controller's database, tests install their own.
namespace InspectorItemLists
{
using Reader = std::vector<String> (*)();
/// Installs reader (null for none); answers the one it replaces.
Reader setReader(Reader reader);
/// The names in database order; empty without a reader.
std::vector<String> names();
} // namespace InspectorItemLists

/// The name of a field editor class is written into the console type of
/// that id, when one is registered.
void setInspectorClassOfType(std::int32_t typeId, const char* className);
/// ... and into every console type whose engine type has that kind.
void setInspectorClassOfKind(std::int32_t kind, const char* className);
/// The name table of a field: its own, else its console type's engine type's; null when none.
const EnumTable* inspectorFieldTable(const AbstractClassRep::Field* field);

/// The class record, reference console type, engine type record and the two
/// exported functions of an inspector class (an inspector, a group or a
/// field editor) with its documentation, in a file that includes
/// "console/engine/engineAPI.h" and "console/sim/consoleTypesSim.h". A field
/// editor's documentation is its brief, marked for editor use only. They are
/// linked as the host sees every inspector class: the exports and the engine
/// type record first, then the reference type, and last the class record, so
/// the reference type holds the lower console type id.
#define INSPECTOR_CLASS_IMPLEMENT(cls, parentCls, doc)                                                       \
    const EngineTypeInfo* cls::staticGetType()                                                               \
    {                                                                                                        \
        static EngineAPI::Lasting<EngineClassTypeInfo<cls, _Private::_ConcreteClassBase<cls>>> sType(        \
            #cls, &EngineExportScope::root(), doc, parentCls::staticGetType());                              \
        return &*sType;                                                                                      \
    }                                                                                                        \
    ENGINE_EXPORT_CREATE(cls);                                                                               \
    ENGINE_EXPORT_STATIC_GET_TYPE(cls);                                                                      \
    std::int32_t Type##cls##Ref = -1;                                                                        \
    SimObjectRefConsoleBaseType<cls> gType##cls##Ref(&Type##cls##Ref, "Type" #cls "Ref");                    \
    ConcreteClassRep<cls> cls::sClassRep(#cls, "Type" #cls, &parentCls::sClassRep, "Gui Editor", nullptr)

#define INSPECTOR_FIELD_TYPE_IMPLEMENT(cls, parentCls, brief)                                                \
    INSPECTOR_CLASS_IMPLEMENT(cls, parentCls, "@brief " brief "\n\nEditor use only.\n\n@internal")
