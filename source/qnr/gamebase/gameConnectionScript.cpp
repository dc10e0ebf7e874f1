// The game connection's face to scripts and native hosts: its type record,
// the script methods with their engine exports, and the callbacks with
// their native handler slots.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "math/mTransform.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/gamebase/gameConnection.h"
#include "sfx/sfxProfile.h"

// Connects the game connection to the console and the engine's export tables in both directions.
// Incoming calls pass from a registration at the end, through a small adapter function, to the
// connection's own method; the adapters convert signed numbers, refuse null objects where needed
// and turn a failed query into a plain value. Outgoing events start in the callback methods, which
// raise the callback objects declared near the top. The datablock-received event goes its own way,
// through one global slot that holds a native handler or falls back to a script function.
std::int32_t TypeGameConnectionRef = -1;

namespace
{
constexpr const char* kGameConnectionDoc =
    "@brief The game's connection between a client and its server.\n\n"
    "The server gives each client a control object, the object the client's moves steer. Every "
    "32 ms the client samples its input into a Move, applies it to its copy of the control object "
    "at once (prediction) and sends it to the server, which applies the same move and sends back "
    "the control object's state in GameConnection::writePacket; the client corrects its copy when "
    "the two differ.\n\n@ingroup Networking\n";

// Receives the address of the id above rather than its value, so the id can be filled in later;
// until then it reads -1.
SimObjectRefConsoleBaseType<GameConnection> gTypeGameConnectionRef(&TypeGameConnectionRef,
                                                                   "TypeGameConnectionRef");
} // namespace

// The record is a local static, built once on the first call. Its last argument calls the parent's
// function, so the parent's record exists before this one refers to it.
const EngineTypeInfo* GameConnection::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GameConnection, _Private::_ConcreteClassBase<GameConnection>>>
        sType("GameConnection", &EngineExportScope::root(), kGameConnectionDoc,
              NetConnection::staticGetType());
    return &*sType;
}

// Asks the static function, so a lookup through an object and one through the class give the same
// pointer.
const EngineTypeInfo* GameConnection::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(GameConnection);
ENGINE_EXPORT_STATIC_GET_TYPE(GameConnection);

// ---- Callbacks --------------------------------------------------------------------------

ENGINE_CALLBACK(GameConnection, onConnectionTimedOut, void, "virtual void onConnectionTimedOut()",
                "@brief Called on the client when the connection to the server times out.\n");
// Each of these declarations yields an object named after the class and the callback, such as
// GameConnection_onConnectionAccepted_callback. The callback methods further down call raise on
// it, with the connection first, so renaming an entry here means renaming it there too.
ENGINE_CALLBACK(GameConnection, onConnectionAccepted, void, "virtual void onConnectionAccepted()",
                "@brief Called on the client when the connection to the server has been established.\n");
ENGINE_CALLBACK(GameConnection, onConnectRequestTimedOut, void, "virtual void onConnectRequestTimedOut()",
                "@brief Called when connection attempts have timed out.\n");
// The types after the description list what raise takes after the connection. They have to agree
// with the parameters in the signature text, here one text for one reason.
ENGINE_CALLBACK(GameConnection, onConnectionDropped, void,
                "virtual void onConnectionDropped(const char* reason)",
                "@brief Called on the client when the connection to the server has been dropped.\n"
                "@param reason The reason the server gave.\n",
                const char*);
ENGINE_CALLBACK(GameConnection, onConnectRequestRejected, void,
                "virtual void onConnectRequestRejected(const char* reason)",
                "@brief Called on the client when the connection to the server has been rejected.\n"
                "@param reason Why the request was refused.\n",
                const char*);
ENGINE_CALLBACK(GameConnection, onConnectionError, void,
                "virtual void onConnectionError(const char* errorString)",
                "@brief Called on the client when there is an error with the connection to the server.\n"
                "@param errorString What went wrong.\n",
                const char*);
ENGINE_CALLBACK(GameConnection, onDrop, void, "virtual void onDrop(const char* disconnectReason)",
                "@brief Called on the server when the client's connection has been dropped.\n"
                "@param disconnectReason Why the client left.\n",
                const char*);
// Raised by readServerPacket when a full control state arrives while no control object is set. It
// can therefore come again if the connection has lost its object in between.
ENGINE_CALLBACK(GameConnection, initialControlSet, void, "virtual void initialControlSet()",
                "@brief Called on the client when the first control object has been set by the server and "
                "we are now ready to go.\n");
// The first control object raises this as well, right after initialControlSet, unless that handler
// deleted the connection.
ENGINE_CALLBACK(GameConnection, onControlObjectChange, void, "virtual void onControlObjectChange()",
                "@brief Called on the client when the control object has been changed by the server.\n");
ENGINE_CALLBACK(GameConnection, setLagIcon, void, "virtual void setLagIcon(bool state)",
                "@brief Called on the client to display the lag icon.\n@param state True to show it.\n",
                bool);
ENGINE_CALLBACK(GameConnection, onDataBlocksDone, void, "virtual void onDataBlocksDone(U32 sequence)",
                "@brief Called on the server when all datablocks has been sent to the client.\n"
                "@param sequence The mission sequence of the download.\n",
                std::uint32_t);
// Reports the step from no effect to some and back, not every new level: a flash going from 0.2 to
// 0.6 raises nothing.
ENGINE_CALLBACK(GameConnection, onFlash, void, "virtual void onFlash(bool state)",
                "@brief Called on the client when the damage flash or white out states change.\n"
                "@param state True when a flash or white-out is on.\n",
                bool);

// The one global callback: a script function, not a method.
using OnDataBlockObjectReceivedSlot = void (*)(std::uint32_t, std::uint32_t);
extern "C"
{
    // Exported under its plain C name, so a native host can find the slot by that name. Null means
    // that no native handler is installed.
    __attribute__((visibility("default"))) OnDataBlockObjectReceivedSlot cbonDataBlockObjectReceived =
        nullptr;
}
// Passing null takes the native handler out again and gives the event back to scripts.
QUENOR_EXPORT void set_cbonDataBlockObjectReceived(OnDataBlockObjectReceivedSlot function)
{
    cbonDataBlockObjectReceived = function;
}
// The record holds the address of the slot, not of a function, and names the slot in a text. Both
// must keep matching the exported variable, as must the two unsigned numbers in the signature.
static EngineFunctionInfo engineCallback_onDataBlockObjectReceived(
    "onDataBlockObjectReceived", &EngineExportScope::root(),
    "@brief Called on the client each time a datablock has been received.\n"
    "@param index The datablock's place in the download.\n@param total The datablocks in the download.\n",
    "void onDataBlockObjectReceived(U32 index, U32 total)", "cbonDataBlockObjectReceived",
    EngineAPI::functionTypeOf<void, std::uint32_t, std::uint32_t>(), nullptr,
    reinterpret_cast<void*>(&cbonDataBlockObjectReceived), EngineFunctionInfo::CallbackFlag);

// Scripts take their arguments as text: datablock 4 of 120 becomes the call
// onDataBlockObjectReceived("4", "120"). The count of 3 includes the function's name.
void GameConnection::raiseDataBlockReceived(std::uint32_t index, std::uint32_t total)
{
    // The two strings are named locals because argv only borrows their characters, which have to
    // live until the call has returned.
    const std::string indexText = std::to_string(index);
    const std::string totalText = std::to_string(total);
    const char* argv[3] = {"onDataBlockObjectReceived", indexText.c_str(), totalText.c_str()};
    (void)Con::executeFunctionTexts(3, argv);
}

// The handlers exclude each other: with a native one installed, the script function is not called
// from here.
void GameConnection::callbackDataBlockObjectReceived(std::uint32_t index, std::uint32_t total)
{
    if (cbonDataBlockObjectReceived)
        cbonDataBlockObjectReceived(index, total);
    else
        raiseDataBlockReceived(index, total);
}

void GameConnection::callbackConnectionTimedOut()
{
    GameConnection_onConnectionTimedOut_callback.raise(this);
}
void GameConnection::callbackConnectionAccepted()
{
    GameConnection_onConnectionAccepted_callback.raise(this);
}
void GameConnection::callbackConnectRequestTimedOut()
{
    GameConnection_onConnectRequestTimedOut_callback.raise(this);
}
// Like the other three callbacks that carry a text, this one turns a null into an empty text, so
// handlers are never handed a null pointer.
void GameConnection::callbackConnectionDropped(const char* reason)
{
    GameConnection_onConnectionDropped_callback.raise(this, reason ? reason : "");
}
void GameConnection::callbackConnectRequestRejected(const char* reason)
{
    GameConnection_onConnectRequestRejected_callback.raise(this, reason ? reason : "");
}
void GameConnection::callbackConnectionError(const char* errorText)
{
    GameConnection_onConnectionError_callback.raise(this, errorText ? errorText : "");
}
void GameConnection::callbackDrop(const char* disconnectReason)
{
    GameConnection_onDrop_callback.raise(this, disconnectReason ? disconnectReason : "");
}
void GameConnection::callbackInitialControlSet()
{
    GameConnection_initialControlSet_callback.raise(this);
}
void GameConnection::callbackControlObjectChange()
{
    GameConnection_onControlObjectChange_callback.raise(this);
}
void GameConnection::callbackSetLagIcon(bool state)
{
    GameConnection_setLagIcon_callback.raise(this, state);
}
// The sequence is passed on unsigned, while transmitDataBlocks takes it from scripts as a signed
// number; values up to 2147483647 look the same on both sides.
void GameConnection::callbackDataBlocksDone(std::uint32_t sequence)
{
    GameConnection_onDataBlocksDone_callback.raise(this, sequence);
}
void GameConnection::callbackFlash(bool state)
{
    GameConnection_onFlash_callback.raise(this, state);
}

// ---- Methods ------------------------------------------------------------------------------

ConsoleMethod(GameConnection, setConnectArgs, void, 3, 17, "")
{
    // The texts are copied in full before any pointer is taken. Growing the vector moves its
    // strings, and a short string keeps its characters inside itself, so a pointer taken in the
    // first loop could be left dangling.
    std::vector<std::string> texts;
    // The first two entries are the method's name and the object. With 3 to 17 entries allowed,
    // the connection gets 1 to 15 arguments.
    for (std::int32_t i = 2; i < argc; ++i)
        texts.emplace_back(argv[i].getText());
    std::vector<const char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(text.c_str());
    // The pointers are good only until this function returns, because the strings they point into
    // are locals.
    static_cast<GameConnection*>(object)->setConnectArgs(static_cast<std::uint32_t>(pointers.size()),
                                                         pointers.data());
}

namespace
{
// The adapters from here on are free functions that take the connection as their first parameter,
// the form in which the registrations below bind them.
void gcSetJoinPassword(GameConnection* c, const char* password)
{
    c->setJoinPassword(password);
}
// The reason has to be stored before deleteObject, since the connection must not be touched
// afterwards. A script may leave it out, and the registration then supplies an empty text.
void gcDelete(GameConnection* c, const char* reason)
{
    c->setDisconnectReason(reason);
    c->deleteObject();
}
// Scripts only have signed numbers here. The cast keeps the bits, so -1 arrives as 4294967295.
void gcTransmitDataBlocks(GameConnection* c, std::int32_t sequence)
{
    c->transmitDataBlocks(static_cast<std::uint32_t>(sequence));
}
// A checksum with its top bit set looks negative to a script; the cast gives the same 32 bits
// back, so -2 stands for 0xFFFFFFFE.
void gcSetMissionCRC(GameConnection* c, std::int32_t crc)
{
    c->setMissionCRC(static_cast<std::uint32_t>(crc));
}
void gcActivateGhosting(GameConnection* c)
{
    c->activateGhosting();
}
void gcResetGhosting(GameConnection* c)
{
    c->resetGhosting();
}
bool gcSetControlObject(GameConnection* c, GameBase* object)
{
    // A null object is refused instead of clearing the control object. As with the refusal below,
    // the present control object stays in place and the script gets false.
    if (!object)
        return false;
    // A client that can never receive the object would wait for it without
    // a word: its control object and initialControlSet never come.
    if (!c->canGhostToClient(object))
    {
        // An object may have no name. The space before it is printed only together with a name, so
        // the message has no doubled gap.
        const char* name = object->getName().c_str();
        Con::errorLine("GameConnection::setControlObject - %s %s%s%s cannot be ghosted to this connection",
                       object->getClassName(), object->getIdString(), name && *name ? " " : "",
                       name ? name : "");
        return false;
    }
    c->setControlObject(object);
    return true;
}
GameBase* gcGetControlObject(GameConnection* c)
{
    return c->getControlObject();
}
// Null is refused here too; removing the camera is left to clearCameraObject.
bool gcSetCameraObject(GameConnection* c, GameBase* object)
{
    if (!object)
        return false;
    c->setCameraObject(object);
    return true;
}
SimObject* gcGetCameraObject(GameConnection* c)
{
    // The script's getCameraObject answers with the view object, whereas the packet code asks the
    // connection's own getCameraObject for the camera it sends.
    return c->getViewObject();
}
void gcClearCameraObject(GameConnection* c)
{
    c->clearCameraObject();
}
bool gcIsFirstPerson(GameConnection* c)
{
    return c->isFirstPerson();
}
void gcSetFirstPerson(GameConnection* c, bool firstPerson)
{
    c->setFirstPerson(firstPerson);
}
void gcSetControlSchemeParameters(GameConnection* c, bool absoluteRotation, bool addYaw, bool addPitch)
{
    c->setControlSchemeParameters(absoluteRotation, addYaw, addPitch);
}
bool gcGetControlSchemeAbsoluteRotation(GameConnection* c)
{
    return c->getControlSchemeAbsoluteRotation();
}
// The query can fail, in which case its output is not used and the script gets 0. A caller should
// read 0 as no field of view available, not as an angle.
float gcGetControlCameraDefaultFov(GameConnection* c)
{
    float fov = 0.0f;
    return c->getControlCameraDefaultFov(&fov) ? fov : 0.0f;
}
// Follows the same rule as the default field of view: 0 when the query fails.
float gcGetControlCameraFov(GameConnection* c)
{
    float fov = 0.0f;
    return c->getControlCameraFov(&fov) ? fov : 0.0f;
}
void gcSetControlCameraFov(GameConnection* c, float fov)
{
    (void)c->setControlCameraFov(fov);
}
// The connection is left unnamed because chaseCam is a static function. The size is therefore not
// tied to the connection the script called it on.
bool gcChaseCam(GameConnection*, std::int32_t size)
{
    return GameConnection::chaseCam(size);
}
bool gcIsControlObjectRotDampedCamera(GameConnection* c)
{
    return c->isControlObjectRotDampedCamera();
}
float gcGetDamageFlash(GameConnection* c)
{
    return c->getDamageFlash();
}
float gcGetWhiteOut(GameConnection* c)
{
    return c->getWhiteOut();
}
void gcSetBlackOut(GameConnection* c, bool fadeToBlack, std::int32_t timeMs)
{
    c->setBlackOut(fadeToBlack, timeMs);
}
void gcClearDisplayDevice(GameConnection* c)
{
    c->clearDisplayDevice();
}
void gcSetVisibleGhostDistance(GameConnection* c, float distance)
{
    c->setVisibleGhostDistance(distance);
}
float gcGetVisibleGhostDistance(GameConnection* c)
{
    return c->getVisibleGhostDistance();
}
bool gcIsAIControlled(GameConnection* c)
{
    return c->isAIControlled();
}
void gcListClassIDs(GameConnection* c)
{
    c->listClassIDs();
}
bool gcPlay2D(GameConnection* c, SFXProfile* profile)
{
    return c->play2D(profile);
}
/// "x y z ax ay az aa": the position, then a rotation axis and angle
/// (normalised here); a position alone has no rotation.
MatrixF transformFromText(const char* text)
{
    // Numbers that are missing from the text keep these values, so an empty or unreadable text
    // gives the origin without rotation.
    float v[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    const int count =
        std::sscanf(text, "%f %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
    MatrixF out(true);
    // The rotation counts only when all seven numbers were read. "1 2 3 0 0" gives a count of 5,
    // so the position 1 2 3 is used and the two extra numbers are ignored.
    if (count == 7)
    {
        Point3F axis(v[3], v[4], v[5]);
        // The axis may have any length: 0 0 2 has length 2 and becomes 0 0 1. An axis of 0 0 0
        // would mean dividing by zero, so the matrix then stays the identity.
        const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        if (length > 0.0f)
            AngAxis::toMatrix(AngAxisF(axis / length, v[6]), out);
    }
    // The position is set last, so it holds whatever the rotation step wrote into the matrix.
    out.setPosition(Point3F(v[0], v[1], v[2]));
    return out;
}
bool gcPlay3D(GameConnection* c, SFXProfile* profile, TransformF location)
{
    // The null test comes first, so a missing profile answers false without the location being
    // converted.
    if (!profile)
        return false;
    // Kept in a local because play3D takes the matrix by address, and it has to exist for the
    // whole call.
    const MatrixF transform = location.getMatrix();
    return c->play3D(profile, &transform);
}
void gcStartRecording(GameConnection* c, const char* fileName)
{
    (void)c->startRecording(fileName);
}
void gcStopRecording(GameConnection* c)
{
    c->stopRecording();
}
bool gcPlayDemo(GameConnection* c, const char* fileName)
{
    return c->playDemo(fileName);
}
bool gcIsDemoRecording(GameConnection* c)
{
    return c->isRecordingDemo();
}
bool gcIsDemoPlaying(GameConnection* c)
{
    return c->isPlayingDemo();
}
// Has no connection parameter, as it serves the static script function registered at the very end.
std::int32_t gcGetServerConnection()
{
    return GameConnection::getServerConnection();
}
} // namespace

// The plain form registers adapters with arguments after the connection, and the form ending in 0
// those that take the connection alone. The signature text is written by hand and has to follow
// the adapter, with S32 for a 32-bit signed number and F32 for a float.
ENGINE_SCRIPT_METHOD(GameConnection, setJoinPassword, gcSetJoinPassword,
                     "virtual void setJoinPassword(const char* password)",
                     "@brief On the client, set the password that will be passed to the server.\n");
// The empty text at the end is the default for the reason, which is what lets a script call delete
// without an argument.
ENGINE_SCRIPT_METHOD(GameConnection, delete, gcDelete, "virtual void delete(const char* reason)",
                     "@brief On the server, disconnect a client and pass along an optional reason why.\n",
                     "");
ENGINE_SCRIPT_METHOD(GameConnection, transmitDataBlocks, gcTransmitDataBlocks,
                     "virtual void transmitDataBlocks(S32 sequence)",
                     "@brief Sent by the server during phase 1 of the mission download to send the "
                     "datablocks to the client.\n");
ENGINE_SCRIPT_METHOD(GameConnection, setMissionCRC, gcSetMissionCRC, "virtual void setMissionCRC(S32 CRC)",
                     "@brief On the server, transmits the mission file's CRC value to the client.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, activateGhosting, gcActivateGhosting, "virtual void activateGhosting()",
                      "@brief Called by the server during phase 2 of the mission download to start sending "
                      "ghosts to the client.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, resetGhosting, gcResetGhosting, "virtual void resetGhosting()",
                      "@brief On the server, resets the connection to indicate that ghosting has been "
                      "disabled.\n");
// Scripts should test the result: false means the object was null or can't be ghosted to this
// client, and nothing was changed.
ENGINE_SCRIPT_METHOD(GameConnection, setControlObject, gcSetControlObject,
                     "virtual bool setControlObject(GameBase* ctrlObj)",
                     "@brief On the server, sets the object that the client will control.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, getControlObject, gcGetControlObject,
                      "virtual GameBase* getControlObject()",
                      "@brief On the server, returns the object that the client is controlling.By default "
                      "the control object is an instance of the Player class, but can also be an instance "
                      "of Camera (when editing the mission, for example), or any other ShapeBase derived "
                      "class as appropriate for the game.\n");
ENGINE_SCRIPT_METHOD(GameConnection, setCameraObject, gcSetCameraObject,
                     "virtual bool setCameraObject(GameBase* camera)",
                     "@brief On the server, set the connection's camera object used when not viewing "
                     "through the control object.\n");
// The signature promises a plain SimObject, the same wide type the adapter returns, so callers get
// no GameBase guarantee.
ENGINE_SCRIPT_METHOD0(GameConnection, getCameraObject, gcGetCameraObject,
                      "virtual SimObject* getCameraObject()",
                      "@brief Returns the connection's camera object used when not viewing through the "
                      "control object.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, clearCameraObject, gcClearCameraObject,
                      "virtual void clearCameraObject()",
                      "@brief Clear the connection's camera object reference.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, isFirstPerson, gcIsFirstPerson, "virtual bool isFirstPerson()",
                      "@brief Returns true if this connection is in first person mode.\n");
ENGINE_SCRIPT_METHOD(GameConnection, setFirstPerson, gcSetFirstPerson,
                     "virtual void setFirstPerson(bool firstPerson)",
                     "@brief On the server, sets this connection into or out of first person mode.\n");
ENGINE_SCRIPT_METHOD(GameConnection, setControlSchemeParameters, gcSetControlSchemeParameters,
                     "virtual void setControlSchemeParameters(bool absoluteRotation, bool addYawToAbsRot, "
                     "bool addPitchToAbsRot)",
                     "@brief Set the control scheme that may be used by a connection's control object.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, getControlSchemeAbsoluteRotation, gcGetControlSchemeAbsoluteRotation,
                      "virtual bool getControlSchemeAbsoluteRotation()",
                      "@brief Get the connection's control scheme absolute rotation property.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, getControlCameraDefaultFov, gcGetControlCameraDefaultFov,
                      "virtual F32 getControlCameraDefaultFov()",
                      "@brief Returns the default field of view as used by the control object's camera.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, getControlCameraFov, gcGetControlCameraFov,
                      "virtual F32 getControlCameraFov()",
                      "@brief Returns the field of view as used by the control object's camera.\n");
ENGINE_SCRIPT_METHOD(GameConnection, setControlCameraFov, gcSetControlCameraFov,
                     "virtual void setControlCameraFov(F32 newFOV)",
                     "@brief On the server, sets the control object's camera's field of view.\n");
ENGINE_SCRIPT_METHOD(GameConnection, chaseCam, gcChaseCam, "virtual bool chaseCam(S32 size)",
                     "@brief Sets the size of the chase camera's matrix queue.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, isControlObjectRotDampedCamera, gcIsControlObjectRotDampedCamera,
                      "virtual bool isControlObjectRotDampedCamera()",
                      "@brief Returns true if the object being controlled by the client is making use of a "
                      "rotation damped camera.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, getDamageFlash, gcGetDamageFlash, "virtual F32 getDamageFlash()",
                      "@brief On the client, get the control object's damage flash level.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, getWhiteOut, gcGetWhiteOut, "virtual F32 getWhiteOut()",
                      "@brief On the client, get the control object's white-out level.\n");
ENGINE_SCRIPT_METHOD(GameConnection, setBlackOut, gcSetBlackOut,
                     "virtual void setBlackOut(bool doFade, S32 timeMS)",
                     "@brief On the server, sets the client's 3D display to fade to black.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, clearDisplayDevice, gcClearDisplayDevice,
                      "virtual void clearDisplayDevice()", "@brief Clear any display device.\n");
ENGINE_SCRIPT_METHOD(GameConnection, setVisibleGhostDistance, gcSetVisibleGhostDistance,
                     "virtual void setVisibleGhostDistance(F32 dist)",
                     "@brief Sets the distance that objects around it will be ghosted. If set to 0, it may "
                     "be defined by the LevelInfo.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, getVisibleGhostDistance, gcGetVisibleGhostDistance,
                      "virtual F32 getVisibleGhostDistance()",
                      "@brief Gets the distance that objects around the connection will be ghosted.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, isAIControlled, gcIsAIControlled, "virtual bool isAIControlled()",
                      "@brief Returns true if this connection is AI controlled.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, listClassIDs, gcListClassIDs, "virtual void listClassIDs()",
                      "@brief List all of the classes that this connection knows about, and what their IDs "
                      "are. Useful for debugging network problems.\n");
ENGINE_SCRIPT_METHOD(GameConnection, play2D, gcPlay2D, "virtual bool play2D(SFXProfile* profile)",
                     "@brief Used on the server to play a 2D sound that is not attached to any object.\n");
// This registration takes the location as a TransformF. Scripts reach the method through the
// console version that follows, which takes the location as text, so a change to one has to be
// made in the other.
ENGINE_EXPORT_METHOD(GameConnection, play3D, gcPlay3D,
                     "virtual bool play3D(SFXProfile* profile, TransformF location)",
                     "@brief Used on the server to play a 3D sound that is not attached to any object.\n");
// Exactly four entries are accepted: the method's name, the object, the profile and the location.
// The location must thus be one quoted text, not seven separate numbers.
ConsoleMethod(GameConnection, play3D, bool, 4, 4,
              "(SFXProfile* profile, TransformF location)@brief Used on the server to play a 3D sound that "
              "is not attached to any object.\n")
{
    // The cast turns both an unknown object and one of another class into null, so either mistake
    // answers false and no sound is started.
    auto* profile = dynamic_cast<SFXProfile*>(Sim::lookupObject(argv[2].getText()));
    if (!profile)
        return false;
    const MatrixF transform = transformFromText(argv[3].getText());
    return static_cast<GameConnection*>(object)->play3D(profile, &transform);
}
ENGINE_SCRIPT_METHOD(GameConnection, startRecording, gcStartRecording,
                     "virtual void startRecording(const char* fileName)",
                     "@brief On the client, starts recording the network connection's traffic to a demo "
                     "file.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, stopRecording, gcStopRecording, "virtual void stopRecording()",
                      "@brief On the client, stops the recording of a connection's network traffic to a "
                      "file.\n");
ENGINE_SCRIPT_METHOD(GameConnection, playDemo, gcPlayDemo, "virtual bool playDemo(const char* demoFileName)",
                     "@brief On the client, play back a previously recorded game session.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, isDemoRecording, gcIsDemoRecording, "virtual bool isDemoRecording()",
                      "@brief Returns true if a demo file is now being recorded.\n");
ENGINE_SCRIPT_METHOD0(GameConnection, isDemoPlaying, gcIsDemoPlaying, "virtual bool isDemoPlaying()",
                      "@brief Returns true if a previously recorded demo file is now playing.\n");
// Registered in the scope of the class but as a static function, so it is called without a
// connection object. It returns a number for the connection, not the object itself.
ENGINE_SCRIPT_STATIC_FUNCTION0(GameConnection, getServerConnection, *EngineAPI::scopeOf<GameConnection>(),
                               gcGetServerConnection, "S32 getServerConnection()",
                               "@brief On the client, this static mehtod will return the connection to the "
                               "server, if any.\n");
