// DebugDrawer's recording, its script methods and engine exports, and the
// module that places it after the simulation and the graphics layer.
#include "gfx/sim/debugDraw.h"

#include <new>

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simEvents.h"
#include "core/module.h"
#include "math/mathTypes.h"

namespace
{
// Keeps debug lines and boxes as a linked list of records, newest first, and offers the same
// operations to scripts and to the engine interface. Script calls arrive as texts, which the
// script functions convert; engine calls arrive as typed values through small forwarding
// functions. Both end in the same DebugDrawer methods, where drawLine and drawBox meet in record.
// The two setLast methods change the record at mHead, so they must directly follow the draw call
// they are meant for.
constexpr const char* kDebugDrawerDoc =
    "@brief A debug helper for rendering debug primitives to the scene.\n\n"
    "The DebugDrawer is used to render debug primitives to the scene for testing.  It is often useful when "
    "debugging collision code or complex 3d algorithms to have them draw debug information, like culling "
    "hulls or bounding volumes, normals, simple lines, and so forth.\n\n"
    "@ingroup GFX\n";
} // namespace

// Constant-initialised, so the -1 is in place before the constructor of gTypeDebugDrawerRef,
// further down, is given this variable's address.
std::int32_t TypeDebugDrawerRef = -1;

ConcreteClassRep<DebugDrawer> DebugDrawer::sClassRep("DebugDrawer", "TypeDebugDrawer", &SimObject::sClassRep,
                                                     "GFX", kDebugDrawerDoc);

const EngineTypeInfo* DebugDrawer::staticGetType()
{
    // Built on the first call. The parent's type is fetched as a constructor argument and
    // therefore exists before this one.
    static EngineAPI::Lasting<EngineClassTypeInfo<DebugDrawer, _Private::_ConcreteClassBase<DebugDrawer>>>
        sType("DebugDrawer", &EngineExportScope::root(), kDebugDrawerDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* DebugDrawer::getType() const
{
    return staticGetType();
}

DebugDrawer::DebugDrawer() = default;

// The records are trivially destructible; the pool releases their memory.
DebugDrawer::~DebugDrawer() = default;

void DebugDrawer::record(DebugDrawerPrimitive::Kind kind, const Point3F& a, const Point3F& b,
                         const ColorF& color)
{
    // A dropped request leaves mHead alone, so a setLastTTL or setLastZTest that follows it acts
    // on an older record, or on nothing when the list is empty.
    if (mFrozen || !mDrawingEnabled)
        return;
    // A free record is reused before the pool is asked for memory. The pointer is taken before
    // mFreeList moves on, because the next link lies inside the record that is about to be
    // overwritten.
    void* memory = mFreeList;
    if (mFreeList)
        mFreeList = mFreeList->next;
    else
        memory = mPool.alloc(sizeof(DebugDrawerPrimitive));
    // Constructing in place resets a reused record to the member defaults: expiry 0, depth test
    // on, no next link. Without this it would carry over the settings of its previous use.
    auto* primitive = new (memory) DebugDrawerPrimitive;
    primitive->primColor = color;
    primitive->pointA = a;
    primitive->pointB = b;
    primitive->primKind = kind;
    // The old head must be linked before mHead changes, or the rest of the list would be lost.
    // After a line and then a box, mHead is the box and its next is the line.
    primitive->next = mHead;
    mHead = primitive;
}

void DebugDrawer::drawLine(const Point3F& a, const Point3F& b, const ColorF& color)
{
    record(DebugDrawerPrimitive::Line, a, b, color);
}

void DebugDrawer::drawBox(const Point3F& a, const Point3F& b, const ColorF& color)
{
    record(DebugDrawerPrimitive::Box, a, b, color);
}

void DebugDrawer::setLastTTL(std::uint32_t ms)
{
    if (!mHead)
        return;
    // At simulation time 5000, a ms of 250 gives an expiry of 5250. NeverExpires has to be stored
    // unchanged: added to 5000 it would wrap around to 4999, a time already past.
    mHead->expireTime = ms == NeverExpires ? NeverExpires : Sim::getCurrentTime() + ms;
}

void DebugDrawer::setLastZTest(bool enabled)
{
    if (mHead)
        mHead->depthTest = enabled;
}

// ---------------------------------------------------------------------------
// Engine exports

namespace
{
// The exports take the address of a free function as a template argument, with the object as its
// first parameter. These forwarders supply that shape and leave all behaviour to the methods.
void drawerDrawLine(DebugDrawer* drawer, Point3F a, Point3F b, ColorF color)
{
    drawer->drawLine(a, b, color);
}
void drawerDrawBox(DebugDrawer* drawer, Point3F a, Point3F b, ColorF color)
{
    drawer->drawBox(a, b, color);
}
void drawerSetLastTTL(DebugDrawer* drawer, std::uint32_t ms)
{
    drawer->setLastTTL(ms);
}
void drawerSetLastZTest(DebugDrawer* drawer, bool enabled)
{
    drawer->setLastZTest(enabled);
}
void drawerToggleFreeze(DebugDrawer* drawer)
{
    drawer->toggleFreeze();
}
void drawerToggleDrawing(DebugDrawer* drawer)
{
    drawer->toggleDrawing();
}
} // namespace

ENGINE_EXPORT_CREATE(DebugDrawer);
ENGINE_EXPORT_STATIC_GET_TYPE(DebugDrawer);
// The point and colour exports carry no default-argument block: its packed
// slots cannot hold struct values, so a host always passes all three
// arguments (a null colour reads as ColorF's default).
#define DEBUG_DRAWER_STRUCT_EXPORT(method, impl, prototype, doc)                                             \
    QUENOR_EXPORT EngineAPI::MethodThunk<&impl>::Result fnDebugDrawer_##method(                              \
        DebugDrawer* object, EngineAPI::MethodThunk<&impl>::Param record)                                    \
    {                                                                                                        \
        return EngineAPI::MethodThunk<&impl>::call("DebugDrawer::" #method, object, record);                 \
    }                                                                                                        \
    static EngineFunctionInfo engineFunction_DebugDrawer_##method(                                           \
        #method, EngineAPI::scopeOf<DebugDrawer>(), doc, prototype, "fnDebugDrawer_" #method,                \
        EngineAPI::MethodThunk<&impl>::functionType(), nullptr,                                              \
        reinterpret_cast<void*>(&fnDebugDrawer_##method), 0)

// The macro joins the method name into the exported symbol, here fnDebugDrawer_drawLine, and also
// into the name string registered for it. Renaming the method argument therefore changes what a
// host has to look up.
DEBUG_DRAWER_STRUCT_EXPORT(drawLine, drawerDrawLine,
                           "virtual void drawLine( Point3F a, Point3F b, ColorF color )",
                           "Draws a line primitive between two 3d points.");
DEBUG_DRAWER_STRUCT_EXPORT(drawBox, drawerDrawBox,
                           "virtual void drawBox( Point3F a, Point3F b, ColorF color )",
                           "Draws an axis aligned box primitive within the two 3d points.");
#undef DEBUG_DRAWER_STRUCT_EXPORT
ENGINE_EXPORT_METHOD(DebugDrawer, setLastTTL, drawerSetLastTTL, "virtual void setLastTTL( U32 ms )",
                     "Sets the \"time to live\" (TTL) for the last rendered primitive.");
ENGINE_EXPORT_METHOD(DebugDrawer, setLastZTest, drawerSetLastZTest,
                     "virtual void setLastZTest( bool enabled )",
                     "Sets the z buffer reading state for the last rendered primitive.");
ENGINE_EXPORT_METHOD0(DebugDrawer, toggleFreeze, drawerToggleFreeze, "virtual void toggleFreeze()",
                      "Toggles freeze mode which keeps the currently rendered primitives from expiring.");
ENGINE_EXPORT_METHOD0(DebugDrawer, toggleDrawing, drawerToggleDrawing, "virtual void toggleDrawing()",
                      "Toggles the rendering of DebugDrawer primitives.");

// ---------------------------------------------------------------------------
// Script methods. The point and colour arguments arrive as script texts, read
// through their console types.

namespace
{
SimObjectRefConsoleBaseType<DebugDrawer> gTypeDebugDrawerRef(&TypeDebugDrawerRef, "TypeDebugDrawerRef");

// Gives null for an object of another class as well as for a null pointer. Each script function
// tests the result, so such a call does nothing and its arguments are not even converted.
DebugDrawer* drawerOf(SimObject* object)
{
    return dynamic_cast<DebugDrawer*>(object);
}

// The index i counts from the start of argv, where a method's own arguments begin at 2. The caller
// must make sure that i is below argc, since it is not checked here; the minimum counts in the
// records below ensure it for indexes 2 and 3.
Point3F pointArg(ScriptValueRef* argv, std::int32_t i)
{
    Point3F point;
    (void)fromScriptText(point, argv[i].getText());
    return point;
}

// White unless the script passes a colour.
ColorF colorArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    // White is set first and stays if the argument is absent or the colour type is not registered.
    // With two points only, argc is 4, so index 4 fails the test below and the text is never read.
    ColorF color(1.0f, 1.0f, 1.0f, 1.0f);
    if (i < argc)
    {
        const char* text = argv[i].getText();
        // setData takes an array of texts, so the single colour text is passed by address with a
        // count of 1. The whole colour is one script argument, not one argument per channel.
        if (ConsoleBaseType* type = ConsoleBaseType::getType(TypeColorF))
            type->setData(&color, 1, &text, nullptr, 0);
    }
    return color;
}

void scriptDrawLine(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // The two points are required and sit at 2 and 3; the colour at 4 is optional, which is why
    // only colorArg is given argc.
    if (DebugDrawer* drawer = drawerOf(object))
        drawer->drawLine(pointArg(argv, 2), pointArg(argv, 3), colorArg(argc, argv, 4));
}
void scriptDrawBox(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (DebugDrawer* drawer = drawerOf(object))
        drawer->drawBox(pointArg(argv, 2), pointArg(argv, 3), colorArg(argc, argv, 4));
}
void scriptSetLastTTL(SimObject* object, std::int32_t, ScriptValueRef* argv)
{
    // The text is converted to an unsigned 32-bit value, the same type the engine export takes, so
    // both routes hand setLastTTL the same kind of number.
    if (DebugDrawer* drawer = drawerOf(object))
        drawer->setLastTTL(EngineAPI::ScriptArg<std::uint32_t>::fromText(argv[2].getText()));
}
void scriptSetLastZTest(SimObject* object, std::int32_t, ScriptValueRef* argv)
{
    if (DebugDrawer* drawer = drawerOf(object))
        drawer->setLastZTest(EngineAPI::textToBool(argv[2].getText()));
}
void scriptToggleFreeze(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (DebugDrawer* drawer = drawerOf(object))
        drawer->toggleFreeze();
}
void scriptToggleDrawing(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (DebugDrawer* drawer = drawerOf(object))
        drawer->toggleDrawing();
}

// The default shown to readers of the signature has to agree with the white that colorArg falls
// back on. Changing one means changing the other, here and in gDrawBoxHeader.
const ConsoleFunctionHeader gDrawLineHeader = {"void", "( Point3F a, Point3F b, ColorF color )",
                                               "( ColorF::WHITE )"};
const ConsoleFunctionHeader gDrawBoxHeader = {"void", "( Point3F a, Point3F b, ColorF color )",
                                              "( ColorF::WHITE )"};
const ConsoleFunctionHeader gSetLastTTLHeader = {"void", "( U32 ms )", ""};
const ConsoleFunctionHeader gSetLastZTestHeader = {"void", "( bool enabled )", ""};
const ConsoleFunctionHeader gToggleHeader = {"void", "()", ""};

// The two numbers are the smallest and largest argument count, including the two slots before the
// method's own arguments: 4 is two points, 5 adds the colour. They must match the indexes
// scriptDrawLine reads.
ConsoleConstructor gDrawLineRecord("DebugDrawer", "drawLine", scriptDrawLine,
                                   "Draws a line primitive between two 3d points.", 4, 5, false,
                                   &gDrawLineHeader);
ConsoleConstructor gDrawBoxRecord("DebugDrawer", "drawBox", scriptDrawBox,
                                  "Draws an axis aligned box primitive within the two 3d points.", 4, 5,
                                  false, &gDrawBoxHeader);
// Exactly 3 means one argument, so scriptSetLastTTL can read argv[2] without testing argc.
ConsoleConstructor gSetLastTTLRecord("DebugDrawer", "setLastTTL", scriptSetLastTTL,
                                     "Sets the \"time to live\" (TTL) for the last rendered primitive.", 3, 3,
                                     false, &gSetLastTTLHeader);
ConsoleConstructor gSetLastZTestRecord("DebugDrawer", "setLastZTest", scriptSetLastZTest,
                                       "Sets the z buffer reading state for the last rendered primitive.", 3,
                                       3, false, &gSetLastZTestHeader);
// A count of 2 leaves no room for arguments of the method's own, which is why the function ignores
// argv.
ConsoleConstructor
    gToggleFreezeRecord("DebugDrawer", "toggleFreeze", scriptToggleFreeze,
                        "Toggles freeze mode which keeps the currently rendered primitives from expiring.", 2,
                        2, false, &gToggleHeader);
ConsoleConstructor gToggleDrawingRecord("DebugDrawer", "toggleDrawing", scriptToggleDrawing,
                                        "Toggles the rendering of DebugDrawer primitives.", 2, 2, false,
                                        &gToggleHeader);
} // namespace

// ---------------------------------------------------------------------------
// Module: nothing to set up, but it keeps its place in the start-up order.

namespace _DebugDrawer
{
// The module's work lies in its two dependencies, which order its initialisation after the modules
// named "Sim" and "GFX". Those names are matched as strings, so renaming either module means
// changing the text here too. The empty initialize and shutdown are there because the drawers
// themselves are ordinary script objects with no global state to prepare.
struct _ModuleInst final : Module
{
    Dependency mAfterSim{this, ModeInitialize, Dependency::DependencyAfter, "Sim"};
    Dependency mAfterGFX{this, ModeInitialize, Dependency::DependencyAfter, "GFX"};
    const char* getName() const override { return "DebugDrawer"; }
    void initialize() override {}
    void shutdown() override {}
} gModuleInst;
} // namespace _DebugDrawer
