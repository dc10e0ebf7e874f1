// Object declarations at run time: what the interpreter does for a script
// "new" (creating or reusing the object, redefinition policies, copy
// sources) and for registering the declared object into its group.
#include <algorithm>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleObject.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/compiledEvalInternal.h"
#include "console/runtime/compiledEvalObjects.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptValueStack.h"
#include "console/runtime/stringStack.h"
#include "console/sim/dataBlock.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"
#include "console/sim/simSet.h"
#include "core/util/lastTypeCast.h"

namespace
{
/// Both frames a declaration opened.
inline void popObjectFrames()
{
    gScriptStringStack.popFrame();
    gScriptValueStack.popFrame();
}

void deleteInstance(ConsoleObject* object)
{
    if (auto* simObject = lastTypeCast<SimObject>(object))
        simObject->deleteObject();
    else if (object)
        object->destroySelf();
}

/// The block's name as an object's file name: interned without regard to
/// case, which may give an older spelling than the block's own. A text
/// once interned gives the same answer for good, and a file's declarations
/// ask it for each object.
InternedString fileNameOf(const CodeBlock& block)
{
    static InternedString lastBlockName;
    static InternedString lastFileName;
    if (block.name.isNull())
        return StringTable::get().insert("");
    if (block.name != lastBlockName)
    {
        lastFileName = StringTable::get().insert(block.name.c_str());
        lastBlockName = block.name;
    }
    return lastFileName;
}

/// A declaration's class and object names, which its words leave as texts
/// of the string stack: read there without the general conversion.
const char* nameArgumentText(const ScriptValueRef& argument)
{
    const std::int32_t offset = argument.isNull() ? -1 : argument->getStackStringOffset();
    return offset >= 0 ? gScriptStringStack.textAt(static_cast<std::uint32_t>(offset)) : argument.getText();
}
} // namespace

namespace ScriptObjects
{
const char* classNameOf(SimObject* object)
{
    AbstractClassRep* rep = object->getClassRep();
    return rep && !rep->getClassName().isNull() ? rep->getClassName().c_str() : "";
}

/// Creates or reuses the object of a declaration; false to take the fail
/// path. Pops the declaration's string-stack and argument frames.
bool declareObject(CodeBlock& block, std::uint32_t ip, InternedString copySource, bool isDatablock,
                   bool isInternal, bool isSingleton, std::uint32_t line, std::uint32_t count,
                   ScriptValueRef* args, SimObject*& newObject)
{
    // The position is written only for a message: most declarations print none.
    const auto position = [&block, ip] { return block.describePosition(ip); };
    const char* className = count > 1 ? nameArgumentText(args[1]) : "";
    // Most objects are made without a name: none is copied.
    String objectName;
    if (const char* const text = count > 2 ? nameArgumentText(args[2]) : ""; text[0])
        objectName = text;
    newObject = nullptr;

    if (isDatablock)
    {
        SimObject* existing = Sim::lookupObject(objectName.c_str());
        if (existing && existing->getGroup() == Sim::getDataBlockGroup() && objectName.length())
        {
            if (strcasecmp(classNameOf(existing), className) != 0)
            {
                Con::errorLine("%s: Cannot re-declare data block %s with a different class.", position(),
                               objectName.c_str());
                popObjectFrames();
                return false;
            }
            newObject = existing;
        }
    }
    else if (!isInternal && objectName.length())
    {
        if (AbstractClassRep::lookupClass(objectName.c_str()))
        {
            Con::errorLine("%s: Cannot name object [%s] the same name as a script class.", position(),
                           objectName.c_str());
            popObjectFrames();
            return false;
        }
        if (SimObject* existing = Sim::lookupObject(objectName.c_str()))
        {
            if (isSingleton)
            {
                if (strcasecmp(classNameOf(existing), className) != 0)
                {
                    Con::errorLine(
                        "%s: Cannot re-declare object [%s] with a different class [%s] - was [%s].", position(),
                        objectName.c_str(), className, classNameOf(existing));
                    popObjectFrames();
                    return false;
                }
                newObject = existing;
                if (!copySource.isNull() && copySource.c_str()[0])
                    if (SimObject* source = Sim::lookupObject(copySource.c_str()))
                    {
                        existing->setCopySource(source);
                        existing->assignFieldsFrom(source);
                    }
            }
            else
            {
                const char* behavior = Con::getVariableText("$Con::redefineBehavior");
                if (strcasecmp(behavior, "replaceExisting") == 0)
                {
                    // The class name and constructor arguments stay readable:
                    // deleting may run script on top of them.
                    ScriptValueRef saved[ScriptValueStack::MaxArgs];
                    const std::uint32_t kept = std::min<std::uint32_t>(count, ScriptValueStack::MaxArgs);
                    std::copy_n(args, kept, saved);
                    gScriptStringStack.pushFrame();
                    gScriptValueStack.pushFrame();
                    existing->deleteObject();
                    popObjectFrames();
                    std::copy_n(saved, kept, args);
                }
                else if (strcasecmp(behavior, "renameNew") == 0)
                {
                    const String candidate = Sim::getUniqueName(objectName.c_str());
                    if (!Sim::lookupObject(candidate.c_str()))
                        objectName = candidate;
                }
                else if (strcasecmp(behavior, "unnameNew") == 0)
                    objectName = String();
                else if (strcasecmp(behavior, "postfixNew") == 0)
                {
                    String candidate = objectName;
                    candidate += Con::getVariableText("$Con::redefineBehaviorPostfix");
                    if (Sim::lookupObject(candidate.c_str()))
                    {
                        Con::errorLine("%s: Cannot re-declare object with postfix [%s].", position(),
                                       candidate.c_str());
                        popObjectFrames();
                        return false;
                    }
                    objectName = candidate;
                }
                else
                {
                    Con::errorLine("%s: Cannot re-declare object [%s].", position(), objectName.c_str());
                    popObjectFrames();
                    return false;
                }
            }
        }
    }

    if (newObject)
    {
        popObjectFrames();
        return true;
    }
    // The class name may live in the frame's texts: the object is made
    // before they go, and a declaration that fails below prints a copy.
    AbstractClassRep* const rep = AbstractClassRep::lookupClass(className);
    ConsoleObject* instance = rep ? rep->create() : nullptr;
    auto* object = lastTypeCast<SimObject>(instance);
    // A copy of the class name as the script spelled it, for the messages.
    String classText;
    if (!object || (isDatablock && !lastTypeCast<SimDataBlock>(instance)))
        classText = className;
    popObjectFrames();
    if (!instance)
    {
        // A declaration nested in another's block reports its own line, not
        // the line of the statement that holds it.
        Con::errorLine("%s (%d): Unable to instantiate non-conobject class %s.",
                       block.name.isNull() ? "<input>" : block.name.c_str(), static_cast<std::int32_t>(line),
                       classText.c_str());
        return false;
    }
    if (isDatablock)
    {
        auto* dataBlock = lastTypeCast<SimDataBlock>(instance);
        if (!dataBlock)
        {
            Con::errorLine("%s: Unable to instantiate non-datablock class %s.", position(), classText.c_str());
            deleteInstance(instance);
            return false;
        }
        // With the datablock range used up the declaration fails: an
        // ordinary id would put the block outside the datablock group.
        if (!dataBlock->assignId())
        {
            deleteInstance(instance);
            return false;
        }
    }
    if (!object)
    {
        Con::errorLine("%s: Unable to instantiate non-SimObject class %s.", position(), classText.c_str());
        deleteInstance(instance);
        return false;
    }
    object->learnClass();
    object->setDeclarationLine(static_cast<std::int32_t>(line));
    object->setFilename(fileNameOf(block));

    if (!copySource.isNull() && copySource.c_str()[0])
    {
        SimObject* source = Sim::lookupObject(copySource.c_str());
        if (!source)
        {
            if (Con::gObjectCopyFailures == -1)
                Con::errorLine("%s: Unable to find parent object %s for %s.", position(), copySource.c_str(),
                               objectName.c_str());
            else
                ++Con::gObjectCopyFailures;
            object->deleteObject();
            return false;
        }
        object->setCopySource(source);
        object->assignFieldsFrom(source);
    }
    if (objectName.length())
    {
        if (isInternal)
            object->setInternalName(objectName.c_str());
        else
            object->assignName(objectName.c_str());
        object->setDeclaredName(objectName.c_str());
    }

    // Constructor arguments follow the class and object names.
    const std::uint32_t extra = count > 3 ? count - 3 : 0;
    // Only the texts passed are written (most declarations pass none), and
    // a null after them: clearing the whole array costs more than the rest
    // of a plain declaration's setup.
    const char* texts[ScriptValueStack::MaxArgs + 1];
    for (std::uint32_t i = 0; i < extra; ++i)
        texts[i] = args[3 + i].getText();
    texts[extra] = nullptr;
    // The texts passed lie in the frames popped above: frames of their own
    // keep them while the class reads them. Without texts none are opened,
    // and the current text is emptied as closing them would.
    if (extra)
    {
        gScriptStringStack.pushFrame();
        gScriptValueStack.pushFrame();
    }
    const bool accepted = object->processArguments(static_cast<std::int32_t>(extra), texts);
    if (extra)
        popObjectFrames();
    gScriptStringStack.emptyCurrentText();
    if (!accepted)
    {
        object->deleteObject();
        return false;
    }
    if (!isDatablock)
    {
        object->setModStaticFields(true);
        object->setModDynamicFields(true);
    }
    newObject = object;
    return true;
}

/// Messages take ids of a range of their own, the range the message
/// dispatcher gives the messages it registers itself.
constexpr SimObjectId kFirstMessageId = 16387;
constexpr SimObjectId kLastMessageId = 16449;

bool isMessage(const SimObject* object)
{
    static const InternedString messageClass = StringTable::get().insert("Message");
    // A class's line of descent is fixed once the class records are made:
    // the answer for the class declared last holds for its next objects.
    static const AbstractClassRep* lastRep = nullptr;
    static bool lastAnswer = false;
    const AbstractClassRep* rep = object->getClassRep();
    if (rep != lastRep || !rep)
    {
        lastAnswer = rep && rep->isDerivedFrom(messageClass);
        lastRep = rep;
    }
    return lastAnswer;
}

/// Registers a declared Message under the first free id of its range.
bool addMessageToSim(CodeBlock& block, std::uint32_t ip, SimObject* object)
{
    for (SimObjectId id = kFirstMessageId; id <= kLastMessageId; ++id)
        if (!Sim::lookupObjectById(id))
            return object->addToSim(id);
    Con::errorLine("%s: No more object IDs available for messages", block.describePosition(ip));
    return false;
}

/// Registers the declared object and puts it into its group; false (the
/// object deleted) when that fails.
bool registerObject(CodeBlock& block, std::uint32_t ip, SimObject* object, bool placeAtRoot,
                    SimObjectId parentId)
{
    if (!object)
        return false;
    gScriptStringStack.pushFrame();
    gScriptValueStack.pushFrame();
    const bool message = isMessage(object);
    if (!object->isProperlyAdded() && !(message ? addMessageToSim(block, ip, object) : object->addToSim()))
    {
        Con::warnLine("%s: Register object failed for object %s of class %s.", block.describePosition(ip),
                      CompiledEval::nameText(object->getName()), classNameOf(object));
        object->deleteObject();
        popObjectFrames();
        return false;
    }
    // A re-declared datablock is preloaded again, so edited fields resolve.
    if (auto* dataBlock = lastTypeCast<SimDataBlock>(object))
    {
        String errorText;
        if (!dataBlock->preload(true, errorText))
        {
            Con::errorLine("%s: preload failed for %s: %s.", block.describePosition(ip),
                           CompiledEval::nameText(object->getName()), errorText.c_str());
            object->deleteObject();
            popObjectFrames();
            return false;
        }
    }
    if (!(placeAtRoot && object->getGroup()))
    {
        SimGroup* group = nullptr;
        SimSet* alsoSet = nullptr;
        if (message)
            group = Sim::getRootGroup();
        else if (!placeAtRoot)
        {
            SimObject* parent = Sim::lookupObjectById(parentId);
            group = lastTypeCast<SimGroup>(parent);
            if (!group)
                alsoSet = lastTypeCast<SimSet>(parent);
        }
        else if (const char* text = Con::getInstantGroupText(); text[0])
            group = dynamic_cast<SimGroup*>(Sim::lookupObject(text));
        if (!group)
            group = Sim::getRootGroup();
        if (group)
            group->addObject(object);
        if (!object->getGroup() && Sim::getRootGroup())
            Sim::getRootGroup()->addObject(object);
        if (alsoSet)
            alsoSet->addObject(object);
    }
    popObjectFrames();
    return true;
}
} // namespace ScriptObjects
