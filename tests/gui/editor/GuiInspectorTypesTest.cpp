/*
 * Checks the inspector's field editors by building real rows for fixture objects and reading back
 * widgets, command strings and stored values. The fixture console types and classes are set up
 * during static initialisation; a test then sets an InsTypedObject or InsThing as the target of a
 * GuiInspector and looks rows up by field name or caption. Edits go through script as they would
 * in the editor, and the script callbacks defined by the test fixture collect the outcome in
 * $insLog and $insSel. Rows belong to one build of the inspector, so a test that changes the
 * target's values from script rebuilds or refreshes them before it looks. Some tests make a row by
 * hand instead, and must then call init, addToSim and deleteObject themselves, in that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/dataBlock.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "gui/buttons/guiBitmapButtonCtrl.h"
#include "gui/buttons/guiButtonCtrl.h"
#include "gui/buttons/guiCheckBoxCtrl.h"
#include "gui/buttons/guiSmallButtons.h"
#include "gui/containers/guiRolloutCtrl.h"
#include "gui/controls/guiDynamicCtrlArrayCtrl.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "gui/controls/guiTextCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/controls/guiTextEditSliderCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorCustomField.h"
#include "gui/editor/guiInspectorGroup.h"
#include "gui/editor/guiInspectorTypes.h"
#include "gui/guiScreenTest.h"
#include "math/mColor.h"
#include "math/mRect.h"
#include "math/mathTypes.h"
#include "platform/dialogs/platformMessageBox.h"
#include "materials/material.h"
#include "qnr/gamebase/gameBase.h"
#include "sfx/sfxAmbience.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxEnvironment.h"
#include "sfx/sfxParameter.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxTrack.h"
#include "sfx/sfxState.h"
#include "support/logCapture.h"

// ---- Fixture console types: an enumeration, a four-name bit set and a bit
// set without names.
enum class InsFixtureEnum : std::int32_t
{
};
enum class InsFixtureBits : std::int32_t
{
};
enum class InsFixtureBareBits : std::int32_t
{
};

namespace
{
// Deliberately not in order: the menu test expects alpha, Mid, Zeta, whereas a case-sensitive sort
// by name would give Mid, Zeta, alpha.
constexpr EnumTable::Value kEnumValues[] = {{2, "Zeta", ""}, {0, "alpha", ""}, {1, "Mid", ""}};
// The first argument is the number of entries and has to be kept in step with the array above.
constexpr EnumTable kEnumTable{3, kEnumValues};
// The stored values are not powers of two: box i still stands for bit i.
constexpr EnumTable::Value kBitValues[] = {{7, "One", ""}, {9, "Two", ""}, {3, "Three", ""}, {1, "Four", ""}};
// Four entries here also mean four check boxes in the bit-mask tests, which index boxes 0 to 3.
constexpr EnumTable kBitTable{4, kBitValues};
} // namespace

// The unnamed parameter just selects the overload. The function-local static is built on the first
// call, which comes from the initialiser of gTypeInsFixtureEnum, so it does not depend on the
// order of globals.
const EngineTypeInfo& engineEnumType(InsFixtureEnum)
{
    static EngineSimpleTypeInfo<InsFixtureEnum> sType("InsFixtureEnum", &EngineExportScope::root(), "",
                                                      EngineTypeKindEnum, &kEnumTable);
    return sType;
}
const EngineTypeInfo& engineEnumType(InsFixtureBits)
{
    static EngineSimpleTypeInfo<InsFixtureBits> sType("InsFixtureBits", &EngineExportScope::root(), "",
                                                      EngineTypeKindBitfield, &kBitTable);
    return sType;
}
const EngineTypeInfo& engineEnumType(InsFixtureBareBits)
{
    // The null name table is the point of this type: a field of it is registered like the others,
    // yet is expected to get no row.
    static EngineSimpleTypeInfo<InsFixtureBareBits> sType("InsFixtureBareBits", &EngineExportScope::root(), "",
                                                          EngineTypeKindBitfield, nullptr);
    return sType;
}

// These ids are handed by address to the type objects below and read by value in registerFields,
// so they must have received their final values before the class registers its fields.
std::int32_t TypeInsFixtureEnum = -1;
std::int32_t TypeInsFixtureBits = -1;
std::int32_t TypeInsFixtureBareBits = -1;
namespace
{
EnumConsoleBaseType gTypeInsFixtureEnum(&TypeInsFixtureEnum, "TypeInsFixtureEnum", "InsFixtureEnum",
                                        &engineEnumType(InsFixtureEnum{}));
BitfieldConsoleBaseType gTypeInsFixtureBits(&TypeInsFixtureBits, "TypeInsFixtureBits", "InsFixtureBits",
                                            &engineEnumType(InsFixtureBits{}));
BitfieldConsoleBaseType gTypeInsFixtureBareBits(&TypeInsFixtureBareBits, "TypeInsFixtureBareBits",
                                                "InsFixtureBareBits", &engineEnumType(InsFixtureBareBits{}));

// One field of every type a field editor serves.
class InsTypedObject : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<InsTypedObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    // The class's own groups are registered ahead of the inherited fields, because
    // Parent::registerFields is called last. The field names used here are the ones the tests pass
    // to row() and edit().
    static void registerFields()
    {
        using C = InsTypedObject;
        beginFieldGroup("Values");
        addTypedField("lit", TypeBool, fieldOffset(&C::mLit));
        addTypedField("count", TypeS32, fieldOffset(&C::mCount));
        addTypedField("uv", TypeRectUV, fieldOffset(&C::mUV));
        addTypedField("ease", TypeEaseF, fieldOffset(&C::mEase));
        addTypedField("tint", TypeColorI, fieldOffset(&C::mTint));
        addTypedField("glow", TypeColorF, fieldOffset(&C::mGlow));
        addTypedField("mode", TypeInsFixtureEnum, fieldOffset(&C::mMode));
        addTypedField("bits", TypeInsFixtureBits, fieldOffset(&C::mBits));
        addTypedField("bare", TypeInsFixtureBareBits, fieldOffset(&C::mBare));
        endFieldGroup("Values");
        beginFieldGroup("Menus");
        addTypedField("cubemap", TypeCubemapName, fieldOffset(&C::mCubemap));
        addTypedField("items", TypeItemlistName, fieldOffset(&C::mItems));
        addTypedField("custom", TypeCustomItemList, fieldOffset(&C::mCustom));
        // Pointer fields take the type id of the class they point to, so the id is asked of the
        // class rep at registration rather than named as a constant.
        addTypedField("look", ConcreteClassRep<GuiControlProfile>::getTypeId(), fieldOffset(&C::mLook));
        addTypedField("state", TypeSFXStateName, fieldOffset(&C::mState));
        addTypedField("data", ConcreteClassRep<SimDataBlock>::getTypeId(), fieldOffset(&C::mData));
        endFieldGroup("Menus");
        Parent::registerFields();
    }

    bool mLit = false;
    std::int32_t mCount = 0;
    RectF mUV{0, 0, 1, 1};
    EaseF mEase;
    ColorI mTint{1, 2, 3, 255};
    ColorF mGlow{0, 0, 0, 1};
    std::int32_t mMode = 0;
    std::int32_t mBits = 0;
    std::int32_t mBare = 0;
    String mCubemap;
    String mItems;
    // Starts non-zero so that the menu test can see that a click on the "..." button leaves it
    // alone: it still reads back as "true".
    std::uint8_t mCustom = 1;
    GuiControlProfile* mLook = nullptr;
    WeakRefPtr<SFXState> mState;
    SimDataBlock* mData = nullptr;
};

// A datablock class below SimDataBlock, and one below that.
class InsFixtureData : public SimDataBlock
{
    using Parent = SimDataBlock;

public:
    static ConcreteClassRep<InsFixtureData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
};
// Instances of this class must show up in a menu that asks for InsFixtureData, while a plain
// SimDataBlock must not.
class InsFixtureDerivedData : public InsFixtureData
{
    using Parent = InsFixtureData;

public:
    static ConcreteClassRep<InsFixtureDerivedData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
};

// An object whose data field names the game objects' base data class, and
// the data class of its own name.
class InsThing : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<InsThing> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields()
    {
        // Declared with the base data class. The row narrows this to InsThingData when a single
        // InsThing is inspected.
        addTypedField("gameData", ConcreteClassRep<GameBaseData>::getTypeId(), fieldOffset(&InsThing::mData));
        Parent::registerFields();
    }
    GameBaseData* mData = nullptr;
};
// The name matters: it is the class name InsThing with "Data" appended, which is how the row for
// one InsThing is expected to find it. Renaming either class breaks that pairing.
class InsThingData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static ConcreteClassRep<InsThingData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
};
} // namespace

ConcreteClassRep<InsThing> InsThing::sClassRep("InsThing", "TypeInsThing", &SimObject::sClassRep);
ConcreteClassRep<InsThingData> InsThingData::sClassRep("InsThingData", "TypeInsThingData", &GameBaseData::sClassRep);
ConcreteClassRep<InsTypedObject> InsTypedObject::sClassRep("InsTypedObject", "TypeInsTypedObject",
                                                           &SimObject::sClassRep);
ConcreteClassRep<InsFixtureData> InsFixtureData::sClassRep("InsFixtureData", "TypeInsFixtureData",
                                                           &SimDataBlock::sClassRep);
// Globals in one file are constructed from top to bottom, so the InsFixtureData rep this one
// points to already exists. Keep a parent above its children here.
ConcreteClassRep<InsFixtureDerivedData> InsFixtureDerivedData::sClassRep("InsFixtureDerivedData",
                                                                         "TypeInsFixtureDerivedData",
                                                                         &InsFixtureData::sClassRep);

namespace
{
// Backing store of the reader below. A test fills it before building its rows, and the fixture
// destructor empties it so that the lists do not reach the next test.
std::vector<String> gFixtureItemLists;
std::vector<String> fixtureItemLists()
{
    return gFixtureItemLists;
}

std::vector<std::string> gBoxes;
// Stands in for the message box: it answers Ok at once and keeps "title: text", so a test can
// count the boxes and check how each one begins.
Platform::NativeAnswer recordBox(const Platform::MessageBoxRequest& request)
{
    gBoxes.push_back(std::string(request.title) + ": " + request.text);
    return Platform::NativeAnswer::Ok;
}

class GuiInspectorTypesTest : public test::GuiScreenTest
{
protected:
    // Leaves an empty inspector as the canvas content, registered as "Insp" because script lines
    // in the tests address it by that name. No target is set yet; inspect() or the test does that.
    GuiInspectorTypesTest()
    {
        // The first callback appends "field=new;" to $insLog, so one string shows both the number
        // and the order of changes: two clicks on a check box give "lit=1;lit=0;". The second
        // overwrites $insSel with name, type and description separated by bars.
        Con::evaluateText("function GuiInspector::onInspectorFieldModified(%this, %id, %f, %i, %old, %new)"
                          "{ $insLog = $insLog @ %f @ \"=\" @ %new @ \";\"; }"
                          "function GuiInspector::onFieldSelected(%this, %f, %t, %d)"
                          "{ $insSel = %f @ \"|\" @ %t @ \"|\" @ %d; }");
        // Script globals are not tied to the C++ fixture object, so the log is emptied before a
        // test starts to append to it.
        Con::setVariable("$insLog", "");
        mInspector = new GuiInspector();
        EXPECT_TRUE(mInspector->addToSim("Insp"));
        mInspector->setExtent(Point2I(300, 600));
        mCanvas->setContent(mInspector);
        // The reader that was installed before is kept, so that the destructor can put it back.
        mPreviousLists = InspectorItemLists::setReader(&fixtureItemLists);
    }
    ~GuiInspectorTypesTest() override
    {
        // The targets go before the simulation shuts down, as an editor lets them go.
        mInspector->clearTargets();
        // The references are weak because a test may delete an object itself, as the name test
        // does with its second object. Such an entry yields null here and is skipped instead of
        // being deleted twice.
        for (const WeakRefPtr<SimObject>& object : mMade)
            if (SimObject* live = object.getPointer())
                live->deleteObject();
        InspectorItemLists::setReader(mPreviousLists);
        gFixtureItemLists.clear();
        Platform::setMessageBoxResponder(nullptr);
        // The menu test switches this preference on; clearing it keeps editor profiles hidden for
        // the tests that follow.
        Con::setVariable("$pref::GuiEditor::showEditorProfiles", "");
    }

    /// Deleted when the test ends.
    template <class T>
    T* made(T* object)
    {
        mMade.push_back(WeakRefPtr<SimObject>(object));
        return object;
    }
    // Registers the object before making it the target, so its rows can refer to it by id. The
    // default name lets script lines such as "Typed.count = 16777217;" reach the same object.
    InsTypedObject* inspect(const char* name = "Typed")
    {
        auto* object = made(new InsTypedObject());
        EXPECT_TRUE(object->addToSim(name));
        mInspector->setTarget(object);
        return object;
    }
    /// Builds the rows again from the object's present values.
    void reinspect(SimObject* object)
    {
        // Dropping the target first forces a new build. Row and widget pointers taken earlier
        // belong to the previous build, so callers look theirs up again afterwards.
        mInspector->clearTargets();
        mInspector->setTarget(object);
    }
    GuiInspectorField* row(const char* name) const { return mInspector->findField(name); }
    /// The first row of the one target's Ungrouped group with that caption.
    GuiInspectorField* captioned(const char* caption) const
    {
        // Groups and rows are walked in order and the first exact, case-sensitive match wins. A
        // null result is a valid answer: the last test uses it to show that the read-only rows are
        // gone.
        for (GuiInspectorGroup* group : mInspector->getGroups())
            for (GuiInspectorField* field : group->getFields())
                if (std::string(field->getCaption().c_str()) == caption)
                    return field;
        return nullptr;
    }
    /// A datablock with the next datablock id, named unless name is null.
    template <class T>
    T* makeDataBlock(const char* name)
    {
        // assignId has already moved the datablock counter on, so the id just taken is the next
        // one minus 1, and the object is registered under exactly that id. The name is given after
        // registration, and a null name leaves the block unnamed.
        auto* block = made(new T());
        EXPECT_TRUE(block->assignId());
        EXPECT_TRUE(block->addToSim(SimDataBlock::getNextDataBlockId() - 1));
        if (name)
            block->assignName(name);
        return block;
    }
    template <class T>
    T* edit(const char* name) const
    {
        // Null can mean a missing row, a row without an edit control or an edit control of another
        // class, so callers assert on the result before using it.
        GuiInspectorField* field = row(name);
        return field ? dynamic_cast<T*>(field->getEditControl()) : nullptr;
    }
    static std::string call(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    static std::string menuTexts(const GuiPopUpMenuCtrl* menu)
    {
        // Joins the entry texts with commas. A blank first entry therefore shows as a leading
        // comma, as in ",InsStateA,InsStateB".
        std::string out;
        for (std::int32_t i = 0; i < menu->size(); ++i)
            out += std::string(i ? "," : "") + menu->entryAt(i)->text;
        return out;
    }

    GuiInspector* mInspector = nullptr;
    InspectorItemLists::Reader mPreviousLists = nullptr;
    std::vector<WeakRefPtr<SimObject>> mMade;
};

// Works in three passes: the editor class each listed type names, then a sweep over the registered
// console types for enumerations and bit sets, and last the class of the rows that a real object
// gets.
TEST_F(GuiInspectorTypesTest, TypesNameTheirFieldEditorsAndEachRowGetsItsClass)
{
    struct TypeCase
    {
        std::int32_t type;
        const char* editor;
    };
    const TypeCase types[] = {
        {TypeBool, "GuiInspectorTypeCheckBox"},       {TypeFlag, "GuiInspectorTypeCheckBox"},
        {TypeS32, "GuiInspectorTypeS32"},             {TypeName, "GuiInspectorTypeName"},
        {TypeRectUV, "GuiInspectorTypeRectUV"},       {TypeEaseF, "GuiInspectorTypeEaseF"},
        {TypeColorI, "GuiInspectorTypeColorI"},       {TypeColorF, "GuiInspectorTypeColorF"},
        {TypeInsFixtureEnum, "GuiInspectorTypeEnum"}, {TypeInsFixtureBits, "GuiInspectorTypeBitMask32"},
        {TypeMaterialAnimType, "GuiInspectorTypeBitMask32"},
        {TypeCubemapName, "GuiInspectorTypeCubemapName"},
        {TypeItemlistName, "GuiInspectorTypeItemList"},
        {TypeCustomItemList, "GuiInspectorTypeCustomItemList"},
        {TypeSFXStateName, "GuiInspectorTypeSFXStateName"},
        {TypeSFXSourceName, "GuiInspectorTypeSFXSourceName"},
        {TypeSFXParameterName, "GuiInspectorTypeSFXParameterName"},
        {TypeSFXDescriptionName, "GuiInspectorTypeSFXDescriptionName"},
        {TypeSFXTrackName, "GuiInspectorTypeSFXTrackName"},
        {TypeSFXEnvironmentName, "GuiInspectorTypeSFXEnvironmentName"},
        {TypeSFXAmbienceName, "GuiInspectorTypeSFXAmbienceName"},
        {ConcreteClassRep<GuiControlProfile>::getTypeId(), "GuiInspectorTypeGuiProfile"},
    };
    for (const TypeCase& c : types)
    {
        // A type that names no editor is compared as an empty string, so it fails with the type's
        // name in the message.
        const char* editor = ConsoleBaseType::getType(c.type)->getInspectorControlClass();
        EXPECT_STREQ(editor ? editor : "", c.editor) << ConsoleBaseType::getType(c.type)->getTypeName().c_str();
    }
    // Every enumeration and every bit set, and nothing else of those kinds.
    for (ConsoleBaseType* type = ConsoleBaseType::getListHead(); type; type = type->getNextType())
    {
        const EngineTypeInfo* engine = type->getEngineTypeInfo();
        const char* editor = type->getInspectorControlClass();
        // The value -1 stands for a type without engine information. It matches neither kind
        // below, so such a type is passed over.
        const std::int32_t kind = engine ? engine->getTypeKind() : -1;
        const char* wanted = kind == EngineTypeKindEnum       ? "GuiInspectorTypeEnum"
                             : kind == EngineTypeKindBitfield ? "GuiInspectorTypeBitMask32"
                                                              : nullptr;
        if (wanted)
        {
            EXPECT_STREQ(editor ? editor : "", wanted) << type->getTypeName().c_str();
        }
    }

    inspect();
    // "data" points to a SimDataBlock and gets the datablock editor, a class that the table above
    // does not mention. "name" is not registered by InsTypedObject itself, so it also covers an
    // inherited field.
    const std::pair<const char*, const char*> rows[] = {
        {"lit", "GuiInspectorTypeCheckBox"},  {"count", "GuiInspectorTypeS32"},
        {"uv", "GuiInspectorTypeRectUV"},     {"ease", "GuiInspectorTypeEaseF"},
        {"tint", "GuiInspectorTypeColorI"},   {"glow", "GuiInspectorTypeColorF"},
        {"mode", "GuiInspectorTypeEnum"},     {"bits", "GuiInspectorTypeBitMask32"},
        {"cubemap", "GuiInspectorTypeCubemapName"}, {"items", "GuiInspectorTypeItemList"},
        {"custom", "GuiInspectorTypeCustomItemList"}, {"look", "GuiInspectorTypeGuiProfile"},
        {"state", "GuiInspectorTypeSFXStateName"},  {"data", "GuiInspectorDatablockField"},
        {"name", "GuiInspectorTypeName"},
    };
    for (const auto& [name, editor] : rows)
    {
        GuiInspectorField* field = row(name);
        // The row is dereferenced on the next line, so a missing one has to end the test here.
        ASSERT_NE(field, nullptr) << name;
        EXPECT_STREQ(field->getClassName(), editor) << name;
    }
    // A bit set without a name table has no row.
    EXPECT_EQ(row("bare"), nullptr);
}

TEST_F(GuiInspectorTypesTest, CheckBoxReadsTruthAndAppliesOneOrZero)
{
    InsTypedObject* object = inspect();
    auto* field = dynamic_cast<GuiInspectorTypeCheckBox*>(row("lit"));
    ASSERT_NE(field, nullptr);
    auto* box = edit<GuiCheckBoxCtrl>("lit");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getIndent(), 4);
    EXPECT_STREQ(box->getText(), "");
    // The command carries the ids of the row and its box, so it works only for this build of the
    // row.
    EXPECT_EQ(box->getCommand(), String::format("%d.apply(%d.getValue());", field->getId(), box->getId()));

    // Numeric text counts as true when it is not zero, which includes nan and 1e999, a number too
    // large for a double. The word "TRUE" matches in capitals, and other text such as "abc" is
    // false. Whatever went in, getValue gives back "1" or "0".
    const std::pair<const char*, bool> cases[] = {
        {"TRUE", true}, {"1", true},    {"2", true},    {"-3", true},  {"nan", true}, {"1e999", true},
        {"false", false}, {"0", false}, {"0.0", false}, {"abc", false}, {"", false},
    };
    for (const auto& [text, on] : cases)
    {
        field->setValue(text);
        EXPECT_EQ(box->getStateOn(), on) << text;
        EXPECT_STREQ(field->getValue(), on ? "1" : "0") << text;
    }

    // Starts from an unticked box so that the first click turns it on and the second one off.
    field->setValue("0");
    box->onAction();
    EXPECT_TRUE(object->mLit);
    // The log was not cleared after the loop above. Finding a single entry shows that setValue
    // alters the display without applying anything to the object.
    EXPECT_EQ(Con::getVariableText("$insLog"), std::string("lit=1;"));
    box->onAction();
    EXPECT_FALSE(object->mLit);
    EXPECT_EQ(Con::getVariableText("$insLog"), std::string("lit=1;lit=0;"));
}

TEST_F(GuiInspectorTypesTest, IntegerSliderKeepsEveryThirtyTwoBitValue)
{
    InsTypedObject* object = inspect();
    auto* slider = edit<GuiTextEditSliderCtrl>("count");
    ASSERT_NE(slider, nullptr);
    // The format decides how the slider prints its number; "%d" keeps decimals out of an integer
    // row.
    EXPECT_STREQ(slider->getDataField(StringTable::get().insert("format"), nullptr), "%d");
    // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold, so a detour through
    // float would show 16777216. Values beyond the range are clamped to its end, decimals are cut
    // towards zero (-7.9 gives -7) and text that is no number gives 0.
    const std::pair<const char*, const char*> cases[] = {
        {"16777217", "16777217"},   {"2147483647", "2147483647"}, {"-2147483648", "-2147483648"},
        {"99999999999", "2147483647"}, {"-7.9", "-7"},             {"abc", "0"},
    };
    for (const auto& [value, shown] : cases)
    {
        row("count")->setValue(value);
        // The qualified call reads the text through GuiTextCtrl's own getText, whatever the slider
        // class declares itself.
        EXPECT_STREQ(slider->GuiTextCtrl::getText(), shown) << value;
    }
    // Leaving the row writes the exact text back: nothing changes.
    call("Typed.count = 16777217;");
    // The field was changed from script behind the row's back, so the row has to fetch the value
    // before its Validate command is run.
    row("count")->showCurrentValue();
    Con::setVariable("$insLog", "");
    call(slider->getDataField(StringTable::get().insert("Validate"), nullptr));
    // A write-back that went through float would have stored 16777216 here.
    EXPECT_EQ(object->mCount, 16777217);
}

TEST_F(GuiInspectorTypesTest, ColourRowsShowTheirSwatchAndBuildThePickerCommand)
{
    inspect();
    auto* colorI = dynamic_cast<GuiInspectorTypeColorI*>(row("tint"));
    auto* colorF = dynamic_cast<GuiInspectorTypeColorF*>(row("glow"));
    ASSERT_NE(colorI, nullptr);
    ASSERT_NE(colorF, nullptr);
    struct Case
    {
        GuiInspectorTypeColor* field;
        const char* text;
        ColorF swatch;
    };
    // Integer components keep their low byte: 300 becomes 300 - 256 = 44 and -1 becomes 255.
    // Numbers beyond the integer range end up as 255 or 0, depending on their sign. Missing
    // components come from magenta, 1 0 1 1, so "10 20" gets full blue and alpha and the empty
    // text gives plain magenta. An unknown name gives magenta as well, while a known one may have
    // blanks around it. Float components are not clamped.
    const Case cases[] = {
        {colorI, "300 -1 0 255", ColorF(44 / 255.0f, 1, 0, 1)},
        {colorI, "10 20", ColorF(10 / 255.0f, 20 / 255.0f, 1, 1)},
        {colorI, "", ColorF(1, 0, 1, 1)},
        {colorI, "99999999999999999999 -99999999999999999999 256 1", ColorF(1, 0, 0, 1 / 255.0f)},
        {colorI, "abc 5", ColorF(1, 0, 1, 1)},
        {colorI, "Lime", ColorF(0, 1, 0, 1)},
        {colorI, " lime ", ColorF(0, 1, 0, 1)},
        {colorI, "Nonsense", ColorF(1, 0, 1, 1)},
        {colorF, "Red", ColorF(1, 0, 0, 1)},
        {colorF, "2 2 2 2", ColorF(2, 2, 2, 2)},
        {colorF, "0.5", ColorF(0.5f, 0, 1, 1)},
        {colorF, "", ColorF(1, 0, 1, 1)},
    };
    for (const Case& c : cases)
    {
        c.field->setValue(c.text);
        const ColorF& shown = c.field->getSwatch()->getColor();
        EXPECT_FLOAT_EQ(shown.red, c.swatch.red) << c.text;
        EXPECT_FLOAT_EQ(shown.green, c.swatch.green) << c.text;
        EXPECT_FLOAT_EQ(shown.blue, c.swatch.blue) << c.text;
        EXPECT_FLOAT_EQ(shown.alpha, c.swatch.alpha) << c.text;
        // The edit keeps the text exactly as it was given, even where the swatch had to fall back
        // to another colour.
        EXPECT_STREQ(static_cast<GuiTextEditCtrl*>(c.field->getEditControl())->GuiTextCtrl::getText(), c.text);
    }

    // Both ids are cast to int because they are passed through a variable argument list to "%d".
    const int s = static_cast<int>(colorI->getSwatch()->getId());
    const int f = static_cast<int>(colorI->getId());
    // The swatch holds a float colour, so the integer row converts it before calling its picker;
    // the float row below passes it on directly. The picker gets "<row id>.apply" as the text to
    // call back with the result.
    EXPECT_EQ(colorI->getSwatch()->getCommand(),
              String::format("getColorI(ColorFloatToInt( %d.color ), \"%d.apply\", %d.getRoot());", s, f, f));
    const int sf = static_cast<int>(colorF->getSwatch()->getId());
    const int ff = static_cast<int>(colorF->getId());
    EXPECT_EQ(colorF->getSwatch()->getCommand(),
              String::format("getColorF(%d.color, \"%d.apply\", %d.getRoot());", sf, ff, ff));

    // An inspector that records modifications gets the modification form.
    Con::evaluateText("function GuiInspector::onInspectorPreFieldModification(%this, %f, %i) {}");
    // The rows are built again now that the callback exists; those from inspect() were made
    // without it and hold the short command.
    reinspect(mInspector->getTarget(0));
    auto* again = dynamic_cast<GuiInspectorTypeColorF*>(row("glow"));
    ASSERT_NE(again, nullptr);
    const int i = static_cast<int>(mInspector->getId());
    const int s2 = static_cast<int>(again->getSwatch()->getId());
    const int f2 = static_cast<int>(again->getId());
    // The order inside the command matters: the modification is opened before the picker starts.
    // One callback text closes it and applies, one applies alone, and the last one discards it.
    // Both apply through applyWithoutUndo, as the modification does the recording. "glow" is not
    // an array element, and its index argument is the text "(null)". The doubled percent sign
    // yields a single one, so the last text ends in "%unused=".
    EXPECT_STREQ(again->getSwatch()->getCommand().c_str(),
              String::format("%d.onInspectorPreFieldModification(\"glow\",\"(null)\"); getColorF(%d.color, "
                             "\"%d.onInspectorPostFieldModification(); %d.applyWithoutUndo\", %d.getRoot(), "
                             "\"%d.applyWithoutUndo\", \"%d.onInspectorDiscardFieldModification(); %%unused=\");",
                             i, s2, i, f2, f2, f2, i)
                     .c_str());
}

TEST_F(GuiInspectorTypesTest, AColourRowMadeByNameHasNoPickerCommand)
{
    inspect();
    auto* plain = new GuiInspectorTypeColor();
    // There is no group and no bound field here. init needs to come before addToSim, after which
    // the swatch exists.
    plain->init(mInspector, nullptr);
    ASSERT_TRUE(plain->addToSim());
    ASSERT_NE(plain->getSwatch(), nullptr);
    EXPECT_TRUE(plain->getSwatch()->getCommand().isEmpty());
    // This row was not handed to made(), so the test deletes it itself.
    plain->deleteObject();
}

TEST_F(GuiInspectorTypesTest, ButtonRowsPassTheFieldTheTargetAndTheText)
{
    InsTypedObject* object = inspect();
    auto* uv = dynamic_cast<GuiInspectorTypeRectUV*>(row("uv"));
    ASSERT_NE(uv, nullptr);
    ASSERT_NE(uv->getButton(), nullptr);
    // The edit is named by id and asked for its text when the button is clicked, so the dialog
    // starts from what is typed at that moment, not from the value at build time.
    EXPECT_EQ(uv->getButton()->getCommand(),
              String::format("uvEditor.showDialog(\"%d.apply\", %d, %d.getText());", uv->getId(), object->getId(),
                             uv->getEditControl()->getId()));
    auto* ease = dynamic_cast<GuiInspectorTypeEaseF*>(row("ease"));
    ASSERT_NE(ease, nullptr);
    ASSERT_NE(ease->getButton(), nullptr);
    EXPECT_EQ(ease->getButton()->getCommand(),
              String::format("GetEaseF(%d.getText(), \"%d.apply\", %d.getRoot());", ease->getEditControl()->getId(),
                             ease->getId(), ease->getId()));

    // The edit stops short of the button at the row's right edge.
    std::int32_t d = 0;
    std::int32_t m = 0;
    // Fills d and m, the divider numbers of the row layout. The expected widths are derived from
    // them, so the test does not depend on where the divider stands.
    mInspector->getDividerPixels(d, m);
    const Point2I extent = uv->getExtent();
    EXPECT_EQ(uv->getEditControl()->getExtent().x, d - m - 29);
    // The button is 17 wide and starts 20 from the right, which leaves a margin of 3 pixels at the
    // row's edge.
    EXPECT_EQ(uv->getButton()->getPosition(), Point2I(extent.x - 20, 2));
    EXPECT_EQ(uv->getButton()->getExtent(), Point2I(17, extent.y - 1));
    // Once the easing button is gone the row lays out the text alone.
    ease->getButton()->deleteObject();
    // The row must notice that its button was deleted, since the layout below would otherwise
    // touch a dead object.
    EXPECT_EQ(ease->getButton(), nullptr);
    // One pixel is added to the height so that the resize is a real change and the row has to lay
    // itself out again.
    ease->resize(Point2I(0, 0), ease->getExtent() + Point2I(0, 1));
    EXPECT_EQ(ease->getEditControl()->getExtent().x, d - m - 32);
}

TEST_F(GuiInspectorTypesTest, NameRowRefusesBadNamesWithOneBox)
{
    InsTypedObject* object = inspect("InsTarget");
    auto* other = made(new InsTypedObject());
    ASSERT_TRUE(other->addToSim("InsOtherOne"));
    Platform::setMessageBoxResponder(recordBox);
    // The reasons differ: a leading digit, a dash, a space, a name that another object holds, and
    // the name of a class written in a different case.
    const char* refused[] = {"1abc", "a-b", "a b", "InsOtherOne", "gUiCoNtRoL"};
    for (const char* name : refused)
    {
        gBoxes.clear();
        // The name goes through the inspector's own entry point, the path on which it is checked;
        // assignName on the object would bypass the inspector.
        call(std::string("Insp.setObjectField(\"name\", \"") + name + "\");");
        EXPECT_STREQ(object->getName().c_str(), "InsTarget") << name;
        ASSERT_EQ(gBoxes.size(), 1u) << name;
        // rfind with start position 0 can match only at the beginning, so this tests for the
        // prefix and leaves the explanation after it open.
        EXPECT_EQ(gBoxes[0].rfind("Invalid Object Name: ", 0), 0u) << gBoxes[0];
        auto* text = edit<GuiTextEditCtrl>("name");
        ASSERT_NE(text, nullptr);
        // A refused name must also vanish from the edit, which has to show the name the object
        // still has.
        EXPECT_STREQ(text->GuiTextCtrl::getText(), "InsTarget") << name;
    }
    gBoxes.clear();
    // The object's present name is in use too, but by the object itself, so it has to pass without
    // a box.
    call("Insp.setObjectField(\"name\", \"InsTarget\");");
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_STREQ(object->getName().c_str(), "InsTarget");
    other->deleteObject();
}

TEST_F(GuiInspectorTypesTest, BitMaskRowTicksABoxPerNamedBit)
{
    InsTypedObject* object = inspect();
    auto* mask = dynamic_cast<GuiInspectorTypeBitMask32*>(row("bits"));
    ASSERT_NE(mask, nullptr);
    // This row has no single edit control: the text sits in its header and the ticks in the boxes,
    // which is why edit<T>("bits") would give null.
    EXPECT_EQ(mask->getEditControl(), nullptr);
    GuiDynamicCtrlArrayControl* boxes = mask->getBoxes();
    ASSERT_NE(boxes, nullptr);
    ASSERT_EQ(boxes->size(), 4u);
    const char* names[] = {"One", "Two", "Three", "Four"};
    std::vector<GuiCheckBoxCtrl*> box;
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        box.push_back(dynamic_cast<GuiCheckBoxCtrl*>(boxes->at(i)));
        ASSERT_NE(box.back(), nullptr);
        EXPECT_STREQ(box.back()->getText(), names[i]);
        // The boxes share one command without an argument, so a click makes the row gather its
        // mask from the boxes rather than toggle a single bit.
        EXPECT_EQ(box.back()->getCommand(), String::format("%d.applyBit();", mask->getId()));
    }

    // Setting the state alone does not touch the object; the command run below applies it. Boxes 0
    // and 2 give 1 + 4 = 5, whereas combining the table's values for them, 7 and 3, would give 7.
    box[0]->setStateOn(true);
    box[2]->setStateOn(true);
    call(box[0]->getCommand().c_str());
    EXPECT_EQ(object->mBits, 5);
    EXPECT_EQ(Con::getVariableText("$insLog"), std::string("bits=5;"));

    struct Case
    {
        const char* text;
        bool on[4];
        const char* value;
    };
    // 0x0000000c is binary 1100, so boxes 2 and 3 are ticked and the value is 4 + 8 = 12. "-1"
    // sets 32 bits, but four boxes can return no more than 15. 0x100000000 does not fit in 32 bits
    // and saturates, which again ticks the four boxes.
    const Case cases[] = {
        {"0x0000000c", {false, false, true, true}, "12"},
        {"-1", {true, true, true, true}, "15"},
        {"0x100000000", {true, true, true, true}, "15"},
        {"abc", {false, false, false, false}, "0"},
        {"2", {false, true, false, false}, "2"},
    };
    auto* header = mask->getHeader();
    ASSERT_NE(header, nullptr);
    for (const Case& c : cases)
    {
        mask->setValue(c.text);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(box[i]->getStateOn(), c.on[i]) << c.text << " box " << i;
        // The value is read back from the boxes in decimal, so bits without a box are lost, while
        // the header still shows the text as it was given.
        EXPECT_STREQ(mask->getValue(), c.value) << c.text;
        EXPECT_STREQ(static_cast<GuiTextEditCtrl*>(header->getEditControl())->GuiTextCtrl::getText(), c.text);
    }
    // An inactive box keeps its state.
    box[1]->setActive(false);
    // The last case, "2", left box 1 ticked, so a cleared mask would untick it if it were active.
    mask->setValue("0");
    EXPECT_TRUE(box[1]->getStateOn());
    box[1]->setActive(true);

    // The header's text applies through the bit-mask row.
    auto* text = static_cast<GuiTextEditCtrl*>(header->getEditControl());
    // Three is binary 11. The text is set as if typed, and it reaches the object only when the
    // edit's AltCommand runs.
    text->setText("0x3");
    Con::setVariable("$insLog", "");
    call(text->getDataField(StringTable::get().insert("AltCommand"), nullptr));
    EXPECT_EQ(object->mBits, 3);
    // After the change the header shows the value in the type's own form, eight hexadecimal
    // digits, and no longer the typed "0x3".
    EXPECT_STREQ(static_cast<GuiTextEditCtrl*>(header->getEditControl())->GuiTextCtrl::getText(), "0x00000003");
}

TEST_F(GuiInspectorTypesTest, BitMaskRowStartsFoldedAndTheArrowUnfoldsIt)
{
    inspect();
    auto* mask = dynamic_cast<GuiInspectorTypeBitMask32*>(row("bits"));
    ASSERT_NE(mask, nullptr);
    GuiRolloutCtrl* rollout = mask->getRollout();
    ASSERT_NE(rollout, nullptr);
    EXPECT_FALSE(rollout->isExpanded());
    // The folded height is kept for comparison. The row has to be as high as its rollout, both now
    // and after unfolding, or the rows beneath would overlap it or leave a gap.
    const std::int32_t folded = mask->getExtent().y;
    EXPECT_EQ(folded, rollout->getExtent().y);
    GuiBitmapButtonCtrl* arrow = mask->getHeader()->getButton();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getCommand(), String::format("%d.toggleExpanded(false);", rollout->getId()));
    call(arrow->getCommand().c_str());
    // Unfolding is animated, so the ticks are supplied by hand. The limit of 200 turns an
    // animation that does not end into a failed check instead of an endless loop.
    for (int tick = 0; tick < 200 && rollout->isAnimating(); ++tick)
        rollout->processTick();
    EXPECT_TRUE(rollout->isExpanded());
    EXPECT_GT(mask->getExtent().y, folded);
    EXPECT_EQ(mask->getExtent().y, rollout->getExtent().y);
}

// The width is fixed at 32 bits because unsigned long has 64 on some platforms: strtoul would
// accept 4294967296 there, and cutting the result to 32 bits would give 0 instead of the saturated
// 0xFFFFFFFF.
TEST_F(GuiInspectorTypesTest, MaskTextsFollowThirtyTwoBitStrtoul)
{
    const std::string digits(5000, '7');
    // A leading 0 means octal, so "010" is 8, and reading stops at the first character that does
    // not fit, so "12abc" is 12. A minus sign wraps a magnitude that fits: -2 gives 0xFFFFFFFE.
    // One that does not fit saturates regardless of its sign, so -4294967296 gives 0xFFFFFFFF and
    // not 0.
    const std::pair<std::string, std::uint32_t> cases[] = {
        {"0", 0u},           {"5", 5u},           {"0x0000000c", 12u},  {"010", 8u},
        {"-1", 0xFFFFFFFFu}, {"-0", 0u},          {"0x", 0u},           {"abc", 0u},
        {"", 0u},            {"  +7", 7u},        {"4294967295", 0xFFFFFFFFu},
        {"4294967296", 0xFFFFFFFFu}, {"0x100000000", 0xFFFFFFFFu}, {"-4294967296", 0xFFFFFFFFu},
        {"-2", 0xFFFFFFFEu}, {digits, 0xFFFFFFFFu}, {"12abc", 12u},
    };
    for (const auto& [text, mask] : cases)
        EXPECT_EQ(GuiInspectorTypeBitMask32::parseMask(text.c_str()), mask) << text.substr(0, 20);
}

TEST_F(GuiInspectorTypesTest, AnEmptyNameTableGivesAHeaderOnly)
{
    static constexpr EnumTable kEmpty{0, nullptr};
    static const EngineSimpleTypeInfo<InsFixtureBits> sEmptyType("InsFixtureEmptyBits", &EngineExportScope::root(),
                                                                 "", EngineTypeKindBitfield, &kEmpty);
    InsTypedObject* object = inspect();
    // A copy of the registered field is taken, so the table can be swapped without changing the
    // class's own entry for the other tests.
    AbstractClassRep::Field field = *InsTypedObject::sClassRep.lookupField(StringTable::get().insert("bits"));
    field.table = &kEmpty;
    auto* mask = new GuiInspectorTypeBitMask32();
    mask->init(mInspector, nullptr);
    // Binding comes before addToSim, because the boxes are made from the bound field's table. The
    // field is a local variable, so the row has to be deleted before the test returns.
    mask->bindField(&field, StringTable::get().insert("bits"), nullptr);
    ASSERT_TRUE(mask->addToSim());
    EXPECT_EQ(mask->getBoxes()->size(), 0u);
    ASSERT_NE(mask->getHeader(), nullptr);
    EXPECT_EQ(mask->getHeader()->getExtent().y, 18);
    EXPECT_GT(mask->getHeader()->getExtent().x, 0);
    // With no boxes to collect from, the mask is zero.
    EXPECT_STREQ(mask->getValue(), "0");
    mask->deleteObject();
    EXPECT_NE(object, nullptr);
}

TEST_F(GuiInspectorTypesTest, MenusListTheirSources)
{
    // Profiles: the editor's own only on request.
    Con::evaluateText("new GuiControlProfile(InsZProfile) {};"
                      "new GuiControlProfile(InsAProfile) { category = \"Editors\"; };"
                      "new GuiControlProfile(InsEditorProfile) { category = \"EDITOR\"; };"
                      "new SFXState(InsStateB); new SFXState(InsStateA);");
    // "Loot" is in the list twice to show that a repeated name gets one entry.
    gFixtureItemLists = {String("Loot"), String("Armour"), String("Loot"), String("Gems")};
    InsTypedObject* object = inspect();
    call("Typed.mode = \"Mid\"; Typed.items = \"Gems\"; Typed.state = \"InsStateA\"; Typed.look = \"InsAProfile\";");
    // The values above were set from script, so the rows are rebuilt for the menus to show them.
    reinspect(object);

    auto* mode = edit<GuiPopUpMenuCtrl>("mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(menuTexts(mode), "alpha,Mid,Zeta");
    EXPECT_STREQ(mode->getText(), "Mid");
    EXPECT_EQ(mode->getCommand(), String::format("%d.apply( %d.getText() );", row("mode")->getId(), mode->getId()));

    auto* look = edit<GuiPopUpMenuCtrl>("look");
    ASSERT_NE(look, nullptr);
    const std::string profiles = menuTexts(look);
    EXPECT_NE(profiles.find("InsAProfile"), std::string::npos);
    EXPECT_NE(profiles.find("InsZProfile"), std::string::npos);
    // The category "EDITOR" holds this profile back, while "Editors", longer by a letter, did not
    // hide InsAProfile: the whole category is compared, not its beginning.
    EXPECT_EQ(profiles.find("InsEditorProfile"), std::string::npos);
    Con::setVariable("$pref::GuiEditor::showEditorProfiles", "1");
    // The profile list is gathered when the row is built, so the changed preference needs a
    // rebuild to show.
    reinspect(object);
    EXPECT_NE(menuTexts(edit<GuiPopUpMenuCtrl>("look")).find("InsEditorProfile"), std::string::npos);

    auto* items = edit<GuiPopUpMenuCtrl>("items");
    ASSERT_NE(items, nullptr);
    // Item lists keep the order of their source, unlike the sorted menus for enumerations and
    // sound states. "Gems" stands at position 2 but has id 3, and getSelected speaks of ids, so
    // the two must not be mixed up.
    EXPECT_EQ(menuTexts(items), "Loot,Armour,Gems");
    EXPECT_EQ(items->entryAt(2)->id, 3);
    EXPECT_EQ(items->getSelected(), 3);

    auto* state = edit<GuiPopUpMenuCtrl>("state");
    ASSERT_NE(state, nullptr);
    // The states were created B first, so the menu sorts them. The blank entry with id 0 stays in
    // front.
    EXPECT_EQ(menuTexts(state), ",InsStateA,InsStateB");
    EXPECT_EQ(state->entryAt(0)->id, 0);
    EXPECT_STREQ(state->getText(), "InsStateA");

    // A value that differs in case from every entry is shown as it is.
    call("Typed.items = \"gems\";");
    reinspect(object);
    EXPECT_STREQ(edit<GuiPopUpMenuCtrl>("items")->getText(), "gems");

    // The custom item list is a trigger: its click changes nothing stored.
    auto* button = edit<GuiButtonCtrl>("custom");
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->getText(), "...");
    Con::setVariable("$insLog", "");
    call(button->getCommand().c_str());
    // The click sends the button's own text as the new value and is reported like any edit, but
    // the stored value checked below stays as it was.
    EXPECT_EQ(Con::getVariableText("$insLog"), std::string("custom=...;"));
    EXPECT_EQ(call("return Typed.custom;"), "true");
}

TEST_F(GuiInspectorTypesTest, CubemapMenuSelectsTheFirstSortedEntry)
{
    // Created out of order, so that the menu has to sort them.
    Con::evaluateText("new CubemapData(InsCubeC); new CubemapData(InsCubeA); new CubemapData(InsCubeB);");
    InsTypedObject* object = inspect();
    call("Typed.cubemap = \"InsCubeB\";");
    reinspect(object);
    auto* menu = edit<GuiPopUpMenuCtrl>("cubemap");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menuTexts(menu), "InsCubeA,InsCubeB,InsCubeC");
    EXPECT_STREQ(menu->getText(), "InsCubeB");
    // The text follows the stored value, but the selected position stays on the first entry. Code
    // that needs the current cubemap has to read the text, not the selection.
    EXPECT_EQ(menu->getSelectedPos(), 0);
}

TEST_F(GuiInspectorTypesTest, DatablockMenusListTheWantedClassInNaturalOrder)
{
    // Creation order matters: ids are counted in it over the blocks of the wanted class. InsB gets
    // 1, InsA10 gets 2, the unnamed block 3 and InsA9 gets 4; "plain" is of another class and uses
    // up no id.
    makeDataBlock<InsFixtureDerivedData>("InsB");
    makeDataBlock<InsFixtureData>("InsA10");
    makeDataBlock<SimDataBlock>("plain");
    makeDataBlock<InsFixtureData>(nullptr);
    makeDataBlock<InsFixtureData>("InsA9");
    // The class is looked up without regard to case, and already in the constructor, before the
    // row is registered.
    auto* field = new GuiInspectorDatablockField("insfixturedata");
    EXPECT_EQ(field->getDesiredClass(), &InsFixtureData::sClassRep);
    InsTypedObject* object = inspect();
    field->init(mInspector, nullptr);
    ASSERT_TRUE(field->addToSim());
    auto* menu = dynamic_cast<GuiPopUpMenuCtrl*>(field->getEditControl());
    ASSERT_NE(menu, nullptr);
    // Natural order compares 9 and 10 as numbers, so InsA9 comes before InsA10, where a plain text
    // sort would reverse them. The unnamed block is left out.
    EXPECT_EQ(menuTexts(menu), ",InsA9,InsA10,InsB");
    // The unnamed one took id 3.
    EXPECT_EQ(menu->findText("InsB"), 1);
    EXPECT_EQ(menu->findText("InsA10"), 2);
    EXPECT_EQ(menu->findText("InsA9"), 4);
    // These blocks have ordinary datablock ids, so none of them gets the colour scheme that marks
    // a block outside the group.
    for (std::int32_t i = 0; i < menu->size(); ++i)
        EXPECT_EQ(menu->entryAt(i)->scheme, 0u);
    field->deleteObject();

    // A very long name is listed cut to what an entry holds.
    const std::string longName = "InsLong" + std::string(293, 'x');
    makeDataBlock<InsFixtureData>(longName.c_str());
    auto* listed = new GuiInspectorDatablockField("InsFixtureData");
    listed->init(mInspector, nullptr);
    ASSERT_TRUE(listed->addToSim());
    auto* longMenu = dynamic_cast<GuiPopUpMenuCtrl*>(listed->getEditControl());
    ASSERT_NE(longMenu, nullptr);
    // The blank entry, the three named blocks from before and the new one make five. The long name
    // is 7 + 293 = 300 characters and sorts last, at position 4.
    ASSERT_EQ(longMenu->size(), 5);
    EXPECT_EQ(std::string(longMenu->entryAt(4)->text), longName.substr(0, GuiPopUpMenuCtrl::MaxEntryBytes));
    listed->deleteObject();

    {
        test::LogCapture capture;
        GuiInspectorDatablockField nope;
        nope.setClassName("Nope");
        EXPECT_EQ(nope.getDesiredClass(), nullptr);
        EXPECT_TRUE(capture.contains("GuiInspectorDatablockField::setClassName - no class 'Nope' found!"));
        // The captured lines are dropped so that the next check sees just what the second field
        // logs.
        capture.clear();
        GuiInspectorDatablockField empty;
        empty.setClassName("");
        EXPECT_TRUE(capture.lines().empty());
    }
    EXPECT_NE(object, nullptr);
}

TEST_F(GuiInspectorTypesTest, OneGameObjectIsOfferedTheDataOfItsOwnClass)
{
    auto* one = made(new InsThing());
    ASSERT_TRUE(one->addToSim("InsThingOne"));
    auto* two = made(new InsThing());
    ASSERT_TRUE(two->addToSim("InsThingTwo"));
    mInspector->setTarget(one);
    auto* field = dynamic_cast<GuiInspectorDatablockField*>(row("gameData"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getDesiredClass(), &InsThingData::sClassRep);
    // With two targets the row falls back to the class the field was declared with, even though
    // both targets are of class InsThing.
    mInspector->addTarget(two);
    // Looked up again, because adding a target changes the set of rows and the earlier pointer may
    // no longer be valid.
    field = dynamic_cast<GuiInspectorDatablockField*>(row("gameData"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getDesiredClass(), &GameBaseData::sClassRep);
}

TEST_F(GuiInspectorTypesTest, SoundNameMenusMarkDatablocksOutsideTheGroup)
{
    auto* edge = made(new SFXDescription());
    // Two neighbouring ids are set by hand to pin down the limit: 16386 still counts as inside the
    // group and 16387 is the first one marked. InsInside takes the next regular datablock id
    // instead.
    ASSERT_TRUE(edge->addToSim(16386u));
    edge->assignName("InsEdge");
    auto* outside = made(new SFXDescription());
    ASSERT_TRUE(outside->addToSim(16387u));
    outside->assignName("InsOutside");
    makeDataBlock<SFXDescription>("InsInside");

    inspect();
    auto* field = new GuiInspectorTypeSFXDescriptionName();
    field->init(mInspector, nullptr);
    ASSERT_TRUE(field->addToSim());
    auto* menu = dynamic_cast<GuiPopUpMenuCtrl*>(field->getEditControl());
    ASSERT_NE(menu, nullptr);
    const GuiPopUpMenuCtrl::Scheme* scheme = menu->schemeById(1);
    ASSERT_NE(scheme, nullptr);
    // The same dark red is used for the normal, highlighted and selected states, so the mark stays
    // visible while the user moves through the menu.
    EXPECT_EQ(scheme->fontColor, ColorI(80, 0, 0, 255));
    EXPECT_EQ(scheme->fontColorHL, ColorI(80, 0, 0, 255));
    EXPECT_EQ(scheme->fontColorSEL, ColorI(80, 0, 0, 255));
    struct Case
    {
        const char* name;
        std::uint32_t scheme;
    };
    for (const Case& c : {Case{"InsOutside", 1u}, Case{"InsEdge", 0u}, Case{"InsInside", 0u}})
    {
        // findText gives an entry's id, or -1 if the text is not listed, and getEntryScheme
        // expects that id rather than a position.
        const std::int32_t id = menu->findText(c.name);
        ASSERT_NE(id, -1) << c.name;
        EXPECT_EQ(menu->getEntryScheme(id), c.scheme) << c.name << " " << Sim::lookupObject(c.name)->getId();
    }
    field->deleteObject();
}

TEST_F(GuiInspectorTypesTest, ReadOnlyRowsShowTheIdAndTheClassChain)
{
    InsTypedObject* object = inspect();
    auto* id = dynamic_cast<GuiInspectorCustomField*>(captioned("id"));
    GuiInspectorGroup* ungrouped = mInspector->getGroups()[0];
    ASSERT_STREQ(ungrouped->getCaption().c_str(), "Ungrouped");
    // Searches the Ungrouped group alone and keeps the last row with this caption, where
    // captioned() would return the first one in any group.
    GuiInspectorCustomField* source = nullptr;
    for (GuiInspectorField* field : ungrouped->getFields())
        if (std::string(field->getCaption().c_str()) == "Source Class")
            source = dynamic_cast<GuiInspectorCustomField*>(field);
    ASSERT_NE(id, nullptr);
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(id->getData(0), object->getIdString());
    // The row shows one value for the whole object, so an index other than 0 gives the same text.
    EXPECT_STREQ(id->getData(5), object->getIdString());
    EXPECT_STREQ(source->getData(0), "InsTypedObject");
    // The tooltip holds the class chain from the object's own class up to its base, while the row
    // itself shows just the first link.
    EXPECT_STREQ(source->getEditControl()->getDataField(StringTable::get().insert("tooltip"), nullptr),
                 "InsTypedObject -> SimObject");

    Con::setVariable("$insSel", "");
    // Highlighting a row reports it to the script callback, which also has to work for a row that
    // stands for no real field: its caption serves as the name and its description is passed
    // along.
    mInspector->setHighlightedField(id);
    EXPECT_EQ(Con::getVariableText("$insSel"), std::string("id|TypeCaseString|SimObjectId of this object. [Read Only]"));

    // Applying to a custom row changes what it shows and nothing else.
    Con::setVariable("$insLog", "");
    call(String::format("%d.apply(\"77\");", id->getId()).c_str());
    EXPECT_STREQ(id->getData(0), "77");
    // An empty log shows that no modification was reported, so the target is not involved.
    EXPECT_EQ(Con::getVariableText("$insLog"), std::string(""));

    // A tooltip before registration is dropped quietly.
    GuiInspectorCustomField loose;
    // Not registered, so it has no edit control that could carry a tooltip; the call must cope
    // with that.
    loose.setTooltipText("nothing");
    EXPECT_EQ(loose.getEditControl(), nullptr);

    // Without custom fields, no read-only rows.
    call("Insp.showCustomFields = false;");
    // The switch takes effect when rows are built, so the target is set anew before looking for
    // them.
    reinspect(object);
    EXPECT_EQ(captioned("id"), nullptr);
    EXPECT_EQ(captioned("Source Class"), nullptr);
}
} // namespace
