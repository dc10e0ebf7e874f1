// Saving an object's text form and evaluating it again.
#include "console/sim/simObjectMemento.h"

#include <cstdlib>
#include <cstring>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/dataBlock.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "console/sim/simObjectTextForm.h"
#include "core/stream/memStream.h"

namespace
{
// Turns one object into script text and later builds a new object by running that text. save fills
// mState, mObjectName and mIsDatablock together, and restore only reads them, so one saved state
// can be evaluated repeatedly. Ordinary objects are written behind a "return", which lets restore
// parse the new id from the result; datablocks take the path through restoreDataBlock and are
// found again by name.
constexpr const char* kRedefineBehavior = "$Con::redefineBehavior";

SimObject* findByName(const char* name)
{
    return name && *name ? Sim::lookupObject(name) : nullptr;
}

/// Puts the redefinition behaviour back whatever the evaluation did.
class RedefineBehaviorScope
{
public:
    // The old value is copied into mPrevious before the constructor body overwrites the variable.
    explicit RedefineBehaviorScope(const char* behavior) : mPrevious(Con::getVariableText(kRedefineBehavior))
    {
        Con::setVariable(kRedefineBehavior, behavior);
    }
    ~RedefineBehaviorScope() { Con::setVariable(kRedefineBehavior, mPrevious.c_str()); }
    RedefineBehaviorScope(const RedefineBehaviorScope&) = delete;
    RedefineBehaviorScope& operator=(const RedefineBehaviorScope&) = delete;

private:
    String mPrevious;
};
} // namespace

SimObjectMemento::~SimObjectMemento()
{
    delete[] mState;
}

void SimObjectMemento::save(SimObject* object)
{
    delete[] mState;
    mState = nullptr;
    mObjectName = String();
    if (!object)
        return;

    MemStream stream(256);
    if (dynamic_cast<SimDataBlock*>(object))
    {
        mIsDatablock = true;
        object->write(stream, 0, SimObjectText::WriteWithoutNames);
    }
    else
    {
        mIsDatablock = false;
        // Without this word the evaluation would yield no id for restore to look up.
        stream.writeText("return ");
        object->write(stream, 0, 0);
    }
    // The zero bytes end the buffer as a C string, which evaluateText and strchr rely on.
    stream.write(std::uint32_t(0));

    // The stream owned its growable buffer, so it is freed with delete[].
    mState = static_cast<char*>(stream.detachBuffer());
    const InternedString name = object->getName();
    mObjectName = name.isNull() ? String() : String(name.c_str());
}

SimObject* SimObjectMemento::restore() const
{
    if (!mState)
        return nullptr;
    if (mIsDatablock)
        return restoreDataBlock();

    String result;
    {
        // The inner block ends the scope as soon as the result text is copied, so the lookup below
        // already runs with the previous behaviour.
        RedefineBehaviorScope scope("renameNew");
        result = String(Con::evaluateText(mState).getText());
    }
    if (result.isEmpty())
        return nullptr;
    return Sim::lookupObjectById(static_cast<SimObjectId>(std::strtoul(result.c_str(), nullptr, 10)));
}

SimObject* SimObjectMemento::restoreDataBlock() const
{
    // A datablock of the saved name would be redefined in place: the copy
    // gets a name of its own first.
    String uniqueName;
    String text(mState);
    if (findByName(mObjectName.c_str()))
    {
        uniqueName = Sim::getUniqueName(mObjectName.c_str());
        const char* open = std::strchr(mState, '(');
        if (!open)
            return nullptr;
        const char* close = std::strchr(open + 1, ')');
        const std::uint32_t start = static_cast<std::uint32_t>(open - mState + 1);
        const std::uint32_t end = close ? static_cast<std::uint32_t>(close - mState) : start;
        // Text such as "datablock T(Foo) {" has start 12 and end 15: "datablock T(" is kept, the
        // unique name replaces Foo, and the rest continues from ")".
        text = String(mState, start) + uniqueName + String(mState + end);
    }
    (void)Con::evaluateText(text.c_str());
    if (mObjectName.isEmpty())
        return nullptr;
    return findByName(uniqueName.isEmpty() ? mObjectName.c_str() : uniqueName.c_str());
}
