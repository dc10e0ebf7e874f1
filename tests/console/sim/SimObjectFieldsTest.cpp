/*
 * Checks how SimObject fields are read, written, copied, typed and listed, from C++ and from
 * script. The small classes at the top differ in what they override or register, which lets the
 * same access be tried on static fields, dynamic fields, fields without storage and overridden
 * access functions. Many tests run one script function over a row of different objects, so that
 * anything remembered at that script position from one object would show up as a wrong answer for
 * the next. Their step tables are ordered: each row builds on the state left by the rows before
 * it. Most expectations come from getDataField, from a plain model kept beside the objects, or
 * from counts of dynamic fields.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simFieldDictionary.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "support/logCapture.h"

namespace
{
// Field functions take names as InternedString. Interning ignores case and keeps the first
// spelling, so two spellings of a name give the same field.
InternedString fieldIntern(const char* text)
{
    return StringTable::get().insert(text);
}

/// The object, registered.
template <class T>
T* registered(T* object)
{
    // Reports a failure but still returns the pointer, since ASSERT cannot be used in a function
    // with a return value. Returning T* keeps the concrete type for the caller.
    EXPECT_TRUE(object->addToSim());
    return object;
}

// Has a single number and an array of three as static fields, and logs each onStaticModified call
// as "name=value".
class FieldThing : public SimObject
{
public:
    static ConcreteClassRep<FieldThing> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields()
    {
        addTypedField("count", TypeS32, fieldOffset(&FieldThing::mCount), "A number.");
        addTypedField("slots", TypeS32, fieldOffset(&FieldThing::mSlots), 3, "Three numbers.");
        // registerFields is static, so this version hides the base's instead of overriding it, and
        // the base's fields are registered only through this explicit call.
        SimObject::registerFields();
    }
    void onStaticModified(const char* slotName, const char* value) override
    {
        // A null value is logged as empty text, because building a std::string from null is
        // undefined.
        modified.push_back(std::string(slotName) + "=" + (value ? value : ""));
    }

    std::int32_t mCount = 0;
    std::int32_t mSlots[3] = {};
    std::vector<std::string> modified;
};
ConcreteClassRep<FieldThing> FieldThing::sClassRep("FieldThing", "TypeFieldThing", &SimObject::sClassRep);

// A sibling of FieldThing: both derive from SimObject and neither from the other, which makes the
// two unrelated when fields are copied between them.
class OtherThing : public SimObject
{
public:
    static ConcreteClassRep<OtherThing> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { SimObject::registerFields(); }
};
ConcreteClassRep<OtherThing> OtherThing::sClassRep("OtherThing", "TypeOtherThing", &SimObject::sClassRep);

/// Reads the field "secret" as "hidden" and counts the writes it is asked for.
class GuardedThing : public SimObject
{
public:
    static ConcreteClassRep<GuardedThing> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { SimObject::registerFields(); }
    const char* getDataField(InternedString slotName, const char* array) override
    {
        const char* text = SimObject::getDataField(slotName, array);
        // This comparison is with case, unlike field lookup, so it depends on the name having been
        // interned as "secret" in lower case. The test functions here spell it that way.
        return std::string(slotName.c_str()) == "secret" ? "hidden" : text;
    }
    void setDataField(InternedString slotName, const char* array, const char* value) override
    {
        // Counted before the base is called, so a write counts whether or not the base stores
        // anything.
        ++writes;
        SimObject::setDataField(slotName, array, value);
    }
    int writes = 0;
};
ConcreteClassRep<GuardedThing> GuardedThing::sClassRep("GuardedThing", "TypeGuardedThing",
                                                       &SimObject::sClassRep);

/// "kept" lives outside the object's memory: its getter and setter reach a
/// member the field's offset does not name. The setter asks for the value
/// to be stored as well, which a field without storage must not do.
class KeptThing : public SimObject
{
public:
    static ConcreteClassRep<KeptThing> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields()
    {
        addStoragelessField("kept", TypeS32, &KeptThing::setKept, &KeptThing::getKept, "Kept elsewhere.");
        SimObject::registerFields();
    }
    static bool setKept(void* object, const char*, const char* data)
    {
        // A void pointer has to be cast back to the type it was made from, here SimObject, before
        // stepping down to KeptThing. A direct cast to KeptThing would skip any adjustment between
        // base and derived addresses.
        static_cast<KeptThing*>(static_cast<SimObject*>(object))->kept = data;
        return true;
    }
    static const char* getKept(void* object, const char* data)
    {
        auto* self = static_cast<KeptThing*>(static_cast<SimObject*>(object));
        // Keeps what the getter was handed, so that a test can show that no typed value was read
        // from the object's memory first.
        self->handed.push_back(data);
        // The pointer refers to the string's own buffer and holds only until kept is next
        // assigned.
        return self->kept.c_str();
    }
    std::string kept = "start";
    std::vector<std::string> handed;
};
ConcreteClassRep<KeptThing> KeptThing::sClassRep("KeptThing", "TypeKeptThing", &SimObject::sClassRep);

/// A class with no record of its own (it answers SimObject's) that hears
/// every dynamic field change.
class ListeningThing : public SimObject
{
public:
    void onDynamicModified(const char* slotName, const char* value) override
    {
        // The removal of a field is heard too: an empty or null value is logged as "name=".
        heard.push_back(std::string(slotName) + "=" + (value ? value : ""));
    }
    std::vector<std::string> heard;
};
} // namespace

TEST(SimObjectFields, StaticFieldsByNameAndIndex)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    auto* thing = new FieldThing;
    EXPECT_TRUE(thing->addToSim());
    thing->setDataField(fieldIntern("count"), nullptr, "7");
    thing->setDataField(fieldIntern("slots"), "2", "9");
    EXPECT_EQ(thing->mCount, 7);
    EXPECT_EQ(thing->mSlots[2], 9);
    // A field with a single element accepts index "0" as well as no index, while the array below
    // gives empty text when the index is left out.
    EXPECT_STREQ(thing->getDataField(fieldIntern("count"), "0"), "7");
    EXPECT_STREQ(thing->getDataField(fieldIntern("slots"), nullptr), "") << "an array needs an index";
    EXPECT_STREQ(thing->getDataField(fieldIntern("slots"), "2"), "9");
    EXPECT_EQ(thing->getFieldDictionary(), nullptr) << "static writes make no dynamic field";

    // Drops the notes of the earlier writes. The array has elements 0 to 2, so index "3" stores
    // nothing, yet onStaticModified must still be called once.
    thing->modified.clear();
    thing->setDataField(fieldIntern("slots"), "3", "5");
    EXPECT_EQ(thing->modified, std::vector<std::string>{"slots=5"}) << "told even when nothing is stored";
    EXPECT_STREQ(thing->getDataField(fieldIntern("slots"), "3"), "");

    EXPECT_EQ(thing->getDataFieldType(fieldIntern("count")), TypeS32);
    EXPECT_TRUE(thing->isField(fieldIntern("count"), true, false));
    // The same static field is not found when the first flag, which admits static fields, is off.
    EXPECT_FALSE(thing->isField(fieldIntern("count"), false, true));
    thing->deleteObject();
}

// A dynamic field written with an index is the field named by the name and
// the index text joined, whatever the length of the index.
TEST(SimObjectFields, IndexedDynamicFieldsAreTheJoinedNames)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    auto* object = new SimObject;
    ASSERT_TRUE(object->addToSim());
    // Far longer than an ordinary index, so that joining it to the name cannot rely on a short
    // fixed buffer.
    const std::string longIndex(400, '7');
    const struct
    {
        const char* name;
        std::string index;
    } cases[] = {{"slot", "0"},
                 {"slot", "12"},
                 {"Slot", "x_y"},
                 {"child", longIndex},
                 {"c", std::string(318, 'a')},
                 {"c", std::string(319, 'b')},
                 {"cc", std::string(318, 'd')}};
    int value = 0;
    // The last three cases join to 319, 320 and 320 characters: 1 + 318, 1 + 319 and 2 + 318. The
    // length that counts is that of name and index together, so the same 318-character index
    // appears with names of one and two letters.
    for (const auto& c : cases)
    {
        const std::string text = std::to_string(++value);
        // Written by name and index, then read back both under the joined name and by name and
        // index. For "slot" and "12" the joined name is slot12.
        object->setDataField(fieldIntern(c.name), c.index.c_str(), text.c_str());
        const InternedString joined = fieldIntern((std::string(c.name) + c.index).c_str());
        EXPECT_STREQ(object->getDataField(joined, nullptr), text.c_str())
            << c.name << "[" << c.index.size() << "]";
        EXPECT_STREQ(object->getDataField(fieldIntern(c.name), c.index.c_str()), text.c_str());
        EXPECT_STREQ(object->readDataField(fieldIntern(c.name), c.index.c_str()), text.c_str());
    }
    // The third case wrote the value 3 under "Slot" and "x_y", so a differently spelt name has to
    // reach that same field.
    EXPECT_STREQ(object->getDataField(fieldIntern("SLOT"), "x_y"), "3") << "names compare without case";
    object->setDataField(fieldIntern("slot"), "12", "");
    EXPECT_STREQ(object->getDataField(fieldIntern("slot12"), nullptr), "") << "the empty text removes it";
    object->deleteObject();
}

// Scripts name the same indexed fields again and again; however many names
// and indexes a script mixes, each access reaches its own field, and an
// index spelt in another case the same one.
TEST(SimObjectFields, ManyIndexedFieldsEachReachTheirOwn)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    auto* object = new SimObject;
    ASSERT_TRUE(object->addToSim());
    const char* names[] = {"slot", "child", "c", "item"};
    // No two pairs of name and index join to the same text, as the names hold no digits, so there
    // are 40 separate fields. The empty index gives the field of the bare name.
    const std::string indexes[] = {"0", "1", "9", "10", "63", "64", "aB", "12345678901", "123456789012", ""};
    // The second round overwrites every field after all of them exist. A read that gives "/0" at
    // the end would mean that a second write went somewhere else.
    for (int round = 0; round < 2; ++round)
        for (const char* name : names)
            for (const std::string& index : indexes)
            {
                const std::string value = std::string(name) + "/" + index + "/" + std::to_string(round);
                object->setDataField(fieldIntern(name), index.c_str(), value.c_str());
            }
    for (const char* name : names)
        for (const std::string& index : indexes)
        {
            const std::string expected = std::string(name) + "/" + index + "/1";
            EXPECT_STREQ(object->readDataField(fieldIntern(name), index.c_str()), expected.c_str())
                << name << "[" << index << "]";
            EXPECT_STREQ(object->getDataField(fieldIntern((std::string(name) + index).c_str()), nullptr),
                         expected.c_str());
        }
    EXPECT_STREQ(object->getDataField(fieldIntern("child"), "Ab"), "child/aB/1");
    object->deleteObject();
}

TEST(SimObjectFields, ElementsAboveFifteenAtOneSiteAreEachTheirOwnThroughSetReadAndDelete)
{
    // One store and one read site walk hundreds of elements above 15 of
    // two names in two objects: every element is its own field through
    // being set, read, deleted and set again.
    test::SimKernel kernel;
    test::ScriptEngine engine;
    // highStore writes a row and a column element for each index, and highDelete removes rows
    // only, in steps of two. Columns must therefore survive while every second row disappears.
    Con::evaluateText("function highStore(%o, %from, %to, %tag) {"
                      "  for (%i = %from; %i < %to; %i++) { %o.row[%i] = %tag @ %i; %o.col[%i] = %i * 2; } }"
                      "function highRead(%o, %from, %to) { %s = \"\";"
                      "  for (%i = %from; %i < %to; %i++) %s = %s @ %o.row[%i] @ \":\" @ %o.col[%i] @ \" \";"
                      "  return %s; }"
                      "function highDelete(%o, %from, %to) {"
                      "  for (%i = %from; %i < %to; %i += 2) %o.row[%i] = \"\"; }");
    SimObject* objects[] = {registered(new SimObject), registered(new SimObject)};
    // What a read of 16 to 399 gives: rows of the tag (none for "", the
    // even ones gone with deletedEvens), columns twice the index once set.
    const auto expected = [](const char* tag, bool deletedEvens)
    {
        std::string text;
        // With tag "a", index 17 gives "a17:34 ". With the even rows deleted, index 16 gives ":32
        // ", and with no tag every index gives ": ".
        for (int i = 16; i < 400; ++i)
            text += (!*tag || (deletedEvens && i % 2 == 0) ? std::string() : tag + std::to_string(i)) + ":" +
                    (*tag ? std::to_string(i * 2) : std::string()) + " ";
        return text;
    };
    struct Step
    {
        const char* function; ///< called with the object and its arguments
        const char* arguments;
        int object;
        const char* tag; ///< the row's values afterwards
        bool deletedEvens;
    };
    const Step steps[] = {
        {"highStore", ", 16, 400, \"a\"", 0, "a", false},
        {"highStore", ", 16, 400, \"b\"", 1, "b", false},
        {"highDelete", ", 16, 400", 0, "a", true},
        {"highStore", ", 16, 400, \"c\"", 0, "c", false},
    };
    // Both objects start as all empty. The second is read after the first step, before anything
    // has been stored in it, and must not show the first one's values.
    std::string want[2] = {expected("", false), expected("", false)};
    for (const Step& step : steps)
    {
        const std::string call = std::string(step.function) + "(" +
                                 std::to_string(objects[step.object]->getId()) + step.arguments + ");";
        Con::evaluateText(call.c_str());
        want[step.object] = expected(step.tag, step.deletedEvens);
        // Both objects are read after every step, not just the one changed, so a store or delete
        // that reaches the wrong object is caught at once.
        for (int which = 0; which < 2; ++which)
        {
            const std::string id = std::to_string(objects[which]->getId());
            Con::evaluateText(("$highRead = highRead(" + id + ", 16, 400);").c_str());
            EXPECT_EQ(Con::getVariableText("$highRead"), want[which]) << call << " read of " << which;
        }
    }
    EXPECT_STREQ(objects[1]->getDataField(fieldIntern("row399"), nullptr), "b399");
    // The indexes 16 to 399 are 384 elements for each of two names. The last step stores the
    // deleted rows again, so the total is back to 768, with no leftovers or duplicates.
    EXPECT_EQ(objects[0]->getFieldDictionary()->getNumFields(), 2 * 384);
    for (SimObject* object : objects)
        object->deleteObject();
}

// Offset 0 of a field without storage is the object's own header: a typed
// read or write there would hand the getter a number or break the object.
TEST(SimObjectFields, FieldWithoutStorageGoesThroughGetterAndSetterOnly)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    auto* thing = new KeptThing;
    auto* copy = new KeptThing;
    ASSERT_TRUE(thing->addToSim());
    ASSERT_TRUE(copy->addToSim());
    // Confirms that the field is marked as having no storage, which the rest of the test relies
    // on.
    const AbstractClassRep::Field* field = KeptThing::sClassRep.lookupField(fieldIntern("kept"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->noStorage);

    EXPECT_STREQ(thing->getDataField(fieldIntern("kept"), nullptr), "start");
    thing->setDataField(fieldIntern("kept"), nullptr, "1234567");
    EXPECT_EQ(thing->kept, "1234567");
    const std::string id = std::to_string(thing->getId());
    // The same field is now read and then written by script, which must reach the getter and
    // setter just as the C++ calls do.
    Con::evaluateText(("$keptRead = " + id + ".kept;").c_str());
    EXPECT_EQ(std::string(Con::getVariableText("$keptRead")), "1234567");
    Con::evaluateText((id + ".kept = \"from script\";").c_str());
    EXPECT_EQ(thing->kept, "from script");

    // The copy has to read through the getter of one object and write through the setter of the
    // other. A copy of bytes at the field's offset would not touch kept at all.
    copy->assignFieldsFrom(thing);
    EXPECT_EQ(copy->kept, "from script");
    EXPECT_TRUE(copy->setFieldByName("kept", "by name"));
    EXPECT_EQ(copy->kept, "by name");
    EXPECT_EQ(copy->getFieldDictionary(), nullptr) << "nothing lands in the dynamic fields";

    for (const std::string& data : thing->handed)
        EXPECT_EQ(data, "") << "the getter is never handed a typed read";
    // Shows that the getter really ran; without it, the loop above would pass on an empty list.
    EXPECT_FALSE(thing->handed.empty());
    EXPECT_STREQ(thing->getClassName(), "KeptThing") << "the object is intact";
    copy->deleteObject();
    thing->deleteObject();
}

// A setter is handed the whole value on either side of the length whose
// preparation fits on the stack.
TEST(SimObjectFields, SettersAreHandedWholeValuesOfEveryLength)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    auto* thing = new KeptThing;
    ASSERT_TRUE(thing->addToSim());
    // kept starts as "start", so even length 0 proves that the setter was called: the empty text
    // replaces the value instead of being skipped. The other lengths lie around 2048 and 3072, and
    // 9000 is well past both.
    for (const std::size_t length : {0u, 1u, 2047u, 2048u, 3071u, 3072u, 3073u, 9000u})
    {
        const std::string value(length, 'k');
        thing->setDataField(fieldIntern("kept"), nullptr, value.c_str());
        EXPECT_EQ(thing->kept, value) << length;
    }
    thing->deleteObject();
}

TEST(SimObjectFields, ModificationFlagsRouteWrites)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    auto* thing = new FieldThing;
    EXPECT_TRUE(thing->addToSim());
    // With static fields closed to modification, a write to "count" is not dropped. It lands in a
    // dynamic field of the same name, and mCount keeps its 0.
    thing->setModStaticFields(false);
    thing->setDataField(fieldIntern("count"), nullptr, "3");
    EXPECT_EQ(thing->mCount, 0);
    ASSERT_NE(thing->getFieldDictionary(), nullptr);
    EXPECT_STREQ(thing->getFieldDictionary()->getFieldValue(fieldIntern("count")), "3");

    // Now neither kind is open, so the read gives empty text although the dictionary still holds
    // "3".
    thing->setModDynamicFields(false);
    EXPECT_STREQ(thing->getDataField(fieldIntern("count"), nullptr), "");
    thing->setDataField(fieldIntern("other"), nullptr, "x");
    // The dictionary answers null for a field it does not have, where getDataField answers empty
    // text.
    EXPECT_EQ(thing->getFieldDictionary()->getFieldValue(fieldIntern("other")), nullptr);
    thing->deleteObject();
}

TEST(SimObjectFields, OwnFieldsOfEveryObject)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    auto* loose = new SimObject;
    loose->setDataField(fieldIntern("name"), nullptr, "TooEarly");
    EXPECT_TRUE(loose->getName().isNull()) << "an unregistered object is not named through its field";
    EXPECT_TRUE(loose->addToSim());
    loose->setDataField(fieldIntern("name"), nullptr, "Named");
    EXPECT_EQ(Sim::lookupObject("Named"), loose);
    EXPECT_STREQ(loose->getDataField(fieldIntern("name"), nullptr), "Named");

    // The text is read as a truth value without regard to case, and the field reads back as "1",
    // not as the text that was written.
    loose->setDataField(fieldIntern("hidden"), nullptr, "TRUE");
    EXPECT_TRUE(loose->isHidden());
    EXPECT_STREQ(loose->getDataField(fieldIntern("hidden"), nullptr), "1");
    loose->setDataField(fieldIntern("canSave"), nullptr, "0");
    EXPECT_FALSE(loose->getCanSave());
    EXPECT_STREQ(loose->getDataField(fieldIntern("canSave"), nullptr), "0");
    loose->setDataField(fieldIntern("internalName"), nullptr, "inner");
    EXPECT_STREQ(loose->getInternalName().c_str(), "inner");

    // A SimSet can be looked up by name but is not a group, so naming it as the parent must leave
    // the object without a group. GuiGroup, which is one, is accepted.
    auto* set = new SimSet;
    set->assignName("JustASet");
    EXPECT_TRUE(set->addToSim());
    loose->setDataField(fieldIntern("parentGroup"), nullptr, "JustASet");
    EXPECT_EQ(loose->getGroup(), nullptr);
    loose->setDataField(fieldIntern("parentGroup"), nullptr, "GuiGroup");
    EXPECT_EQ(loose->getGroup(), Sim::lookupObject("GuiGroup"));
    EXPECT_STREQ(loose->getDataField(fieldIntern("parentGroup"), nullptr), "GuiGroup");
    set->deleteObject();
}

TEST(SimObjectFields, AssignFieldsFromUnrelatedClassCopiesDynamicFieldsOnly)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    test::LogCapture log;
    auto* source = new FieldThing;
    source->mCount = 4;
    // A dynamic field can be set on an object that has not been registered. Neither object is ever
    // registered here, so both end with a plain delete instead of deleteObject.
    source->setDataField(fieldIntern("tint"), nullptr, "1 0 0 1");
    source->setDataFieldType(TypeColorF, fieldIntern("tint"), nullptr);
    auto* target = new OtherThing;
    target->assignFieldsFrom(source);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "SimObject::assignFieldsFrom() - cannot assigned fields from object of type "
                             "'FieldThing' to object of type 'OtherThing'"));
    EXPECT_STREQ(target->getDataField(fieldIntern("tint"), nullptr), "1 0 0 1");
    // The field's type travels with its value. The target was never given one itself, so
    // TypeColorF can only have come from the source.
    EXPECT_EQ(target->getDataFieldType(fieldIntern("tint")), TypeColorF);
    delete source;
    delete target;
}

TEST(SimObjectFields, CopiesTakeHiddenOnlyWhenSet)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    auto* hidden = new FieldThing;
    hidden->setHidden(true);
    hidden->mCount = 12;
    auto* copy = new FieldThing;
    // Here the flag is true and is copied together with the static count. The second pair below
    // shows the other direction: a visible source does not make a hidden target visible again.
    copy->assignFieldsFrom(hidden);
    EXPECT_TRUE(copy->isHidden());
    EXPECT_EQ(copy->mCount, 12);

    auto* shown = new FieldThing;
    auto* keeps = new FieldThing;
    keeps->setHidden(true);
    keeps->assignFieldsFrom(shown);
    EXPECT_TRUE(keeps->isHidden()) << "a false flag is not copied";
    for (SimObject* each : std::vector<SimObject*>{hidden, copy, shown, keeps})
        delete each;
}

TEST(SimObjectFields, CloneJoinsTheGroupUnderAUniqueName)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    auto* gui = static_cast<SimGroup*>(Sim::lookupObject("GuiGroup"));
    auto* box = new FieldThing;
    box->assignName("Box");
    EXPECT_TRUE(box->addToSim());
    box->mCount = 5;
    gui->addObject(box);

    // The name Box is taken by the original, so the copy gets Box2. It joins the original's group,
    // is registered, and carries the static field's 5.
    SimObject* copy = box->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getName().c_str(), "Box2");
    EXPECT_EQ(copy->getGroup(), gui);
    EXPECT_EQ(static_cast<FieldThing*>(copy)->mCount, 5);
    EXPECT_TRUE(copy->isProperlyAdded());

    // An object with no name gives a copy with no name, so no number is made up for it.
    auto* unnamed = new FieldThing;
    EXPECT_TRUE(unnamed->addToSim());
    SimObject* unnamedCopy = unnamed->clone();
    ASSERT_NE(unnamedCopy, nullptr);
    EXPECT_TRUE(unnamedCopy->getName().isNull());
    unnamed->deleteObject();
    unnamedCopy->deleteObject();
}

TEST(SimObjectFields, ClassNamespaceThatCannotLinkKeepsThePreviousOne)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    test::LogCapture log;
    // "Taken" already hangs below another namespace.
    ASSERT_TRUE(
        Namespace::find(fieldIntern("Taken"))->linkToParent(Namespace::find(fieldIntern("Elsewhere"))));

    auto* object = new SimObject;
    // Set before registration, so the link to the namespace Mine is made by the time addToSim has
    // returned.
    object->setClassNamespace("Mine");
    EXPECT_TRUE(object->addToSim());
    ASSERT_TRUE(object->isInNamespaceHierarchy("mine"));
    // Taken already has another parent, so it cannot be linked below this object's class. The
    // object has to keep both the name Mine and its working link, rather than end up with neither.
    object->setClassNamespace("Taken");
    EXPECT_STREQ(object->getClassNamespace().c_str(), "Mine");
    EXPECT_TRUE(object->isInNamespaceHierarchy("Mine"));
    EXPECT_TRUE(object->isInNamespaceHierarchy("SimObject"));
    EXPECT_FALSE(object->isInNamespaceHierarchy("Taken"));
    object->deleteObject();
}

TEST(SimObjectFields, SetsReachTheirClassMethods)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    auto* set = new SimSet;
    EXPECT_TRUE(set->addToSim());
    EXPECT_TRUE(set->isMethod("getCount"));
    EXPECT_TRUE(set->isInNamespaceHierarchy("SimObject"));
    EXPECT_EQ(test::callMethod(set, {"getCount"}), "0");
    SimObject* copy = set->clone();
    ASSERT_NE(copy, nullptr);
    // The copy must be a real SimSet, not just a SimObject with the same fields.
    EXPECT_NE(dynamic_cast<SimSet*>(copy), nullptr);
    set->deleteObject();
    copy->deleteObject();
}

TEST(SimObjectFields, PrefixedAccessAndClassQueries)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    test::LogCapture log;
    auto* thing = new FieldThing;
    EXPECT_TRUE(thing->addToSim());
    // No prefix is set for this field, so the prefixed functions give exactly the plain value.
    thing->setPrefixedDataField(fieldIntern("count"), "12");
    EXPECT_STREQ(thing->getPrefixedDataField(fieldIntern("count"), nullptr), "12");
    EXPECT_STREQ(thing->getDataFieldPrefix(fieldIntern("count")), "");
    thing->setDataField(fieldIntern("loose"), nullptr, "v");
    thing->setDataFieldTypeByName(fieldIntern("loose"), "TypeColorI");
    EXPECT_EQ(thing->getDataFieldType(fieldIntern("loose")), TypeColorI);
    // The field already has TypeColorI from the exact spelling. A name that matches no type does
    // not leave that in place but sets the field back to TypeString.
    thing->setDataFieldTypeByName(fieldIntern("loose"), "typecolori");
    EXPECT_EQ(thing->getDataFieldType(fieldIntern("loose")), TypeString) << "type names match with case";
    EXPECT_STREQ(thing->getPrefixedDataField(fieldIntern("missing"), nullptr), "");

    // Class names are compared without case, unlike the type names above.
    EXPECT_TRUE(thing->isMemberOfClass("simobject"));
    EXPECT_TRUE(thing->isMemberOfClass("FieldThing"));
    EXPECT_FALSE(thing->isMemberOfClass("SimSet"));
    thing->dumpClassHierarchy();
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "FieldThing ->"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "SimObject ->"));

    auto* source = new SimObject;
    source->setClassNamespace("PlainScripts");
    EXPECT_TRUE(source->addToSim());
    auto* target = new SimObject;
    EXPECT_TRUE(target->addToSim());
    // The target is already registered, so the copied class must take effect right away: the name
    // is set and the namespace is linked.
    source->copyScriptClassesTo(target);
    EXPECT_STREQ(target->getClassNamespace().c_str(), "PlainScripts");
    EXPECT_TRUE(target->isInNamespaceHierarchy("PlainScripts"));
    thing->deleteObject();
    source->deleteObject();
    target->deleteObject();
}

TEST(SimObjectFields, NameEqualToTheClassNameIsReportedAndKept)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    test::LogCapture log;
    // Unnamed when registered, so the report can only come from the assignName call that follows.
    SimObject* object = test::newRegisteredObject();
    object->assignName("simobject");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "SimObject::assignName - Assigning name 'SimObject' to instance of object with type "
                     "'simobject'. This can cause namespace linking issues."));
    // Names are interned without case: the class's spelling is the name's.
    EXPECT_EQ(object->getName(), fieldIntern("SimObject"));
    EXPECT_EQ(Sim::lookupObject("simobject"), object);
    object->deleteObject();
}

TEST(SimObjectFields, DynamicFieldReadsFollowEveryChange)
{
    // Reads and writes through the objects agree with a plain model of the
    // fields across updates in place, longer values, removals, direct
    // dictionary edits, copies and objects made where deleted ones were.
    test::SimKernel kernel;
    test::ScriptEngine engine;
    constexpr int ObjectCount = 6;
    // "count" is last on purpose. FieldThing has a static field of that name, so limiting an index
    // to the first three names keeps those objects to dynamic fields.
    const InternedString names[] = {fieldIntern("memoAlpha"), fieldIntern("memoBeta"),
                                    fieldIntern("memoGamma"), fieldIntern("count")};
    // The lengths are chosen around a small buffer: the last two texts have 15 and 16 characters,
    // or 16 and 17 with the terminator. The empty text stands for removal, and the fifth is far
    // longer than the others.
    const char* values[] = {"",
                            "1",
                            "0",
                            "22",
                            "a value far too long for the buffer of a short one",
                            "x",
                            "fifteen chars..",
                            "sixteen chars..."};
    SimObject* objects[ObjectCount] = {};
    // One row for each object and one text for each name. Empty text means that the field is
    // absent, which matches what a read of a missing field gives.
    std::vector<std::vector<std::string>> model(ObjectCount, std::vector<std::string>(4));
    auto make = [&](int index, bool fieldThing)
    {
        objects[index] = fieldThing ? new FieldThing : new SimObject;
        // ASSERT here leaves only the lambda, not the test, which is possible because the lambda
        // returns nothing.
        ASSERT_TRUE(objects[index]->addToSim());
        model[index].assign(4, "");
    };
    for (int i = 0; i < ObjectCount; ++i)
        make(i, i % 2 == 0);

    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t bound)
    {
        // A fixed seed makes each run take the same steps, so a failing step number can be
        // reproduced. The arithmetic is unsigned and wraps by definition. The low eight bits are
        // dropped, as the low bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    for (int step = 0; step < 4000; ++step)
    {
        const int index = static_cast<int>(next(ObjectCount));
        SimObject* object = objects[index];
        // "count" is a static field of FieldThing: those keep it out of the dictionary.
        const bool isStatic = dynamic_cast<FieldThing*>(object) != nullptr;
        // Drawn for every step, even those that do not use it. Adding or removing a call to next
        // changes all the steps after it.
        const std::uint32_t field = next(isStatic ? 3 : 4);
        // Out of ten draws, one remakes the object, one edits the dictionary directly, one copies,
        // three write through the object and four change nothing. The idle steps still compare, so
        // repeated reads without a change are covered too.
        switch (next(10))
        {
        case 0:
        {
            object->deleteObject();
            make(index, next(2) == 0);
            break;
        }
        case 1:
            // An object has no dictionary until its first dynamic field, and then there is nothing
            // to edit.
            if (object->getFieldDictionary())
            {
                const char* value = values[next(8)];
                object->getFieldDictionary()->setFieldValue(names[field], value);
                model[index][field] = value;
            }
            break;
        case 2:
        {
            // Copies between plain objects: dynamic fields only.
            const int from = static_cast<int>(next(ObjectCount));
            // Skips copying an object onto itself and pairs with a FieldThing on either side,
            // because the model follows dynamic fields only.
            if (from != index && !isStatic && !dynamic_cast<FieldThing*>(objects[from]))
            {
                object->assignFieldsFrom(objects[from]);
                // Copying adds and replaces but does not remove. A field that the source lacks
                // keeps the target's value, so empty entries of the model are skipped.
                for (std::uint32_t f = 0; f < 4; ++f)
                    if (!model[from][f].empty())
                        model[index][f] = model[from][f];
            }
            break;
        }
        case 3:
        case 4:
        case 5:
        {
            const char* value = values[next(8)];
            // Odd steps use writeDataField and even steps setDataField, so that either may follow
            // the other on the same field.
            if (step % 2)
                object->writeDataField(names[field], nullptr, value);
            else
                object->setDataField(names[field], nullptr, value);
            model[index][field] = value;
            break;
        }
        default:
            break;
        }
        // Every object is compared after each step, not just the one changed, so a remembered
        // field that wrongly serves another object is found at the step that caused it.
        for (int i = 0; i < ObjectCount; ++i)
            for (std::uint32_t f = 0; f < (dynamic_cast<FieldThing*>(objects[i]) ? 3u : 4u); ++f)
            {
                ASSERT_STREQ(objects[i]->getDataField(names[f], nullptr), model[i][f].c_str())
                    << "step " << step << " object " << i << " field " << names[f].c_str();
                ASSERT_STREQ(objects[i]->readDataField(names[f], nullptr), model[i][f].c_str())
                    << "step " << step << " object " << i << " field " << names[f].c_str();
            }
    }
    for (SimObject* object : objects)
        object->deleteObject();
}

TEST(SimObjectFields, FieldAccessWithoutTheVirtualCallOnlyForPlainClasses)
{
    // readDataField/writeDataField skip the virtual calls only for objects
    // of exactly a registered class that keeps SimObject's field functions;
    // every other object sees its overrides on every read and write, also
    // when the field memo holds.
    test::SimKernel kernel;
    test::ScriptEngine engine;
    auto* plain = new SimObject;
    auto* fieldThing = new FieldThing; // overrides onStaticModified only
    auto* guarded = new GuardedThing;
    auto* listening = new ListeningThing;
    // The casts are needed because a loop over a braced list requires all its elements to have one
    // type.
    for (SimObject* object : {static_cast<SimObject*>(plain), static_cast<SimObject*>(fieldThing),
                              static_cast<SimObject*>(guarded), static_cast<SimObject*>(listening)})
        ASSERT_TRUE(object->addToSim());
    // The flag is checked after registration. FieldThing keeps it although it overrides
    // onStaticModified, since its field functions are still SimObject's. ListeningThing lacks it:
    // it has no class record of its own, so its record does not describe its actual class.
    EXPECT_TRUE(plain->getFlags() & SimObject::PlainFieldAccess);
    EXPECT_TRUE(fieldThing->getFlags() & SimObject::PlainFieldAccess);
    EXPECT_FALSE(guarded->getFlags() & SimObject::PlainFieldAccess);
    EXPECT_FALSE(listening->getFlags() & SimObject::PlainFieldAccess);

    const InternedString secret = fieldIntern("secret");
    const InternedString state = fieldIntern("state");
    struct Step
    {
        InternedString name;
        const char* value; ///< written first (through writeDataField)
        const char* guardedRead;
        const char* otherRead;
    };
    // The value of state is removed by the empty text and then set again. A memo that still
    // pointed at the removed entry would give a wrong answer on one of the last two steps.
    const Step steps[] = {
        {state, "1", "1", "1"},
        {state, "0", "0", "0"},
        {secret, "7", "hidden", "7"},
        {secret, "8", "hidden", "8"},
        {state, "a longer value", "a longer value", "a longer value"},
        {state, "", "", ""},
        {state, "1", "1", "1"},
    };
    int written = 0;
    for (const Step& step : steps)
    {
        for (SimObject* object : {plain, static_cast<SimObject*>(fieldThing),
                                  static_cast<SimObject*>(guarded), static_cast<SimObject*>(listening)})
        {
            // Writes go through writeDataField for every object, so the guarded one shows its
            // count and the listening one its log only if their overrides are still reached.
            object->writeDataField(step.name, nullptr, step.value);
            const char* expected = object == guarded ? step.guardedRead : step.otherRead;
            // Twice: the second read meets the memo the first one left.
            EXPECT_STREQ(object->readDataField(step.name, nullptr), expected) << step.name.c_str();
            EXPECT_STREQ(object->readDataField(step.name, nullptr), expected) << step.name.c_str();
            EXPECT_STREQ(object->getDataField(step.name, nullptr), expected) << step.name.c_str();
        }
        ++written;
        // Exactly one more for each step: writeDataField must reach the override once, neither
        // passing it by nor calling it twice.
        EXPECT_EQ(guarded->writes, written);
        ASSERT_EQ(listening->heard.size(), static_cast<std::size_t>(written));
        EXPECT_EQ(listening->heard.back(), std::string(step.name.c_str()) + "=" + step.value);
    }
    for (SimObject* object : {plain, static_cast<SimObject*>(fieldThing), static_cast<SimObject*>(guarded),
                              static_cast<SimObject*>(listening)})
        object->deleteObject();
}

TEST(SimObjectFields, ScriptFieldReadsAtOneSiteFollowEveryObjectAndChange)
{
    // One script position reads "%o.secret" (and one "%o.count") of a run
    // of objects and states; each read gives what getDataField gives:
    // overriding classes, static fields, fields removed and added between
    // reads, objects deleted and others made (perhaps where they were).
    test::SimKernel kernel;
    test::ScriptEngine engine;
    // The three functions read the field in different ways: returned directly, by way of a local
    // variable, and as a number in a sum.
    Con::evaluateText("function fieldSiteSecret(%o) { return %o.secret; }"
                      "function fieldSiteCount(%o) { %v = %o.count; return %v; }"
                      "function fieldSiteSum(%o) { return %o.secret + 1; }");
    const InternedString secret = fieldIntern("secret");
    const InternedString count = fieldIntern("count");
    SimObject* plain = registered(new SimObject);
    SimObject* guarded = registered(new GuardedThing);
    SimObject* fieldThing = registered(new FieldThing);
    SimObject* other = registered(new SimObject);
    SimObject* bare = registered(new SimObject);
    auto check = [&](SimObject* object, const char* what)
    {
        const std::string id = std::to_string(object->getId());
        for (const char* function : {"fieldSiteSecret", "fieldSiteCount", "fieldSiteSum"})
        {
            Con::evaluateText(("$fieldSiteResult = " + std::string(function) + "(" + id + ");").c_str());
            const std::string got = Con::getVariableText("$fieldSiteResult");
            // getDataField, asked at this very moment, is the reference, so the cases need no
            // expected values of their own.
            const std::string field =
                object->getDataField(std::string(function) == "fieldSiteCount" ? count : secret, nullptr);
            std::string expected = field;
            if (std::string(function) == "fieldSiteSum")
                expected = std::to_string(std::atoi(field.c_str()) + 1);
            EXPECT_EQ(got, expected) << what << " " << function;
        }
    };
    struct Case
    {
        const char* what;
        std::function<SimObject*()> prepare;
    };
    // The object, after one of its fields is set.
    auto setThen = [](SimObject* object, InternedString name, const char* value)
    {
        // The object pointer is copied when the table is built, while the other lambdas look at
        // their variable when they run. This form therefore suits bare and other, which stay the
        // same objects, but not plain, which later cases replace.
        return [object, name, value]
        {
            object->setDataField(name, nullptr, value);
            return object;
        };
    };
    // The order carries the test. Each entry meets whatever the previous ones left behind at the
    // three script positions, as when "plain again" reads without any change in between.
    const Case cases[] = {
        {"plain 5",
         [&]
         {
             plain->setDataField(secret, nullptr, "5");
             return plain;
         }},
        {"plain again", [&] { return plain; }},
        {"plain in place",
         [&]
         {
             plain->setDataField(secret, nullptr, "6");
             return plain;
         }},
        {"guarded",
         [&]
         {
             guarded->setDataField(secret, nullptr, "7");
             return guarded;
         }},
        {"guarded again", [&] { return guarded; }},
        {"static count",
         [&]
         {
             fieldThing->setDataField(count, nullptr, "12");
             fieldThing->setDataField(secret, nullptr, "3");
             return fieldThing;
         }},
        {"static count changed",
         [&]
         {
             fieldThing->setDataField(count, nullptr, "13");
             return fieldThing;
         }},
        {"plain removed",
         [&]
         {
             plain->setDataField(secret, nullptr, "");
             return plain;
         }},
        {"plain added",
         [&]
         {
             plain->setDataField(secret, nullptr, "9");
             return plain;
         }},
        {"plain through the dictionary",
         [&]
         {
             // Changes the value without going through the object's own functions, so nothing
             // remembered about the field may depend on those being called.
             plain->getFieldDictionary()->setFieldValue(secret, "10");
             return plain;
         }},
        {"plain long",
         [&]
         {
             plain->setDataField(secret, nullptr, "a value longer than the buffer");
             return plain;
         }},
        {"plain count added",
         [&]
         {
             plain->setDataField(count, nullptr, "4");
             return plain;
         }},
        // Objects of one class in turn at one site: each reads its own.
        {"another plain",
         [&]
         {
             other->setDataField(secret, nullptr, "21");
             other->setDataField(count, nullptr, "30");
             return other;
         }},
        {"plain after another", [&] { return plain; }},
        {"another without fields", [&] { return bare; }},
        {"another with other fields", setThen(bare, fieldIntern("elsewhere"), "1")},
        {"another plain again", [&] { return other; }},
        {"static count after plain counts", [&] { return fieldThing; }},
        {"plain after the static count", [&] { return plain; }},
        {"another plain removed", setThen(other, secret, "")},
        {"another plain not modifiable",
         [&]
         {
             // The field is present with the value 22, but once dynamic fields are closed a read
             // gives empty text. The script has to respect the flag and not just find the entry.
             other->setDataField(secret, nullptr, "22");
             other->setModDynamicFields(false);
             return other;
         }},
        {"plain after the one not modifiable", [&] { return plain; }},
        {"remade",
         [&]
         {
             // plain is captured by reference, so the later cases and the cleanup at the end see
             // the new object. It may sit at the old address and must still not answer with the
             // old fields.
             plain->deleteObject();
             plain = registered(new SimObject);
             plain->setDataField(secret, nullptr, "11");
             return plain;
         }},
        {"remade without fields",
         [&]
         {
             plain->deleteObject();
             plain = registered(new SimObject);
             return plain;
         }},
        {"not modifiable",
         [&]
         {
             plain->setDataField(secret, nullptr, "8");
             // Reads the field once while it is still open, so the script positions have just
             // served this object when the flag is turned off.
             check(plain, "before");
             plain->setModDynamicFields(false);
             return plain;
         }},
    };
    for (const Case& entry : cases)
        check(entry.prepare(), entry.what);
    plain->setModDynamicFields(true);
    other->setModDynamicFields(true);
    for (SimObject* object : {plain, guarded, fieldThing, other, bare})
        object->deleteObject();
}

TEST(SimObjectFields, ScriptFieldStoresAtOneSiteReachEveryObjectAsItsClassSays)
{
    // One script position stores "%o.count" (and one "%o.note") into a run
    // of objects: plain ones of one class in turn (with the field, without
    // it, without any field), one whose class has "count" as a static
    // field, one that counts its writes, values that fit the field's buffer
    // and values that do not, and the empty value, which removes the field.
    test::SimKernel kernel;
    test::ScriptEngine engine;
    // Two stores, one for each name. The second prefixes its value with "n", so a note is never
    // empty and remains when the count is removed.
    Con::evaluateText("function fieldStoreCount(%o, %v) { %o.count = %v; }"
                      "function fieldStoreNote(%o, %v) { %o.note = %v; }");
    const InternedString count = fieldIntern("count");
    const InternedString note = fieldIntern("note");
    SimObject* first = registered(new SimObject);
    SimObject* second = registered(new SimObject);
    SimObject* bare = registered(new SimObject);
    auto* fieldThing = registered(new FieldThing);
    auto* guarded = registered(new GuardedThing);
    struct Step
    {
        SimObject* object;
        const char* value;
        const char* countRead; ///< what "count" reads after the store
        int dynamicFields;     ///< the object's dynamic fields after both stores
        bool plant = false;    ///< a dynamic "count" put in its dictionary first
    };
    // Two dynamic fields are count and note. FieldThing has one, since its count is static, and
    // two once an entry is planted. Storing the empty value into first leaves just the note, and
    // the last row brings the count back.
    const Step steps[] = {
        {first, "1", "1", 2},
        {first, "2", "2", 2},
        {second, "3", "3", 2},
        {first, "4", "4", 2},
        {bare, "5", "5", 2},
        {second, "a value longer than its buffer", "a value longer than its buffer", 2},
        {second, "6", "6", 2},
        {fieldThing, "7", "7", 1},
        {first, "8", "8", 2},
        // A dynamic entry of the static field's name (put there past the
        // object) takes no store: the static field does.
        {fieldThing, "9", "9", 2, true},
        {guarded, "10", "10", 2},
        {first, "", "", 1},
        {second, "11", "11", 2},
        {first, "12", "12", 2},
    };
    int guardedWrites = 0;
    for (const Step& step : steps)
    {
        const std::string id = std::to_string(step.object->getId());
        // The dictionary exists by now, because the earlier step on this object stored a note in
        // it.
        if (step.plant)
            step.object->getFieldDictionary()->setFieldValue(count, "planted");
        Con::evaluateText(("fieldStoreCount(" + id + ", \"" + step.value + "\");").c_str());
        Con::evaluateText(("fieldStoreNote(" + id + ", \"n" + step.value + "\");").c_str());
        const std::string what = std::string("object ") + id + " value '" + step.value + "'";
        EXPECT_STREQ(step.object->getDataField(count, nullptr), step.countRead) << what;
        EXPECT_EQ(std::string(step.object->getDataField(note, nullptr)), std::string("n") + step.value) << what;
        ASSERT_NE(step.object->getFieldDictionary(), nullptr) << what;
        EXPECT_EQ(step.object->getFieldDictionary()->getNumFields(), step.dynamicFields) << what;
        if (step.object == guarded)
            guardedWrites += 2;
    }
    EXPECT_EQ(fieldThing->mCount, 9);
    // The planted entry keeps its text, which proves that the store went to the static field and
    // not to the entry of the same name.
    EXPECT_STREQ(fieldThing->getFieldDictionary()->getFieldValue(count), "planted");
    // Only the two stores into the static field are listed, as the notes are dynamic fields.
    EXPECT_EQ(fieldThing->modified, (std::vector<std::string>{"count=7", "count=9"}));
    EXPECT_EQ(guarded->writes, guardedWrites);
    for (SimObject* object : {first, second, bare, static_cast<SimObject*>(fieldThing),
                              static_cast<SimObject*>(guarded)})
        object->deleteObject();
}

TEST(SimObjectFields, DeclarationFieldsAtOneSiteReachEveryObjectAsItsClassSays)
{
    // One declaration stores its block's fields into objects of classes in
    // turn, before each is registered: plain ones, one whose class has
    // "count" as a static field, one that counts its writes, and a
    // ScriptObject given its class by a field, whose methods it then
    // answers.
    test::SimKernel kernel;
    test::ScriptEngine engine;
    // The class to create is itself an argument, so this single declaration meets a different
    // class on each call and cannot settle on the fields of the first one.
    Con::evaluateText("function declareThing(%c, %v, %k) {"
                      "  return new (%c)() { count = %v; note = \"n\" @ %v; class = %k; }; }"
                      "function DeclaredKind::kind(%this) { return \"declared\" SPC %this.note; }");
    const InternedString count = fieldIntern("count");
    const InternedString note = fieldIntern("note");
    struct Step
    {
        const char* className;
        const char* value;
        const char* kind;      ///< the class field's value, "" for none
        int dynamicFields;     ///< the object's dynamic fields after the declaration
    };
    // The counts cover count and note. FieldThing keeps its count as a static field, the empty
    // value makes no count, and the class given to the ScriptObject does not appear among its
    // dynamic fields.
    const Step steps[] = {
        {"SimObject", "1", "", 2},          {"SimObject", "2", "", 2},
        {"FieldThing", "3", "", 1},         {"SimObject", "a value longer than its buffer", "", 2},
        {"GuardedThing", "4", "", 2},       {"SimObject", "", "", 1},
        {"ScriptObject", "5", "DeclaredKind", 2}, {"SimObject", "6", "", 2},
    };
    for (const Step& step : steps)
    {
        const std::string what = std::string(step.className) + " value '" + step.value + "'";
        const std::string call = std::string("declareThing(\"") + step.className + "\", \"" + step.value +
                                 "\", \"" + step.kind + "\")";
        Con::evaluateText(("$declared = " + call + ";").c_str());
        const std::string id = Con::getVariableText("$declared");
        SimObject* object = Sim::lookupObject(id.c_str());
        ASSERT_NE(object, nullptr) << what;
        EXPECT_STREQ(object->getDataField(count, nullptr), step.value) << what;
        EXPECT_EQ(std::string(object->getDataField(note, nullptr)), std::string("n") + step.value) << what;
        ASSERT_NE(object->getFieldDictionary(), nullptr) << what;
        EXPECT_EQ(object->getFieldDictionary()->getNumFields(), step.dynamicFields) << what;
        if (auto* thing = dynamic_cast<FieldThing*>(object))
        {
            // Just one step declares a FieldThing, with the value 3. No dynamic count may exist
            // beside the static one.
            EXPECT_EQ(thing->mCount, 3);
            EXPECT_EQ(thing->getFieldDictionary()->getFieldValue(count), nullptr);
        }
        if (auto* guarded = dynamic_cast<GuardedThing*>(object))
        {
            // The block has three fields: count, note and class. The empty class is a write as
            // well, although it leaves no field behind.
            EXPECT_EQ(guarded->writes, 3);
        }
        if (step.kind[0])
        {
            // The method exists only in the namespace DeclaredKind, so this call works only if the
            // class field was linked during the declaration.
            Con::evaluateText(("$declaredKind = " + id + ".kind();").c_str());
            EXPECT_STREQ(Con::getVariableText("$declaredKind"), "declared n5");
        }
        object->deleteObject();
    }
}

TEST(SimObjectFields, ElementsStoredAndReadAtOneSiteAreEachObjectsOwnAsItsClassSays)
{
    // One store site and one read site of "%o.slots[%i]" meet objects of
    // classes in turn, and indexes that are and are not small numbers: the
    // element of a plain object is its dynamic field of the joined name,
    // that of a class with "slots" as a static field its static element.
    test::SimKernel kernel;
    test::ScriptEngine engine;
    // Each position has a text and a number form: a store of the value as given or of a sum, and a
    // read of the value or of its double.
    Con::evaluateText("function elementStore(%o, %i, %v) { %o.slots[%i] = %v; }"
                      "function elementStoreSum(%o, %i, %v) { %o.slots[%i] = %v + 1; }"
                      "function elementRead(%o, %i) { return %o.slots[%i]; }"
                      "function elementTwice(%o, %i) { return %o.slots[%i] * 2; }");
    SimObject* first = registered(new SimObject);
    SimObject* second = registered(new SimObject);
    auto* thing = registered(new FieldThing);
    Con::evaluateText("$elementObject = new ScriptObject();");
    SimObject* scripted = Sim::lookupObject(Con::getVariableText("$elementObject"));
    ASSERT_NE(scripted, nullptr);
    struct Step
    {
        SimObject* object;
        const char* index;
        const char* value;
        bool sum;          ///< stored as the value plus one, a number
        const char* read;  ///< what the element reads as afterwards
        const char* twice; ///< the element read as a number, doubled
    };
    // The same sum lands differently by class. For thing, 2.5 + 1 is 3.5, which its integer
    // element keeps as 3 and doubles to 6. For second, 1.5 + 1 stays 2.5 and doubles to 5.
    const Step steps[] = {
        {first, "0", "5", false, "5", "10"},
        {first, "1", "6", false, "6", "12"},
        {thing, "1", "7", false, "7", "14"},
        {first, "1", "8", true, "9", "18"},
        {thing, "2", "2.5", true, "3", "6"},
        {thing, "0", "4", false, "4", "8"},
        {second, "15", "1.5", true, "2.5", "5"},
        {second, "16", "9", false, "9", "18"},
        {second, "01", "10", false, "10", "20"},
        {second, "1", "11", false, "11", "22"},
        {second, "11", "16", false, "16", "32"},
        {first, "-1", "12", false, "12", "24"},
        {first, "x", "13", false, "13", "26"},
        {first, "1", "", false, "", "0"},
        {scripted, "2", "14", true, "15", "30"},
        {first, "0", "a value longer than its buffer", false, "a value longer than its buffer", "0"},
    };
    const InternedString slots = fieldIntern("slots");
    for (const Step& step : steps)
    {
        const std::string id = std::to_string(step.object->getId());
        const std::string what = id + "[" + step.index + "] = '" + step.value + "'";
        const std::string arguments = id + ", \"" + step.index + "\", \"" + step.value + "\"";
        Con::evaluateText(((step.sum ? "elementStoreSum(" : "elementStore(") + arguments + ");").c_str());
        Con::evaluateText(("$elementRead = elementRead(" + id + ", \"" + step.index + "\");").c_str());
        EXPECT_STREQ(Con::getVariableText("$elementRead"), step.read) << what;
        Con::evaluateText(("$elementTwice = elementTwice(" + id + ", \"" + step.index + "\");").c_str());
        EXPECT_STREQ(Con::getVariableText("$elementTwice"), step.twice) << what;
        // The engine's own read by name and index must agree with what the script read.
        EXPECT_STREQ(step.object->getDataField(slots, step.index), step.read) << what;
    }
    // Each element its own field: "01" is not "1", and what the static
    // element took went to no dynamic field.
    EXPECT_STREQ(first->getDataField(fieldIntern("slots0"), nullptr), "a value longer than its buffer");
    EXPECT_STREQ(first->getDataField(fieldIntern("slots1"), nullptr), "");
    EXPECT_STREQ(first->getDataField(fieldIntern("slots-1"), nullptr), "12");
    EXPECT_STREQ(second->getDataField(fieldIntern("slots01"), nullptr), "10");
    EXPECT_STREQ(second->getDataField(fieldIntern("slots1"), nullptr), "11");
    EXPECT_STREQ(second->getDataField(fieldIntern("slots11"), nullptr), "16");
    EXPECT_STREQ(second->getDataField(fieldIntern("slots15"), nullptr), "2.5");
    // Three are left on first: slots0, slots-1 and slotsx, since slots1 was removed by the empty
    // value. On second, the indexes 15, 16, 01, 1 and 11 make five.
    EXPECT_EQ(first->getFieldDictionary()->getNumFields(), 3);
    EXPECT_EQ(second->getFieldDictionary()->getNumFields(), 5);
    EXPECT_EQ(thing->mSlots[0], 4);
    EXPECT_EQ(thing->mSlots[1], 7);
    EXPECT_EQ(thing->mSlots[2], 3);
    // Either outcome is accepted: no dictionary at all, or one without fields.
    EXPECT_TRUE(thing->getFieldDictionary() == nullptr || thing->getFieldDictionary()->getNumFields() == 0);
    for (SimObject* object : {first, second, static_cast<SimObject*>(thing), scripted})
        object->deleteObject();
}

TEST(SimObjectFields, NewFieldsStoredAtOneSiteAreReadAndListedOnceEach)
{
    // One store site makes new fields, whole and elements, of short and
    // long values, into objects with and without fields; each is read back
    // and listed once, and stores of the same field afterwards replace it.
    test::SimKernel kernel;
    test::ScriptEngine engine;
    Con::evaluateText("function newFieldStore(%o, %v) { %o.fresh = %v; }"
                      "function newElementStore(%o, %i, %v) { %o.cell[%i] = %v; }");
    SimObject* empty = registered(new SimObject);
    SimObject* filled = registered(new SimObject);
    // Gives this object a dictionary before the script stores anything, so the same store position
    // meets objects both with and without one.
    filled->setDataField(fieldIntern("older"), nullptr, "kept");
    struct Step
    {
        SimObject* object;
        const char* index; ///< null for the whole field
        const char* value;
        const char* field; ///< the dynamic field it lands in
        int fields;        ///< the object's fields afterwards
    };
    // Has to outlive the table below, which keeps only the pointer from c_str.
    const std::string longValue(40, 'L');
    // The last column follows one object through its rows. filled goes from its older field to 2,
    // 3 and 4, and stays at 4 when cell16 is replaced. empty reaches 2 with cell20, falls to 1
    // when fresh is removed and returns to 2.
    const Step steps[] = {
        {empty, nullptr, "1", "fresh", 1},
        {empty, nullptr, "two", "fresh", 1},
        {filled, nullptr, longValue.c_str(), "fresh", 2},
        {filled, "3", "x", "cell3", 3},
        {filled, "16", longValue.c_str(), "cell16", 4},
        {filled, "16", "y", "cell16", 4},
        {empty, "20", "z", "cell20", 2},
        {empty, nullptr, "", "fresh", 1},
        {empty, nullptr, "back", "fresh", 2},
    };
    for (const Step& step : steps)
    {
        const std::string id = std::to_string(step.object->getId());
        const std::string what = id + "." + step.field + " = '" + step.value + "'";
        Con::evaluateText(
            (step.index ? "newElementStore(" + id + ", \"" + step.index + "\", \"" + step.value + "\");"
                        : "newFieldStore(" + id + ", \"" + step.value + "\");")
                .c_str());
        EXPECT_STREQ(step.object->getDataField(fieldIntern(step.field), nullptr), step.value) << what;
        const SimFieldDictionary* dictionary = step.object->getFieldDictionary();
        ASSERT_NE(dictionary, nullptr) << what;
        EXPECT_EQ(dictionary->getNumFields(), step.fields) << what;
        int listed = 0;
        int named = 0;
        // Walks the entries themselves instead of trusting the count, so that a field entered
        // twice under one name, or missing from the listing, is noticed.
        for (SimFieldDictionaryIterator it(dictionary); *it; ++it)
        {
            ++listed;
            named += (*it)->slotName == fieldIntern(step.field);
        }
        EXPECT_EQ(listed, step.fields) << what;
        // After an empty value the name may not be listed at all; otherwise it is listed exactly
        // once.
        EXPECT_EQ(named, step.value[0] ? 1 : 0) << what;
    }
    EXPECT_STREQ(filled->getDataField(fieldIntern("older"), nullptr), "kept");
    EXPECT_STREQ(filled->getDataField(fieldIntern("cell3"), nullptr), "x");
    empty->deleteObject();
    filled->deleteObject();
}

TEST(SimObjectFields, OneSiteStoringWholeFieldsAndElementsReachesEachAsItsClassSays)
{
    // "%o.slots[%i]" with an empty index is the whole field: one store site
    // and one read site meet whole fields and elements in turn, of a plain
    // object, of one whose class has "slots" as a static field, of a
    // ScriptObject, and of an object made where a deleted one was.
    test::SimKernel kernel;
    test::ScriptEngine engine;
    Con::evaluateText("function siteStore(%o, %i, %v) { %o.slots[%i] = %v; return %o.slots[%i]; }"
                      "function siteStoreNumber(%o, %i, %v) { %o.slots[%i] = %v * 2; return %o.slots[%i]; }");
    SimObject* plain = registered(new SimObject);
    auto* thing = registered(new FieldThing);
    Con::evaluateText("$siteObject = new ScriptObject();");
    SimObject* scripted = Sim::lookupObject(Con::getVariableText("$siteObject"));
    ASSERT_NE(scripted, nullptr);
    SimObject* doomed = registered(new SimObject);
    // The table stores addresses of SimObject pointers. thing is a FieldThing pointer, whose
    // address does not convert to that, so this second variable provides one that does.
    SimObject* const thingObject = thing;
    struct Step
    {
        // A pointer to the variable rather than to the object, because doomed is given a new
        // object halfway through the table and later rows must use that one.
        SimObject* const* object; ///< null: the doomed object is deleted and another made
        const char* index;
        const char* value;
        bool number;        ///< stored as twice the value, a number
        const char* read;   ///< what the element reads as afterwards
    };
    // An empty index on thing stores nothing and reads as empty text, because its static field is
    // an array. On the other objects the empty index is the field "slots" itself, so {&plain, "",
    // "3", true} makes it 6.
    const Step steps[] = {
        {&plain, "", "1", false, "1"},
        {&plain, "2", "2", false, "2"},
        {&plain, "", "3", true, "6"},
        {&thingObject, "1", "4", false, "4"},
        {&thingObject, "", "5", false, ""},
        {&thingObject, "1", "6", true, "12"},
        {&plain, "1", "7", true, "14"},
        {&plain, "", "", false, ""},
        {&doomed, "", "8", false, "8"},
        {&doomed, "3", "9", true, "18"},
        {nullptr, "", "", false, ""},
        {&doomed, "", "10", true, "20"},
        {&doomed, "3", "11", false, "11"},
        {&scripted, "", "12", false, "12"},
        {&scripted, "3", "13", true, "26"},
        {&thingObject, "", "14", true, ""},
        {&plain, "2", "15", false, "15"},
    };
    const InternedString slots = fieldIntern("slots");
    for (const Step& step : steps)
    {
        // The row with no object is not a store: it swaps the object and moves on. Neither field
        // of the old one may show up in the new one.
        if (!step.object)
        {
            doomed->deleteObject();
            doomed = registered(new SimObject);
            continue;
        }
        SimObject* const object = *step.object;
        const std::string id = std::to_string(object->getId());
        const std::string what = id + "[" + step.index + "] = '" + step.value + "'";
        Con::evaluateText(((step.number ? "$siteRead = siteStoreNumber(" : "$siteRead = siteStore(") + id +
                           ", \"" + step.index + "\", \"" + step.value + "\");")
                              .c_str());
        EXPECT_STREQ(Con::getVariableText("$siteRead"), step.read) << what;
        // The script's empty index corresponds to no index at all here, so it is passed as null.
        EXPECT_STREQ(object->getDataField(slots, step.index[0] ? step.index : nullptr), step.read) << what;
    }
    // The static field took every store of the class: no dynamic field.
    EXPECT_EQ(thing->mSlots[1], 12);
    EXPECT_TRUE(thing->getFieldDictionary() == nullptr || thing->getFieldDictionary()->getNumFields() == 0);
    EXPECT_STREQ(plain->getDataField(fieldIntern("slots"), nullptr), "");
    EXPECT_STREQ(plain->getDataField(fieldIntern("slots1"), nullptr), "14");
    EXPECT_STREQ(plain->getDataField(fieldIntern("slots2"), nullptr), "15");
    // plain keeps slots1 and slots2, its whole field having been removed by the empty value.
    // doomed counts just the two fields stored since it was remade.
    EXPECT_EQ(plain->getFieldDictionary()->getNumFields(), 2);
    EXPECT_EQ(doomed->getFieldDictionary()->getNumFields(), 2);
    EXPECT_STREQ(doomed->getDataField(fieldIntern("slots"), nullptr), "20");
    EXPECT_STREQ(doomed->getDataField(fieldIntern("slots3"), nullptr), "11");
    for (SimObject* object : {plain, static_cast<SimObject*>(thing), scripted, doomed})
        object->deleteObject();
}

TEST(SimObjectFields, ScriptFieldNumbersFollowEveryChangeOfTheirText)
{
    // A field read as a number at one script position twice after each
    // change (the second read is answered by the entry's remembered
    // numbers) gives what the same text read from a variable gives: every
    // way a value changes, and texts that are and are not plain decimals.
    test::SimKernel kernel;
    test::ScriptEngine engine;
    // Each function reads the same value three ways: as an integer, in a sum and as a divisor. The
    // division can tell a negative zero from a plain one, where the integer and the sum come out
    // alike. textNumbers does the same with a variable and serves as the reference.
    Con::evaluateText("function fieldNumbers(%o) { return (%o.n | 0) SPC (%o.n + 0.5) SPC (1 / %o.n); }"
                      "function textNumbers(%t) { return (%t | 0) SPC (%t + 0.5) SPC (1 / %t); }"
                      "function fieldStore(%o, %v) { %o.n = %v; }"
                      "function fieldStoreSum(%o, %v) { %o.n = %v + 1; }");
    const InternedString n = fieldIntern("n");
    SimObject* object = registered(new SimObject);
    SimObject* source = registered(new SimObject);
    const std::string id = std::to_string(object->getId());
    auto scriptStore = [&](const char* text)
    {
        // text is copied into the returned lambda, because the parameter is gone once scriptStore
        // returns. The rest is held by reference and lives as long as the test.
        return [&, text] { Con::evaluateText(("fieldStore(" + id + ", \"" + text + "\");").c_str()); };
    };
    auto nativeStore = [&](const char* text)
    {
        return [&, text] { object->setDataField(n, nullptr, text); };
    };
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    // The order moves between short and long texts and between numbers and other texts, so numbers
    // remembered for one value would be wrong for the next. 999999999 still fits a 32-bit integer,
    // while 4294967301 is 2 to the power 32 plus 5 and does not.
    const Case cases[] = {
        {"first digits", nativeStore("41")},
        {"one digit in place", scriptStore("7")},
        {"a letter in place", scriptStore("x")},
        {"two digits in place", scriptStore("12")},
        {"a negative", scriptStore("-7")},
        {"a negative zero", scriptStore("-0")},
        {"leading zeros", scriptStore("007")},
        {"nine digits", scriptStore("999999999")},
        {"ten digits", scriptStore("4294967301")},
        {"the lowest int", scriptStore("-2147483648")},
        {"a plus", scriptStore("+5")},
        {"a blank first", scriptStore(" 5")},
        {"a blank last", scriptStore("5 ")},
        {"a lone minus", scriptStore("-")},
        {"a power", scriptStore("1e3")},
        {"hex", scriptStore("0x10")},
        {"digits and letters", scriptStore("12abc")},
        {"a fraction", scriptStore("2.5")},
        {"a long number", scriptStore("123456789012345678901")},
        {"short again", scriptStore("3")},
        {"a sum stored", [&] { Con::evaluateText(("fieldStoreSum(" + id + ", 20);").c_str()); }},
        {"native in place", nativeStore("8")},
        {"native longer", nativeStore("1234567890123456789012345")},
        {"native short", nativeStore("66")},
        {"removed", nativeStore("")},
        {"added again", nativeStore("9")},
        {"copied from another object",
         [&]
         {
             source->setDataField(n, nullptr, "-25");
             object->assignFieldsFrom(source);
         }},
        {"native into the buffer", nativeStore("-26")},
    };
    for (const Case& c : cases)
    {
        c.change();
        // Taken from the field after the change, so the reference is worked out from the text the
        // field really holds, empty text included.
        const std::string text = object->getDataField(n, nullptr);
        Con::evaluateText(("$fieldNumbersExpected = textNumbers(\"" + text + "\");").c_str());
        const std::string expected = Con::getVariableText("$fieldNumbersExpected");
        for (int read = 0; read < 2; ++read)
        {
            Con::evaluateText(("$fieldNumbersGot = fieldNumbers(" + id + ");").c_str());
            EXPECT_EQ(std::string(Con::getVariableText("$fieldNumbersGot")), expected)
                << c.what << " (" << text << "), read " << read;
        }
    }
    object->deleteObject();
    source->deleteObject();
}

TEST(SimObjectFields, NumbersStoredIntoFieldsReadAsTheTextsTheStorePrints)
{
    // A field given a number by a script keeps the number and makes its
    // text when something reads the text. In order, each step changes the
    // field (script stores of every kind, engine writes, removal, copies)
    // and every reader then sees the step's text: the engine, scripts
    // reading it as a text and as numbers, the field listings, the dump,
    // the text form, a copy and a declaration copying the object.
    // (The field's name is one no other test spells otherwise: names are
    // interned without case, and listings print the first spelling.)
    test::SimKernel kernel;
    test::ScriptEngine engine;
    // One function for each kind of store: integer, float, sum, increment, bitwise or, and shift.
    // The readers are separate functions, so a store and a read do not share a script position.
    Con::evaluateText("function storeInt(%o, %v) { %o.numberKept = %v | 0; }"
                      "function storeFloat(%o, %v) { %o.numberKept = %v * 1.0; }"
                      "function storeSum(%o, %v) { %o.numberKept += %v; }"
                      "function storeCount(%o) { %o.numberKept++; }"
                      "function storeOr(%o, %v) { %o.numberKept |= %v; }"
                      "function storeShift(%o, %v) { %o.numberKept = %v << 1; }"
                      "function readText(%o) { return %o.numberKept @ \"\"; }"
                      "function readNumbers(%o) { return (%o.numberKept | 0) SPC (%o.numberKept + 0.5) SPC "
                      "(1 / %o.numberKept); }"
                      "function textNumbers(%t) { return (%t | 0) SPC (%t + 0.5) SPC (1 / %t); }"
                      "function copyOf() { return new ScriptObject(FieldCopy : FieldHolder) {}; }");
    const InternedString n = fieldIntern("numberKept");
    auto eval = [](const std::string& text) -> std::string
    {
        // The result is held in a local and its text copied into the returned string, so the text
        // does not depend on the script value living on.
        const ScriptValueRef result = Con::evaluateText(text.c_str());
        return result.isNull() ? "" : result.getText();
    };
    auto makeObject = [&](const char* name)
    {
        // The field starts as 1, so a dictionary exists from the beginning. The name FieldHolder
        // is needed later, because copyOf refers to the first object by it.
        return Sim::lookupObject(
            eval(std::string("return new ScriptObject(") + name + ") { numberKept = 1; };").c_str());
    };
    SimObject* object = makeObject("FieldHolder");
    SimObject* other = makeObject("");
    ASSERT_TRUE(object && other);
    const std::string id = std::to_string(object->getId());
    auto script = [&](const std::string& call) { return [&, call] { eval(call + "(" + id + ");"); }; };
    // Every store position has stored into an object of the class once, so
    // that the stores below go straight to the field.
    for (const char* warm : {"storeInt(%1, 1);", "storeFloat(%1, 1);", "storeSum(%1, 1);", "storeCount(%1);",
                             "storeOr(%1, 1);", "storeShift(%1, 1);"})
    {
        // Puts the second object's id in place of the marker, so that these first stores leave the
        // object under test alone.
        std::string call = warm;
        call.replace(call.find("%1"), 2, std::to_string(other->getId()));
        eval(call);
    }
    struct Step
    {
        const char* what;
        std::function<void()> change;
        const char* text;
    };
    auto store = [&](const char* function, const char* argument) {
        return [&, function, argument]
        { eval(std::string(function) + "(" + id + ", \"" + argument + "\");"); };
    };
    auto engineStore = [&](const char* text)
    { return [&, text] { object->setDataField(n, nullptr, text); }; };
    // Texts of floats have six significant digits: 999999 stays whole and 1000000 becomes 1e+06.
    // Integers wrap at 32 bits, so 4294967301 gives 5 and 1073741824 shifted by one gives
    // -2147483648. 1e300 is too large for single precision and becomes inf.
    const Step steps[] = {
        {"an int", store("storeInt", "41"), "41"},
        {"a negative int", store("storeInt", "-7"), "-7"},
        {"an int past 32 bits", store("storeInt", "4294967301"), "5"},
        {"the lowest int", store("storeInt", "-2147483648"), "-2147483648"},
        {"an engine text after an int", engineStore("abc"), "abc"},
        {"a shift", store("storeShift", "1073741824"), "-2147483648"},
        {"an engine number after an int", engineStore("12"), "12"},
        {"a fraction", store("storeFloat", "2.5"), "2.5"},
        {"six digits of a third", store("storeFloat", "0.333333333"), "0.333333"},
        {"a million", store("storeFloat", "1000000"), "1e+06"},
        {"below a million", store("storeFloat", "999999"), "999999"},
        {"negative zero", store("storeFloat", "-0"), "-0"},
        {"a large float", store("storeFloat", "123456789"), "1.23457e+08"},
        {"a small float", store("storeFloat", "0.0001234567"), "0.000123457"},
        {"past single precision", store("storeFloat", "1e300"), "inf"},
        {"not a number", store("storeFloat", "nan"), "nan"},
        {"an engine text after a float", engineStore("2"), "2"},
        {"a sum", store("storeSum", "0.25"), "2.25"},
        {"a count", script("storeCount"), "3.25"},
        {"an or",
         [&]
         {
             // Sets the field to 6 first, so the result does not depend on the row above: 6 and 9
             // share no bits, and the or gives 15.
             engineStore("6")();
             store("storeOr", "9")();
         },
         "15"},
        {"removed", engineStore(""), ""},
        {"an int into no field", store("storeInt", "5"), "5"},
        {"a long engine text", engineStore("a text longer than the short buffer of a field"),
         "a text longer than the short buffer of a field"},
        {"an int over a long text", store("storeInt", "77"), "77"},
        {"a float over an int", store("storeFloat", "0.5"), "0.5"},
        {"copied from another object",
         [&]
         {
             // Leaves a stored number in the field first, so the copied -25 has to replace both
             // that number and any text made from it. The following count then gives -24.
             store("storeFloat", "0.125")();
             other->setDataField(n, nullptr, "-25");
             object->assignFieldsFrom(other);
         },
         "-25"},
        {"a count after a copy", script("storeCount"), "-24"},
    };
    for (const Step& step : steps)
    {
        step.change();
        const std::string text = step.text;
        SCOPED_TRACE(std::string(step.what) + " (" + text + ")");
        // The readers come one after another without a change in between, so making the text for
        // one of them must not disturb what the next one sees.
        EXPECT_EQ(std::string(object->getDataField(n, nullptr)), text);
        EXPECT_EQ(eval("return readText(" + id + ");"), text);
        EXPECT_EQ(eval("return readNumbers(" + id + ");"), eval("return textNumbers(\"" + text + "\");"));
        // Read once more after the numeric reads, which must not have altered the text.
        EXPECT_EQ(eval("return readText(" + id + ");"), text) << "read again";
        EXPECT_EQ(eval("return " + id + ".getFieldValue(\"numberKept\");"), text);
        const std::int32_t count =
            object->getFieldDictionary() ? object->getFieldDictionary()->getNumFields() : 0;
        bool listed = false;
        // Goes through every listed field, since the position of this one is not fixed. Each
        // listing gives the name, a tab and the value.
        for (std::int32_t i = 0; i < count; ++i)
            listed = listed || eval("return " + id + ".getDynamicField(" + std::to_string(i) + ");") ==
                                   "numberKept\t" + text;
        EXPECT_EQ(listed, !text.empty());
        {
            // The capture lives in its own block, so it covers this dump and none from an earlier
            // step.
            test::LogCapture log;
            eval(id + ".dump();");
            EXPECT_EQ(log.contains("  string numberKept = \"" + text + "\""), !text.empty());
        }
        MemStream stream(512);
        object->getFieldDictionary()->writeFields(object, stream, -1);
        // The length is passed explicitly, so the text does not rely on a terminator in the
        // stream's buffer.
        const std::string written(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
        EXPECT_EQ(written.find("numberKept = \"" + text + "\";") != std::string::npos, !text.empty())
            << written;

        SimObject* copy = Sim::lookupObject(eval("return new ScriptObject();").c_str());
        ASSERT_TRUE(copy);
        // Copies right after the readers above, and must pass on the value in its current form,
        // with an absent field staying absent in the copy.
        copy->assignFieldsFrom(object);
        EXPECT_EQ(std::string(copy->getDataField(n, nullptr)), text);
        copy->deleteObject();
        // copyOf declares a new object from FieldHolder, the name of the object under test, so the
        // field is copied by the script declaration this time instead of by assignFieldsFrom.
        SimObject* declared = Sim::lookupObject(eval("return copyOf();").c_str());
        ASSERT_TRUE(declared);
        EXPECT_EQ(std::string(declared->getDataField(n, nullptr)), text);
        declared->deleteObject();
    }
    object->deleteObject();
    other->deleteObject();
}
