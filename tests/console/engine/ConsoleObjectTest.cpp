/*
 * Tests the class registry: the static record of each class, the fields it registers, its
 * namespace, its network ids and the script functions that query them. The test classes define
 * their records at file scope, and initRegistry then brings up types, namespaces and class
 * records, which runs each class's registerFields. The registry is shared by the whole process, so
 * every test calls initRegistry first, except the one that shuts the script engine down to see
 * bare records. Script functions are reached through their ConsoleConstructor records with
 * hand-built arguments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "console/engine/consoleObject.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineTypeInfo.h"
#include "console/engine/typeValidators.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simObject.h"
#include "scene/sceneObject.h"
#include "support/logCapture.h"

namespace
{
// Field and class names are compared as string table entries. The table ignores case, so "COUNT"
// and "count" give the same entry and an equality test on entries is enough.
InternedString intern(const char* text)
{
    return StringTable::get().insert(text);
}

// ---- Classes of the tests --------------------------------------------------

class RegThing : public SimObject
{
public:
    using Parent = SimObject;
    static ConcreteClassRep<RegThing> sClassRep;
    // Each class has to override this with its own record; otherwise its objects would report the
    // class of their parent.
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    // The order of these calls is the order of the field list, and the parent's fields are added
    // last so that the class's own come first. The expectations inside run whenever the registry
    // is initialised, so a failure shows up in whichever test caused that.
    static void registerFields()
    {
        // Adds a marker entry rather than a value. Its name is made from the group name with the
        // space replaced: "Main_Group_begingroup".
        beginFieldGroup("Main Group", "The main fields.");
        addTypedField("count", TypeS32, fieldOffset(&RegThing::mCount), "How many.");
        // The setter is asked before a value is stored, and returning false leaves the member as
        // it was.
        addGuardedField("guarded", TypeS32, fieldOffset(&RegThing::mGuarded), refuseNegative, nullptr);
        endFieldGroup("Main Group");
        // Leaves a marker of this name with an element count of 0. Writing to it stores nothing
        // and reading it gives empty text.
        markFieldDeprecated("oldField");
        beginFieldArray("slots", 4);
        // The 4 is the element count and matches the length of mSlots, so valid indices run from 0
        // to 3.
        addTypedField("slot", TypeS32, fieldOffset(&RegThing::mSlots), 4, nullptr, 0);
        endFieldArray("slots");
        // Using the class's own type id makes this an object reference: text is resolved to a
        // RegThing pointer, and reading it gives the object's name or id.
        addTypedField("partner", ConcreteClassRep<RegThing>::getTypeId(), fieldOffset(&RegThing::mPartner));
        // Shares the storage of mCount, which does no harm because the entry is removed again on
        // the next line. The other spelling there shows that removal ignores case.
        addTypedField("doomed", TypeS32, fieldOffset(&RegThing::mCount));
        EXPECT_TRUE(removeField("DOOMED"));
        EXPECT_FALSE(removeField("neverThere"));
        Parent::registerFields();
    }

    // Looks at the first character only: "-5" is refused, while "5" and an empty text are let
    // through.
    static bool refuseNegative(void*, const char*, const char* data) { return data[0] != '-'; }

    std::int32_t mCount = 0;
    std::int32_t mGuarded = 0;
    std::int32_t mSlots[4] = {};
    RegThing* mPartner = nullptr;
};
// Passing the parent record's address is fine even if that record has not been constructed yet, as
// static objects in different source files have no fixed order.
ConcreteClassRep<RegThing> RegThing::sClassRep("RegThing", "TypeRegThing", &SimObject::sClassRep,
                                               "Gui Editor", "A thing for tests.");

class RegChild : public RegThing
{
public:
    using Parent = RegThing;
    static ConcreteClassRep<RegChild> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    static void registerFields()
    {
        addTypedField("childOnly", TypeF32, fieldOffset(&RegChild::mValue));
        Parent::registerFields();
        // Must come after the parent's fields are added, or there would be no "slot" to remove. It
        // changes the list of RegChild only; RegThing keeps its field.
        EXPECT_TRUE(removeField("slot"));
    }

    float mValue = 0.0f;
};
// No description is given, so asking for one must produce empty text.
ConcreteClassRep<RegChild> RegChild::sClassRep("RegChild", "TypeRegChild", &RegThing::sClassRep, "Gui");

class RegPlain : public SimObject
{
public:
    static ConcreteClassRep<RegPlain> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
};
// The parent record is null although the C++ class derives from SimObject. The registry follows
// the records and not the C++ bases, so this class's namespace has no parent.
ConcreteClassRep<RegPlain> RegPlain::sClassRep("RegPlain", "TypeRegPlain", nullptr, "GuiTools");

// Networked classes: four objects, one datablock, two events.
template <int N>
class RegNet : public SimObject
{
public:
    // Each N is a type of its own, and so has its own static record, defined by one of the
    // specialisations below.
    static ConcreteClassRep<RegNet> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
};
// The numbers in the names tell natural order from plain character order: comparing characters
// puts "RegItem10" before "RegItem2", while comparing values puts 2 before 10.
template <>
ConcreteClassRep<RegNet<0>> RegNet<0>::sClassRep("RegItem10", "TypeRegItem10", nullptr, "", nullptr,
                                                 AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::NetObjectKind);
template <>
ConcreteClassRep<RegNet<1>> RegNet<1>::sClassRep("RegItem2", "TypeRegItem2", nullptr, "", nullptr,
                                                 AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::NetObjectKind);
// The lower-case spelling sorts after every "Reg" name when case counts, but belongs between
// RegItem2 and RegItem10 when it does not.
template <>
ConcreteClassRep<RegNet<2>> RegNet<2>::sClassRep("regitem3", "TypeRegItem3", nullptr, "", nullptr,
                                                 AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::NetObjectKind);
template <>
ConcreteClassRep<RegNet<3>> RegNet<3>::sClassRep("RegAlpha", "TypeRegAlpha", nullptr, "", nullptr,
                                                 AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::NetObjectKind);
template <>
ConcreteClassRep<RegNet<4>> RegNet<4>::sClassRep("RegData", "TypeRegData", nullptr, "", nullptr,
                                                 AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::DataBlockKind);
// The last argument is the event direction, read back later through getEventDirection. RegEventB
// is also defined ahead of RegEventA, so ids that follow names differ from the order of
// definition.
template <>
ConcreteClassRep<RegNet<5>> RegNet<5>::sClassRep("RegEventB", "TypeRegEventB", nullptr, "", nullptr,
                                                 AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::NetEventKind, 1);
template <>
ConcreteClassRep<RegNet<6>> RegNet<6>::sClassRep("RegEventA", "TypeRegEventA", nullptr, "", nullptr,
                                                 AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::NetEventKind);

// A scene class gets its render and selection switches as globals.
class RegScene : public SceneObject
{
public:
    static ConcreteClassRep<RegScene> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
};
// The parent record is what makes this a scene class for the registry, and the variables
// $RegScene::isRenderable and $RegScene::isSelectable come with it.
ConcreteClassRep<RegScene> RegScene::sClassRep("RegScene", "TypeRegScene", &SceneObject::sClassRep);

// The registry as the console's start-up finishes it; again after any test
// that shut the script engine down.
/// Names in the registry's order: without regard to case, and a run of
/// digits by its value ("Item2" before "item3" before "Item10").
bool naturalLess(const char* a, const char* b)
{
    while (*a && *b)
    {
        // Numbers are compared only when both names have a digit at this point; a digit against a
        // letter falls through to the character comparison.
        if (std::isdigit(static_cast<unsigned char>(*a)) && std::isdigit(static_cast<unsigned char>(*b)))
        {
            // strtoul moves the pointer past the digits it read, so after equal numbers the loop
            // goes on with the text behind them.
            const unsigned long x = std::strtoul(a, const_cast<char**>(&a), 10);
            const unsigned long y = std::strtoul(b, const_cast<char**>(&b), 10);
            if (x != y)
                return x < y;
            continue;
        }
        // The casts matter because isdigit and tolower are undefined for negative character
        // values.
        const int x = std::tolower(static_cast<unsigned char>(*a++));
        const int y = std::tolower(static_cast<unsigned char>(*b++));
        if (x != y)
            return x < y;
    }
    // One name has run out: the shorter sorts first, and equal names give false. A list with a
    // duplicate therefore fails a check that neighbours are in order.
    return *a == 0 && *b != 0;
}

// Returns early when the registry is ready. RegPlain's namespace shows that it was initialised at
// all, and is tested first because RegChild's is null until then. RegChild's parent link shows
// that the namespaces are still joined, which RegPlain could not tell, having no parent even when
// all is well.
void initRegistry()
{
    // A namespace shutdown by another test unlinks the class namespaces
    // while the records still point at them: link them again then.
    if (RegPlain::sClassRep.getNamespace() && RegChild::sClassRep.getNamespace()->getParent())
        return;
    // Types and namespaces come up ahead of the class records, as each record is tied to a type id
    // and a namespace.
    ConsoleBaseType::initialize();
    Namespace::init();
    AbstractClassRep::initializeAll();
}

// ---- Calling the registry's script functions -------------------------------

ConsoleConstructor* findFunction(const char* name)
{
    // Takes global functions only, so a method of the same name is passed over. It relies on
    // records without a class name having a function name, since strcmp is called on it directly.
    for (ConsoleConstructor* walk = ConsoleConstructor::getFirst(); walk; walk = walk->mNext)
        if (!walk->mClassName && std::strcmp(walk->mFuncName, name) == 0)
            return walk;
    return nullptr;
}

// The arguments of one script call, with argv referring to the values in the same object. It has
// to stay in place until the call is over, and it has room for the name and at most three
// arguments.
struct ScriptCallArguments
{
    ScriptValue values[4];
    ScriptValueRef argv[4];
    std::int32_t argc = 0;

    ScriptCallArguments(const char* name, std::initializer_list<const char*> args)
    {
        // All four references are set, including those beyond argc, so none is left without a
        // value behind it.
        for (int i = 0; i < 4; ++i)
            argv[i] = ScriptValueRef(&values[i]);
        // The function name takes slot 0 and is counted: one argument makes argc 2.
        values[argc++].setText(name);
        for (const char* arg : args)
            values[argc++].setText(arg);
    }
};

// The returned text is copied into a std::string before the call's values are destroyed, so it
// stays valid even if it pointed into them. A record fills only the callback of its return type,
// so each helper fits only functions of that type.
std::string callText(const char* name, std::initializer_list<const char*> args)
{
    ConsoleConstructor* record = findFunction(name);
    EXPECT_NE(record, nullptr) << name;
    ScriptCallArguments call(name, args);
    return record->mStringCallback(nullptr, call.argc, call.argv);
}

bool callBool(const char* name, std::initializer_list<const char*> args)
{
    ConsoleConstructor* record = findFunction(name);
    EXPECT_NE(record, nullptr) << name;
    ScriptCallArguments call(name, args);
    return record->mBoolCallback(nullptr, call.argc, call.argv);
}

std::int32_t callInt(const char* name, std::initializer_list<const char*> args)
{
    ConsoleConstructor* record = findFunction(name);
    EXPECT_NE(record, nullptr) << name;
    ScriptCallArguments call(name, args);
    return record->mIntCallback(nullptr, call.argc, call.argv);
}
} // namespace

TEST(AbstractClassRep, FreshRecordDefaults)
{
    // Before the registry is initialised: nothing but the construction.
    Con::shutdownScriptEngine();
    // This class has no parent record and sets only a category, so the values below are mostly the
    // defaults of construction.
    const AbstractClassRep& rep = RegPlain::sClassRep;
    EXPECT_TRUE(rep.isRenderEnabled());
    EXPECT_TRUE(rep.isSelectionEnabled());
    // Ids are handed out when the registry is initialised; until then each group answers -1.
    for (std::uint32_t group = 0; group < AbstractClassRep::GroupCount; ++group)
        EXPECT_EQ(rep.getClassId(group), -1);
    EXPECT_TRUE(rep.getFieldList().empty());
    // This is the size of a value of the class's type, a pointer to an object, and not of the
    // object itself, which getSizeof reports.
    EXPECT_EQ(rep.getTypeSize(), 8);
    EXPECT_EQ(rep.getTypeName(), intern("TypeRegPlain"));
    EXPECT_EQ(rep.getTypeID(), ConcreteClassRep<RegPlain>::getTypeId());
    EXPECT_EQ(rep.getClassKind(), AbstractClassRep::NotNetworked);
    EXPECT_EQ(rep.getClassGroupMask(), 0u);
    EXPECT_EQ(rep.getSizeof(), static_cast<std::int32_t>(sizeof(RegPlain)));
    EXPECT_EQ(rep.getDescription(), nullptr);
    EXPECT_STREQ(rep.getCategory(), "GuiTools");
    // A group number outside the range also gives -1.
    EXPECT_EQ(rep.getClassId(7), -1);
}

TEST(AbstractClassRep, LookupByNameIgnoresCase)
{
    initRegistry();
    EXPECT_EQ(AbstractClassRep::lookupClass("regthing"), &RegThing::sClassRep);
    EXPECT_EQ(AbstractClassRep::lookupClass("REGCHILD"), &RegChild::sClassRep);
    EXPECT_EQ(AbstractClassRep::lookupClass("NoSuchClass"), nullptr);
    EXPECT_EQ(AbstractClassRep::lookupClass(nullptr), nullptr);
    // Asked again and again in turns, as declarations ask, every spelling
    // keeps its answer.
    const struct
    {
        const char* name;
        const AbstractClassRep* rep;
    } asked[] = {{"RegThing", &RegThing::sClassRep}, {"RegThing", &RegThing::sClassRep},
                 {"regthing", &RegThing::sClassRep}, {"REGCHILD", &RegChild::sClassRep},
                 {"NoSuchClass", nullptr},           {"RegThing", &RegThing::sClassRep},
                 {"NoSuchClass", nullptr},           {"RegChild", &RegChild::sClassRep},
                 {"regChild", &RegChild::sClassRep}, {"regthing", &RegThing::sClassRep}};
    // The second round asks after the first has left its traces, so a remembered answer is checked
    // as well as a new one. The list mixes repeats, other spellings and misses between hits for
    // the same reason.
    for (int round = 0; round < 2; ++round)
        for (const auto& ask : asked)
            EXPECT_EQ(AbstractClassRep::lookupClass(ask.name), ask.rep) << ask.name;
    // A name of 200 characters has to be an ordinary miss.
    const std::string longName(200, 'R');
    EXPECT_EQ(AbstractClassRep::lookupClass(longName.c_str()), nullptr);
    EXPECT_EQ(RegChild::sClassRep.getParentClass(), &RegThing::sClassRep);
    // Goes two steps up the chain, from RegChild through RegThing to SimObject. The line below
    // asks in the other direction, which must fail.
    EXPECT_TRUE(RegChild::sClassRep.isDerivedFrom(intern("simobject")));
    EXPECT_FALSE(RegThing::sClassRep.isDerivedFrom(intern("RegChild")));
}

TEST(AbstractClassRep, NamespacesFollowTheClassChain)
{
    initRegistry();
    Namespace* ns = RegChild::sClassRep.getNamespace();
    ASSERT_NE(ns, nullptr);
    EXPECT_EQ(ns->getName(), intern("RegChild"));
    EXPECT_EQ(ns->getClassRep(), &RegChild::sClassRep);
    // The namespace parents repeat the chain of class records, so a script method found on
    // RegThing's namespace is within reach of RegChild.
    EXPECT_EQ(ns->getParent(), RegThing::sClassRep.getNamespace());
    EXPECT_EQ(ns->getParent()->getParent(), SimObject::sClassRep.getNamespace());
    EXPECT_EQ(RegPlain::sClassRep.getNamespace()->getParent(), nullptr);
}

TEST(AbstractClassRep, FieldListsHoldOwnFieldsThenInherited)
{
    initRegistry();
    const AbstractClassRep::FieldList& fields = RegThing::sClassRep.getFieldList();
    // "doomed" is absent because registerFields removed it again. The indices used below refer to
    // this list: 0 and 3 are the group markers, 4 the deprecated one, 5 and 7 the array markers.
    const char* expected[] = {"Main_Group_begingroup",
                              "count",
                              "guarded",
                              "Main_Group_endgroup",
                              "oldField",
                              "slots_beginarray",
                              "slot",
                              "slots_endarray",
                              "partner"};
    // SimObject's own fields follow the class's.
    ASSERT_EQ(fields.size(), std::size(expected) + SimObject::sClassRep.getFieldList().size());
    for (std::uint32_t i = 0; i < std::size(expected); ++i)
        EXPECT_STREQ(fields[i].name.c_str(), expected[i]) << i;

    EXPECT_EQ(fields[0].type, AbstractClassRep::GroupBeginMarker);
    EXPECT_STREQ(fields[0].groupName, "Main Group");
    EXPECT_STREQ(fields[0].docs, "The main fields.");
    EXPECT_EQ(fields[3].type, AbstractClassRep::GroupEndMarker);
    EXPECT_EQ(fields[4].type, AbstractClassRep::DeprecatedMarker);
    EXPECT_EQ(fields[4].elementCount, 0);
    EXPECT_EQ(fields[5].type, AbstractClassRep::ArrayBeginMarker);
    // The opening marker carries the array's length as well as the field inside it, at index 6.
    EXPECT_EQ(fields[5].elementCount, 4);
    EXPECT_EQ(fields[7].type, AbstractClassRep::ArrayEndMarker);
    for (std::uint32_t i : {0u, 3u, 4u, 5u, 7u})
        EXPECT_TRUE(fields[i].isMarker()) << i;
    EXPECT_FALSE(fields[1].isMarker());
    // A field added without a count is a single value, stored as 1.
    EXPECT_EQ(fields[1].elementCount, 1);
    EXPECT_EQ(fields[6].elementCount, 4);

    const AbstractClassRep::FieldList& child = RegChild::sClassRep.getFieldList();
    ASSERT_FALSE(child.empty());
    EXPECT_STREQ(child[0].name.c_str(), "childOnly");
    // The removal in RegChild's registerFields took effect here, while the list of RegThing above
    // still has its slot.
    EXPECT_EQ(RegChild::sClassRep.lookupField(intern("slot")), nullptr);
    EXPECT_NE(RegChild::sClassRep.lookupField(intern("COUNT")), nullptr);
}

TEST(AbstractClassRep, FieldsAreFoundByInternedName)
{
    initRegistry();
    const AbstractClassRep::Field* field = RegThing::sClassRep.lookupField(intern("Count"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->type, TypeS32);
    EXPECT_STREQ(field->docs, "How many.");
    EXPECT_EQ(RegThing::sClassRep.lookupField(intern("missing")), nullptr);
    // A null name is a miss, even though a field list may contain entries without a name.
    EXPECT_EQ(RegThing::sClassRep.lookupField(InternedString()), nullptr);
    // RegChild's list holds count too, through its parent's registration, yet the owner is the
    // class that declared it.
    EXPECT_EQ(RegChild::sClassRep.findFieldOwner(intern("count")), &RegThing::sClassRep);
    EXPECT_EQ(RegChild::sClassRep.findFieldOwner(intern("childOnly")), &RegChild::sClassRep);
    EXPECT_EQ(RegChild::sClassRep.findFieldOwner(intern("missing")), nullptr);
}

// Fields are found through a hash index; every class's answer must be the
// first field of that name in its list, as a walk of the list gives.
TEST(AbstractClassRep, EveryFieldIsFoundAsAWalkOfTheListFindsIt)
{
    initRegistry();
    // Counts the comparisons, so that an empty class list or empty field lists cannot let the test
    // pass unnoticed.
    std::uint32_t checked = 0;
    for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass())
    {
        const AbstractClassRep::FieldList& fields = rep->getFieldList();
        for (const AbstractClassRep::Field& field : fields)
        {
            if (field.name.isNull())
                continue;
            const AbstractClassRep::Field* first = nullptr;
            // A name may occur more than once in a list. A class's own fields come before the
            // inherited ones, so taking the first match lets the class's own field win.
            for (const AbstractClassRep::Field& walk : fields)
                if (walk.name == field.name)
                {
                    first = &walk;
                    break;
                }
            // Compares addresses: an entry with the same name further down the list would be a
            // wrong answer.
            ASSERT_EQ(rep->lookupField(field.name), first)
                << rep->getClassName().c_str() << "." << field.name.c_str();
            ++checked;
        }
        // A miss is checked for each class too, since a search of an index has to end for names
        // that were never entered.
        EXPECT_EQ(rep->lookupField(intern("aFieldNoClassHasEver")), nullptr) << rep->getClassName().c_str();
    }
    EXPECT_GT(checked, 100u);
}

// Registration takes a name's interned entry from the last time the same
// texts named one: every field of every class must hold the entry the string
// table gives its spelling (a marker, its decorated group or array name).
TEST(AbstractClassRep, EveryFieldNameIsTheEntryItsTextInterns)
{
    initRegistry();
    std::uint32_t checked = 0;
    for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass())
    {
        const AbstractClassRep::FieldList& fields = rep->getFieldList();
        for (const AbstractClassRep::Field& field : fields)
        {
            std::string text;
            switch (field.type)
            {
            case AbstractClassRep::GroupBeginMarker:
            case AbstractClassRep::GroupEndMarker:
            case AbstractClassRep::ArrayBeginMarker:
            case AbstractClassRep::ArrayEndMarker:
                // Array markers keep the array's name in the same member as group markers, so
                // "slots" becomes "slots_beginarray" by the same steps.
                text = field.groupName ? field.groupName : "";
                std::replace(text.begin(), text.end(), ' ', '_');
                text += field.type == AbstractClassRep::GroupBeginMarker   ? "_begingroup"
                        : field.type == AbstractClassRep::GroupEndMarker   ? "_endgroup"
                        : field.type == AbstractClassRep::ArrayBeginMarker ? "_beginarray"
                                                                           : "_endarray";
                break;
            default:
                // Ordinary fields and deprecated markers end up here, as their names carry no
                // decoration.
                ASSERT_NE(field.spelling, nullptr) << rep->getClassName().c_str();
                text = field.spelling;
                // The table may have met the name first in another case and then keeps that text,
                // so only a comparison without case holds.
                EXPECT_EQ(strcasecmp(field.spelling, field.name.c_str()), 0);
                break;
            }
            ASSERT_EQ(field.name, intern(text.c_str())) << rep->getClassName().c_str() << "." << text;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000u);
}

TEST(AbstractClassRep, ClassIdsFollowNaturalOrderAndBitSizes)
{
    initRegistry();
    using Rep = AbstractClassRep;
    // The engine's own networked classes sort among the four test classes
    // by name; the test classes keep their natural order next to each other.
    const std::uint32_t objectCount = Rep::getClassCount(0, Rep::NetObjectKind);
    // Four of these are the test classes; the fifth stands for at least one class of the engine.
    EXPECT_GE(objectCount, 5u);
    // The size fits the count itself and not just the highest id: 4 classes with ids 0 to 3
    // already give 3 bits.
    EXPECT_EQ(Rep::getClassBitSize(0, Rep::NetObjectKind),
              static_cast<std::uint32_t>(std::bit_width(objectCount)));
    const std::int32_t first = RegNet<3>::sClassRep.getClassId(0);
    // Stops here if there is no id, because -1 cast to unsigned below would become a huge one.
    ASSERT_GE(first, 0);
    const char* order[] = {"RegAlpha", "RegItem2", "regitem3", "RegItem10"};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        // Counts up from RegAlpha's id, so a networked object class whose name sorts between
        // RegAlpha and RegItem10 would break this check.
        AbstractClassRep* rep = Rep::classAtId(0, Rep::NetObjectKind, static_cast<std::uint32_t>(first) + i);
        ASSERT_NE(rep, nullptr);
        EXPECT_STREQ(rep->getClassName().c_str(), order[i]);
        EXPECT_EQ(rep->getClassId(0), first + static_cast<std::int32_t>(i));
        // The mask of these classes names one group only, so they have no id in group 1.
        EXPECT_EQ(rep->getClassId(1), -1);
    }
    // Every networked kind numbers its classes in natural name order, the
    // engine's own classes among the test ones: each id's class sorts
    // before the next id's, and the bit size fits the count.
    for (std::uint32_t kind : {std::uint32_t(Rep::NetObjectKind), std::uint32_t(Rep::DataBlockKind),
                               std::uint32_t(Rep::NetEventKind)})
    {
        const std::uint32_t count = Rep::getClassCount(0, kind);
        EXPECT_EQ(Rep::getClassBitSize(0, kind), static_cast<std::uint32_t>(std::bit_width(count)));
        for (std::uint32_t id = 0; id < count; ++id)
        {
            AbstractClassRep* rep = Rep::classAtId(0, kind, id);
            ASSERT_NE(rep, nullptr);
            EXPECT_EQ(rep->getClassId(0), static_cast<std::int32_t>(id));
            // The last id has no successor to compare with.
            if (id + 1 < count)
            {
                EXPECT_TRUE(naturalLess(rep->getClassName().c_str(),
                                        Rep::classAtId(0, kind, id + 1)->getClassName().c_str()))
                    << rep->getClassName().c_str();
            }
        }
    }
    // Goes from record to id and back, which must end at the same record.
    EXPECT_EQ(
        Rep::classAtId(0, Rep::DataBlockKind, static_cast<std::uint32_t>(RegNet<4>::sClassRep.getClassId(0))),
        &RegNet<4>::sClassRep);
    EXPECT_EQ(
        Rep::classAtId(0, Rep::NetEventKind, static_cast<std::uint32_t>(RegNet<6>::sClassRep.getClassId(0))),
        &RegNet<6>::sClassRep);
    EXPECT_EQ(RegNet<5>::sClassRep.getEventDirection(), 1);
    EXPECT_EQ(Rep::getClassCount(1, Rep::NetObjectKind), 0u);
    // A width of 0 follows from the count of 0, as bit_width(0) is 0.
    EXPECT_EQ(Rep::getClassBitSize(1, Rep::NetObjectKind), 0u);
    EXPECT_EQ(RegThing::sClassRep.getClassId(0), -1);

    // Out of range: no record, no count, never a crash.
    EXPECT_EQ(Rep::classAtId(0, Rep::NetObjectKind, objectCount), nullptr);
    // Here the group is out of range, and on the next line the kind.
    EXPECT_EQ(Rep::classAtId(4, 0, 0), nullptr);
    EXPECT_EQ(Rep::classAtId(0, 3, 0), nullptr);
    EXPECT_EQ(Rep::getClassCount(9, 9), 0u);
    // Ids end at the count less one, so 99 stays unknown only while there are fewer than 100
    // networked object classes.
    EXPECT_EQ(ConsoleObject::createById(0, Rep::NetObjectKind, 99), nullptr);
}

TEST(ConsoleObject, CreateByNameAndId)
{
    initRegistry();
    // The caller owns the new object and deletes it. The name is matched without case, but the
    // object reports the spelling of its record.
    ConsoleObject* object = ConsoleObject::createByName("regchild");
    ASSERT_NE(object, nullptr);
    EXPECT_NE(dynamic_cast<RegChild*>(object), nullptr);
    EXPECT_STREQ(object->getClassName(), "RegChild");
    EXPECT_NE(object->getEngineObjectPool(), nullptr);
    delete object;

    EXPECT_EQ(ConsoleObject::createByName("NoSuchClass"), nullptr);
    // The same creation by network id, taken from the record because the number depends on which
    // other classes are registered.
    ConsoleObject* ghost = ConsoleObject::createById(
        0, AbstractClassRep::NetObjectKind, static_cast<std::uint32_t>(RegNet<3>::sClassRep.getClassId(0)));
    ASSERT_NE(ghost, nullptr);
    EXPECT_STREQ(ghost->getClassName(), "RegAlpha");
    delete ghost;
}

TEST(ConsoleObject, DescriptionsAndLogLines)
{
    initRegistry();
    test::LogCapture log;
    // A bare ConsoleObject has no class record of its own, hence the "UnknownClass" it reports.
    ConsoleObject root;
    RegThing thing;
    EXPECT_STREQ(root.getClassName(), "UnknownClass");
    EXPECT_STREQ(ConsoleObject::staticGetType()->getExportName(), "ConsoleObject");
    EXPECT_STREQ(ConsoleObject::staticGetType()->getDocString(),
                 "Legacy console system root class.  Will disappear.");
    thing.logWarning("bad %d", 5);
    ASSERT_FALSE(log.lines().empty());
    // Copied, since the last line of the log will be a different one after the next message.
    const std::string line = log.lines().back().text;
    EXPECT_EQ(log.lines().back().level, ConsoleLogEntry::Warning);
    // Simulation objects describe themselves by name and id.
    EXPECT_EQ(line, "RegThing - Unnamed(0) - bad 5");
    root.logError("oops");
    // The text goes on with an address that changes from run to run, so only its beginning is
    // compared.
    EXPECT_TRUE(log.lines().back().text.starts_with("UnknownClass - Object at "));
    EXPECT_EQ(log.lines().back().level, ConsoleLogEntry::Error);
}

TEST(ConsoleObject, ObjectReferenceFieldsUseTheClassType)
{
    initRegistry();
    test::LogCapture log;
    RegThing a;
    RegThing b;
    RegPlain plain;
    // Objects can be found by name or id only once they are in the simulation, and the field
    // setter relies on that.
    ASSERT_TRUE(a.addToSim());
    ASSERT_TRUE(b.addToSim());
    ASSERT_TRUE(plain.addToSim());
    ASSERT_TRUE(b.assignName("RefTarget"));

    a.setDataField(intern("partner"), nullptr, "reftarget");
    EXPECT_EQ(a.mPartner, &b);
    EXPECT_STREQ(a.getDataField(intern("partner"), nullptr), "RefTarget");
    // Without a name, reading the reference falls back to the id.
    EXPECT_TRUE(b.assignName(nullptr));
    EXPECT_STREQ(a.getDataField(intern("partner"), nullptr), b.getIdString());

    // An object of another class answers null.
    a.setDataField(intern("partner"), nullptr, plain.getIdString());
    EXPECT_EQ(a.mPartner, nullptr);
    EXPECT_STREQ(a.getDataField(intern("partner"), nullptr), "");

    // Puts a known pointer back, so that the refused call below can be seen to leave it alone.
    a.mPartner = &b;
    ConsoleBaseType* type = ConsoleBaseType::getType(ConcreteClassRep<RegThing>::getTypeId());
    ASSERT_NE(type, nullptr);
    const char* two[] = {"x", "y"};
    // One pointer takes exactly one text; two are refused with an error and nothing is stored.
    type->setData(&a.mPartner, 2, two, nullptr, 0);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Cannot set multiple args to a single ConsoleObject*."));
    EXPECT_EQ(a.mPartner, &b);
    EXPECT_FALSE(type->isDatablockType());
    EXPECT_STREQ(type->typeClassName(), "RegThing");
    // A new cell starts as a null pointer. It is released through the same type that made it,
    // which knows how it was allocated.
    void* cell = type->newNativeValue();
    EXPECT_EQ(*static_cast<RegThing**>(cell), nullptr);
    type->deleteNativeValue(cell);
}

TEST(ConsoleObject, StaticFieldsByNameAndIndex)
{
    initRegistry();
    RegThing thing;
    thing.setDataField(intern("count"), nullptr, "42");
    EXPECT_EQ(thing.mCount, 42);
    EXPECT_STREQ(thing.getDataField(intern("COUNT"), nullptr), "42");
    // The array index is passed as text, apart from the field name.
    thing.setDataField(intern("slot"), "2", "7");
    EXPECT_EQ(thing.mSlots[2], 7);
    EXPECT_STREQ(thing.getDataField(intern("slot"), "2"), "7");
    // Indices outside the array and marker fields change nothing; an
    // unknown name becomes a dynamic field.
    thing.setDataField(intern("slot"), "4", "9");
    thing.setDataField(intern("slot"), "-1", "9");
    // Index 4 is one past the last of the four slots, and reading there gives empty text.
    EXPECT_STREQ(thing.getDataField(intern("slot"), "4"), "");
    thing.setDataField(intern("oldField"), nullptr, "1");
    EXPECT_STREQ(thing.getDataField(intern("oldField"), nullptr), "");
    EXPECT_STREQ(thing.getDataField(intern("Main_Group_begingroup"), nullptr), "");
    // The setter decides whether the value is stored.
    thing.setDataField(intern("guarded"), nullptr, "-5");
    // Still the initial 0, because refuseNegative returned false for "-5".
    EXPECT_EQ(thing.mGuarded, 0);
    thing.setDataField(intern("guarded"), nullptr, "5");
    EXPECT_EQ(thing.mGuarded, 5);
}

TEST(ConsoleObject, SceneClassesBindTheirSwitches)
{
    initRegistry();
    EXPECT_STREQ(Con::getVariableText("$SceneObject::isRenderable"), "1");
    EXPECT_STREQ(Con::getVariableText("$RegScene::isRenderable"), "1");
    // The variable is bound to the flag in the class record, so writing the text changes what
    // isSelectionEnabled reports.
    Con::setVariableText("$RegScene::isSelectable", "0");
    EXPECT_FALSE(RegScene::sClassRep.isSelectionEnabled());
    // Put back because the record lives as long as the process and other tests would see the
    // change.
    Con::setVariableText("$RegScene::isSelectable", "1");
    // RegThing does not descend from SceneObject, so no such variable is made for it.
    EXPECT_EQ(Con::findGlobalVariable("$RegThing::isRenderable"), nullptr);
}

TEST(ClassRegistryFunctions, ClassQueries)
{
    initRegistry();
    test::LogCapture log;
    EXPECT_TRUE(callBool("isClass", {"regthing"}));
    EXPECT_FALSE(callBool("isClass", {"Nope"}));
    EXPECT_TRUE(callBool("isMemberOfClass", {"RegChild", "simobject"}));
    EXPECT_FALSE(callBool("isMemberOfClass", {"RegThing", "RegChild"}));
    EXPECT_FALSE(callBool("isMemberOfClass", {"Nope", "SimObject"}));

    EXPECT_EQ(callText("getDescriptionOfClass", {"RegThing"}), "A thing for tests.");
    // A class without a description and an unknown class both give empty text; the logged error is
    // what marks the unknown one.
    EXPECT_EQ(callText("getDescriptionOfClass", {"RegChild"}), "");
    EXPECT_EQ(callText("getDescriptionOfClass", {"Nope"}), "");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "getDescriptionOfClass - no class called 'Nope'"));
    EXPECT_EQ(callText("getCategoryOfClass", {"RegThing"}), "Gui Editor");
    EXPECT_EQ(callText("getCategoryOfClass", {"Nope"}), "");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "getCategoryOfClass - no class called 'Nope'"));
}

TEST(ClassRegistryFunctions, Enumerations)
{
    initRegistry();
    // Naming a class lists it together with the classes derived from it, separated by tabs and in
    // natural order.
    EXPECT_EQ(callText("enumerateConsoleClasses", {"RegThing"}), "RegChild\tRegThing");
    EXPECT_EQ(callText("enumerateConsoleClasses", {"NotAClass"}), "");
    const std::string all = callText("enumerateConsoleClasses", {});
    EXPECT_EQ(all, callText("enumerateConsoleClasses", {""}));
    // Not networked first, in natural order; then objects, datablocks and
    // events, each in id order.
    std::string networked;
    for (std::uint32_t kind :
         {std::uint32_t(AbstractClassRep::NetObjectKind), std::uint32_t(AbstractClassRep::DataBlockKind),
          std::uint32_t(AbstractClassRep::NetEventKind)})
        for (std::uint32_t id = 0; id < AbstractClassRep::getClassCount(0, kind); ++id)
            networked += std::string(networked.empty() ? "" : "\t") +
                         AbstractClassRep::classAtId(0, kind, id)->getClassName().c_str();
    // Must hold before the subtraction below, which would wrap around on unsigned sizes.
    ASSERT_GT(all.size(), networked.size());
    EXPECT_EQ(all.substr(all.size() - networked.size()), networked);
    EXPECT_NE(networked.find("RegAlpha\tRegItem2\tregitem3\tRegItem10"), std::string::npos) << networked;
    EXPECT_NE(networked.find("RegEventA\tRegEventB"), std::string::npos) << networked;
    std::vector<std::string> plain;
    std::size_t from = 0;
    // The extra 1 drops the tab that joins the two parts.
    const std::string head = all.substr(0, all.size() - networked.size() - 1);
    // Splits at tabs. A missing tab is clamped to the end, so the last name is still taken, and
    // from then moves past the size and ends the loop. For "A", tab, "B" the pieces start at 0 and
    // 2, and the loop stops at 4.
    while (from <= head.size())
    {
        const std::size_t tab = std::min(head.find('\t', from), head.size());
        plain.push_back(head.substr(from, tab - from));
        from = tab + 1;
    }
    for (std::size_t i = 0; i + 1 < plain.size(); ++i)
        EXPECT_TRUE(naturalLess(plain[i].c_str(), plain[i + 1].c_str())) << plain[i];
    EXPECT_NE(std::find(plain.begin(), plain.end(), "RegThing"), plain.end());
    EXPECT_NE(all.find("SimObject"), std::string::npos);
    // By category: every class whose category starts with the text (the
    // test classes are in "Gui Editor"), in natural order.
    const std::string gui = callText("enumerateConsoleClassesByCategory", {"gui"});
    EXPECT_NE(gui.find("RegChild\tRegThing"), std::string::npos) << gui;
    EXPECT_NE(gui.find("GuiControl"), std::string::npos) << gui;
    EXPECT_EQ(gui.find("SimObject"), std::string::npos) << gui;
    // Compares neighbours without splitting the list first: at is the start of the left name and
    // tab its end, and the right name runs to the next tab or to the end of the text. A list of
    // one name has no tab and is not entered.
    for (std::size_t at = 0, tab = gui.find('\t'); tab != std::string::npos;)
    {
        const std::size_t next = gui.find('\t', tab + 1);
        const std::string left = gui.substr(at, tab - at);
        const std::string right =
            gui.substr(tab + 1, (next == std::string::npos ? gui.size() : next) - tab - 1);
        EXPECT_TRUE(naturalLess(left.c_str(), right.c_str())) << left << " " << right;
        at = tab + 1;
        tab = next;
    }
}

TEST(ClassRegistryFunctions, SizeofObjectsAndClasses)
{
    initRegistry();
    test::LogCapture log;
    RegChild child;
    ASSERT_TRUE(child.addToSim());
    ASSERT_TRUE(child.assignName("SizedChild"));
    // An object may be given by name or by id, and the answer is the size of its actual class.
    EXPECT_EQ(callInt("sizeof", {"SizedChild"}), static_cast<std::int32_t>(sizeof(RegChild)));
    EXPECT_EQ(callInt("sizeof", {child.getIdString()}), static_cast<std::int32_t>(sizeof(RegChild)));
    // No object has this name, so it is taken as a class name, again without regard to case.
    EXPECT_EQ(callInt("sizeof", {"regplain"}), static_cast<std::int32_t>(sizeof(RegPlain)));
    EXPECT_EQ(callInt("sizeof", {"consoleobject"}), static_cast<std::int32_t>(sizeof(ConsoleObject)));
    EXPECT_EQ(callInt("sizeof", {"Nope"}), 0);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "could not find a class rep for that object or class name."));
}

TEST(ClassRegistryFunctions, LinkNamespaces)
{
    initRegistry();
    EXPECT_TRUE(callBool("linkNamespaces", {"RegLinkChild", "RegLinkParent"}));
    Namespace* child = Namespace::find(intern("RegLinkChild"));
    Namespace* parent = Namespace::find(intern("RegLinkParent"));
    EXPECT_EQ(child->getParent(), parent);
    // Linking the same pair again succeeds but changes nothing, so the count of links to the
    // parent stays at 1.
    EXPECT_TRUE(callBool("linkNamespaces", {"RegLinkChild", "RegLinkParent"}));
    EXPECT_EQ(child->mRefCountToParent, 1);
    // A different parent replaces the old one instead of being refused.
    EXPECT_TRUE(callBool("linkNamespaces", {"RegLinkChild", "RegLinkOther"}));
    EXPECT_EQ(child->getParent(), Namespace::find(intern("RegLinkOther")));
}

TEST(AbstractClassRep, ChildRestrictionAndSchemaWriterAnswerNull)
{
    initRegistry();
    EXPECT_EQ(RegChild::sClassRep.childClassRestriction(true), nullptr);
    EXPECT_EQ(RegChild::sClassRep.childClassRestriction(false), nullptr);
    EXPECT_EQ(RegChild::sClassRep.customSchemaWriter(), nullptr);
    EXPECT_EQ(RegChild::sClassRep.typePrefix(), StringTable::get().getEmptyName());
    char buffer[8];
    const char* text = "abc";
    // Compares addresses, not characters: the text comes back as the same pointer, without a copy
    // in the buffer.
    EXPECT_EQ(RegChild::sClassRep.prepData(text, buffer, sizeof(buffer)), text);
}
