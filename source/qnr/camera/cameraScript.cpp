// What scripts and the exported interface reach of Camera and CameraData:
// the methods with their argument conversion and defaults, the create and
// type exports.
#include <cmath>
#include <cstdlib>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "math/mMatrix.h"
#include "math/mQuat.h"
#include "math/mTransform.h"
#include "math/mathTypes.h"
#include "qnr/camera/camera.h"

namespace
{
/// Euler angles (pitch, roll, yaw) of a transform's axis-angle rotation.
Point3F cameraEulerOf(const TransformF& transform)
{
    // The axis-angle pair becomes a quaternion, which takes the sine and cosine of half the angle:
    // for 90 degrees about z that is (0, 0, 0.707, 0.707). The quaternion fills a matrix, and the
    // angles are read from the matrix elements.
    const AngAxisF& aa = transform.mOrientation;
    const float s = std::sin(aa.angle * 0.5f);
    const QuaternionF q(aa.axis.x * s, aa.axis.y * s, aa.axis.z * s, std::cos(aa.angle * 0.5f));
    MatrixF m(true);
    q.setMatrix(m);
    // Rounding can push the element slightly past 1 or -1, where asin would return NaN; the clamp
    // keeps the argument inside its domain.
    const float pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, m.m[6])));
    float roll = 0.0f;
    float yaw = 0.0f;
    if (std::cos(pitch) != 0.0f)
    {
        roll = std::atan2(-m.m[2], m.m[10]);
        yaw = std::atan2(-m.m[4], m.m[5]);
    }
    else
        yaw = std::atan2(m.m[1], m.m[0]);
    return Point3F(pitch, roll, yaw);
}

Point3F cameraPointArg(const char* text)
{
    // The conversion's result is dropped, so no error is reported here for a malformed text.
    // Starting from zero means the caller gets defined numbers even if nothing was written.
    Point3F value(0.0f, 0.0f, 0.0f);
    (void)fromScriptText(value, text);
    return value;
}

TransformF cameraTransformArg(const char* text)
{
    TransformF value;
    (void)fromScriptText(value, text);
    return value;
}

// An unknown name and an object that is not a GameBase both come out as null. What null means
// depends on the caller: setOrbitMode turns to the point, while setOrbitObject and setTrackObject
// return false.
GameBase* cameraObjectArg(const char* text)
{
    return dynamic_cast<GameBase*>(Sim::lookupObject(text));
}

bool cameraBoolArg(const char* text)
{
    return EngineAPI::textToBool(text);
}

float cameraFloatArg(const char* text)
{
    // strtod reads the leading number and ignores the rest, so "12abc" gives 12 and a text without
    // a number gives 0.
    return static_cast<float>(std::strtod(text, nullptr));
}

// ---- The operations behind the exports ----

CameraMotionMode cameraGetMode(Camera* c)
{
    // The export hands out the enum value, while the script method of the same name returns its
    // text: the fly mode is 2 here and "Fly" there.
    return c->getMode();
}
Point3F cameraGetPosition(Camera* c)
{
    // The position is taken from the object's transform, not from the tick delta.
    return c->getCameraPosition();
}
Point3F cameraGetRotation(Camera* c)
{
    // These are the stored angles: x is the pitch and z the yaw.
    return c->getRotation();
}
void cameraSetRotation(Camera* c, Point3F rot)
{
    c->setRotation(rot);
}
Point3F cameraGetOffset(Camera* c)
{
    return c->getOffset();
}
void cameraSetOffset(Camera* c, Point3F offset)
{
    c->setOffset(offset);
}
// The parameter order differs from Camera::setOrbitMode, which wants the offset before the
// distances and the transform split into position and angles. The distances are three floats in a
// row, so the compiler would not notice if two were swapped.
void cameraSetOrbitMode(Camera* c, GameBase* object, TransformF point, float minDistance, float maxDistance,
                        float initDistance, bool ownClientObj, Point3F offset, bool locked)
{
    c->setOrbitMode(object, point.mPosition, cameraEulerOf(point), offset, minDistance, maxDistance,
                    initDistance, ownClientObj, locked);
}
bool cameraSetOrbitObject(Camera* c, GameBase* object, Point3F rotation, float minDistance, float maxDistance,
                          float initDistance, bool ownClientObject, Point3F offset, bool locked)
{
    // The check has to come before the call, because Camera::setOrbitMode takes a null object as a
    // request to orbit the point, which here would be the world origin.
    if (!object)
    {
        Con::errorLine("Camera::setOrbitObject - Invalid object");
        return false;
    }
    // The rotation arrives as Euler angles already, so unlike the other two orbit calls it needs
    // no conversion. The zero point only fills the parameter, as an object is given.
    c->setOrbitMode(object, Point3F(0.0f, 0.0f, 0.0f), rotation, offset, minDistance, maxDistance,
                    initDistance, ownClientObject, locked);
    return true;
}
void cameraSetOrbitPoint(Camera* c, TransformF point, float minDistance, float maxDistance,
                         float initDistance, Point3F offset, bool locked)
{
    // The null object selects the point, and with no object there is none for the client to own,
    // hence the fixed false.
    c->setOrbitMode(nullptr, point.mPosition, cameraEulerOf(point), offset, minDistance, maxDistance,
                    initDistance, false, locked);
}
bool cameraSetTrackObject(Camera* c, GameBase* object, Point3F offset)
{
    // No null check is needed at this level: the camera itself warns and returns false without an
    // object.
    return c->setTrackObject(object, offset);
}
void cameraSetEditOrbitMode(Camera* c)
{
    c->setEditOrbitMode();
}
void cameraSetFlyMode(Camera* c)
{
    c->setFlyMode();
}
void cameraSetNewtonFlyMode(Camera* c)
{
    c->setNewtonFlyMode();
}
bool cameraIsRotationDamped(Camera* c)
{
    // This is the damping flag alone; it does not look at whether the Newton mode is on.
    return c->isRotationDamped();
}
Point3F cameraGetAngularVelocity(Camera* c)
{
    return c->getAngularVelocity();
}
void cameraSetAngularVelocity(Camera* c, Point3F velocity)
{
    c->setAngularVelocity(velocity);
}
// This setter and those below for drag, mass, force and the multipliers all end in
// Camera::setNewtonValue with a different field. A rule that should hold for all of these values
// belongs there, so that scripts and exports both get it.
void cameraSetAngularForce(Camera* c, float value)
{
    c->setAngularForce(value);
}
void cameraSetAngularDrag(Camera* c, float value)
{
    c->setAngularDrag(value);
}
void cameraSetMass(Camera* c, float value)
{
    c->setMass(value);
}
Point3F cameraGetVelocity(Camera* c)
{
    // The stored velocity is returned in whatever mode the camera is, not just in the Newton mode.
    return c->getVelocity();
}
void cameraSetVelocity(Camera* c, Point3F velocity)
{
    c->setVelocity(velocity);
}
void cameraSetDrag(Camera* c, float value)
{
    c->setDrag(value);
}
void cameraSetFlyForce(Camera* c, float value)
{
    c->setFlyForce(value);
}
void cameraSetSpeedMultiplier(Camera* c, float value)
{
    c->setSpeedMultiplier(value);
}
void cameraSetBrakeMultiplier(Camera* c, float value)
{
    c->setBrakeMultiplier(value);
}
bool cameraIsEditOrbitMode(Camera* c)
{
    // True for the mode alone; whether the orbit point is valid is a separate flag that this does
    // not consult.
    return c->isEditOrbitMode();
}
void cameraSetValidEditOrbitPoint(Camera* c, bool valid)
{
    // Passes on the flag only; the point has its own call below.
    c->setValidEditOrbitPoint(valid);
}
void cameraSetEditOrbitPoint(Camera* c, Point3F point)
{
    c->setEditOrbitPoint(point);
}
void cameraAutoFitRadius(Camera* c, float radius)
{
    c->autoFitRadius(radius);
}
void cameraLookAt(Camera* c, Point3F point)
{
    c->lookAt(point);
}

Camera* asCamera(SimObject* object)
{
    // The cast is not checked at run time, so the object must already be a Camera. The script
    // methods below meet this by being registered for that class.
    return static_cast<Camera*>(object);
}
} // namespace

// ---- Exports ----

namespace
{
/// The default offset of the orbit and track exports.
const Point3F kNoOffset(0.0f, 0.0f, 0.0f);
} // namespace

// Each export ties a public name to one of the functions above and carries a signature written out
// as text. When a function's parameters change, its signature text and any defaults have to be
// changed with it.
ENGINE_EXPORT_METHOD0(Camera, getMode, cameraGetMode, "virtual CameraMotionMode getMode()",
                      "Returns the current camera control mode.\n");
ENGINE_EXPORT_METHOD0(Camera, getPosition, cameraGetPosition, "virtual Point3F getPosition()",
                      "Get the camera's position in the world.\n");
ENGINE_EXPORT_METHOD0(Camera, getRotation, cameraGetRotation, "virtual Point3F getRotation()",
                      "Get the camera's Euler rotation in radians.\n");
// The Y angle is dropped because the orientation consists of pitch (x) and yaw (z) only.
ENGINE_EXPORT_METHOD(Camera, setRotation, cameraSetRotation, "virtual void setRotation( Point3F rot )",
                     "Set the camera's Euler rotation in radians.\n@param rot The rotation in radians.\n"
                     "@note Rotation around the Y axis is ignored\n");
ENGINE_EXPORT_METHOD0(Camera, getOffset, cameraGetOffset, "virtual Point3F getOffset()",
                      "Get the camera's offset from its orbit or tracking point.\n");
ENGINE_EXPORT_METHOD(
    Camera, setOffset, cameraSetOffset, "virtual void setOffset( Point3F offset )",
    "Set the camera's offset.\n@param offset The offset from the orbit or tracking point.\n");
// The trailing values are the defaults of the last parameters in signature order: ownClientObj
// false, no offset, locked false. The offset is given by address, which is why kNoOffset is a
// named constant at namespace scope and not a temporary.
ENGINE_EXPORT_METHOD(
    Camera, setOrbitMode, cameraSetOrbitMode,
    "virtual void setOrbitMode( GameBase* orbitObject, TransformF orbitPoint, F32 minDistance, "
    "F32 maxDistance, F32 initDistance, bool ownClientObj, Point3F offset, bool locked )",
    "Set the camera to orbit around the given object, or if none is given, around the given "
    "point.\n",
    false, &kNoOffset, false);
// It has the same three defaults as setOrbitMode, but the object is required: null gives false and
// leaves the camera as it was.
ENGINE_EXPORT_METHOD(Camera, setOrbitObject, cameraSetOrbitObject,
                     "virtual bool setOrbitObject( GameBase* orbitObject, VectorF rotation, F32 minDistance, "
                     "F32 maxDistance, F32 initDistance, bool ownClientObject, Point3F offset, bool locked )",
                     "Set the camera to orbit around a given object.\n", false, &kNoOffset, false);
// There are only two defaults here, offset and locked, since this form has no ownership parameter.
ENGINE_EXPORT_METHOD(Camera, setOrbitPoint, cameraSetOrbitPoint,
                     "virtual void setOrbitPoint( TransformF orbitPoint, F32 minDistance, F32 maxDistance, "
                     "F32 initDistance, Point3F offset, bool locked )",
                     "Set the camera to orbit around a given point.\n", &kNoOffset, false);
// A caller may leave out the offset; the object has no default.
ENGINE_EXPORT_METHOD(Camera, setTrackObject, cameraSetTrackObject,
                     "virtual bool setTrackObject( GameBase* trackObject, Point3F offset )",
                     "Set the camera to track a given object.\n", &kNoOffset);
ENGINE_EXPORT_METHOD0(
    Camera, setEditOrbitMode, cameraSetEditOrbitMode, "virtual void setEditOrbitMode()",
    "Set the editor camera to orbit around a point set with Camera::setEditOrbitPoint().\n");
ENGINE_EXPORT_METHOD0(Camera, setFlyMode, cameraSetFlyMode, "virtual void setFlyMode()",
                      "Set the camera to fly freely.\n");
ENGINE_EXPORT_METHOD0(Camera, setNewtonFlyMode, cameraSetNewtonFlyMode, "virtual void setNewtonFlyMode()",
                      "Set the camera to fly freely, but with ease-in and ease-out.\n");
ENGINE_EXPORT_METHOD0(Camera, isRotationDamped, cameraIsRotationDamped, "virtual bool isRotationDamped()",
                      "Is this a Newton Fly mode camera with damped rotation?\n");
ENGINE_EXPORT_METHOD0(Camera, getAngularVelocity, cameraGetAngularVelocity,
                      "virtual VectorF getAngularVelocity()",
                      "Get the angular velocity for a Newton mode camera.\n");
ENGINE_EXPORT_METHOD(Camera, setAngularVelocity, cameraSetAngularVelocity,
                     "virtual void setAngularVelocity( VectorF velocity )",
                     "Set the angular velocity for a Newton mode camera.\n"
                     "@note Only used when Camera is in Newton mode.\n");
ENGINE_EXPORT_METHOD(Camera, setAngularForce, cameraSetAngularForce,
                     "virtual void setAngularForce( F32 force )",
                     "Set the angular force for a Newton mode camera.\n"
                     "@note Only used when Camera is in Newton mode.\n");
ENGINE_EXPORT_METHOD(Camera, setAngularDrag, cameraSetAngularDrag, "virtual void setAngularDrag( F32 drag )",
                     "Set the angular drag for a Newton mode camera.\n"
                     "@note Only used when Camera is in Newton mode.\n");
ENGINE_EXPORT_METHOD(
    Camera, setMass, cameraSetMass, "virtual void setMass( F32 mass )",
    "Set the mass for a Newton mode camera.\n@note Only used when Camera is in Newton mode.\n");
ENGINE_EXPORT_METHOD0(Camera, getVelocity, cameraGetVelocity, "virtual VectorF getVelocity()",
                      "Get the velocity for the camera.\n");
ENGINE_EXPORT_METHOD(Camera, setVelocity, cameraSetVelocity, "virtual void setVelocity( VectorF velocity )",
                     "Set the velocity for the camera.\n");
ENGINE_EXPORT_METHOD(
    Camera, setDrag, cameraSetDrag, "virtual void setDrag( F32 drag )",
    "Set the drag for a Newton mode camera.\n@note Only used when Camera is in Newton mode.\n");
ENGINE_EXPORT_METHOD(Camera, setFlyForce, cameraSetFlyForce, "virtual void setFlyForce( F32 force )",
                     "Set the force applied to a Newton mode camera while moving.\n"
                     "@note Only used when Camera is in Newton mode.\n");
// Until this is called the multiplier is 2, the field's initial value; the brake multiplier starts
// at 2 as well.
ENGINE_EXPORT_METHOD(Camera, setSpeedMultiplier, cameraSetSpeedMultiplier,
                     "virtual void setSpeedMultiplier( F32 multiplier )",
                     "Set the Newton mode camera speed multiplier when trigger[0] is active.\n");
ENGINE_EXPORT_METHOD(Camera, setBrakeMultiplier, cameraSetBrakeMultiplier,
                     "virtual void setBrakeMultiplier( F32 multiplier )",
                     "Set the Newton mode camera brake multiplier when trigger[1] is active.\n");
ENGINE_EXPORT_METHOD0(Camera, isEditOrbitMode, cameraIsEditOrbitMode, "virtual bool isEditOrbitMode()",
                      "Is the camera in edit orbit mode?\n");
ENGINE_EXPORT_METHOD(Camera, setValidEditOrbitPoint, cameraSetValidEditOrbitPoint,
                     "virtual void setValidEditOrbitPoint( bool validPoint )",
                     "Set if there is a valid editor camera orbit point.\n");
ENGINE_EXPORT_METHOD(Camera, setEditOrbitPoint, cameraSetEditOrbitPoint,
                     "virtual void setEditOrbitPoint( Point3F point )",
                     "Set the editor camera's orbit point.\n");
ENGINE_EXPORT_METHOD(Camera, autoFitRadius, cameraAutoFitRadius, "virtual void autoFitRadius( F32 radius )",
                     "Move the camera to fully view the given radius.\n");
ENGINE_EXPORT_METHOD(Camera, lookAt, cameraLookAt, "virtual void lookAt( Point3F point )",
                     "Point the camera at the specified position.  Does not work in Orbit or Track modes.\n");

// Both classes get a create export and a type export; the datablock needs no method exports, as it
// adds nothing of its own to ShapeBaseData.
ENGINE_EXPORT_CREATE(Camera);
ENGINE_EXPORT_STATIC_GET_TYPE(Camera);
ENGINE_EXPORT_CREATE(CameraData);
ENGINE_EXPORT_STATIC_GET_TYPE(CameraData);

// ---- Script methods ----

ConsoleMethod(Camera, getMode, const char*, 0, 0, "Returns the current camera control mode.")
{
    // The text comes from cameraModeName, which returns an empty string for a value outside the
    // mode range.
    return cameraModeName(asCamera(object)->getMode());
}
ConsoleMethod(Camera, getPosition, const char*, 0, 0, "Get the camera's position in the world.")
{
    return toScriptText(asCamera(object)->getCameraPosition());
}
ConsoleMethod(Camera, getRotation, const char*, 0, 0, "Get the camera's Euler rotation in radians.")
{
    return toScriptText(asCamera(object)->getRotation());
}
// The two numbers are the least and greatest argument count. The first two places of argv are not
// the caller's, so 3, 3 means exactly one argument, found at argv[2].
ConsoleMethod(
    Camera, setRotation, void, 3, 3,
    "(Point3F rot) Set the camera's Euler rotation in radians. Rotation around the Y axis is ignored")
{
    asCamera(object)->setRotation(cameraPointArg(argv[2].getText()));
}
ConsoleMethod(Camera, getOffset, const char*, 0, 0,
              "Get the camera's offset from its orbit or tracking point.")
{
    return toScriptText(asCamera(object)->getOffset());
}
ConsoleMethod(Camera, setOffset, void, 3, 3, "(Point3F offset) Set the camera's offset.")
{
    asCamera(object)->setOffset(cameraPointArg(argv[2].getText()));
}
ConsoleMethod(
    Camera, setOrbitMode, void, 7, 10,
    "(GameBase orbitObject, TransformF orbitPoint, F32 minDistance, F32 maxDistance, F32 initDistance, "
    "bool ownClientObj=false, Point3F offset=0 0 0, bool locked=false) Set the camera to orbit around "
    "the given object, or if none is given, around the given point.")
{
    // Five arguments are required and three optional, so argc runs from 7 to 10. An optional
    // argument is read only after argc shows it is there: with argc 8 the ownership flag comes
    // from argv[7], the offset is zero and locked is false. To set locked, a script must therefore
    // give the two before it as well.
    cameraSetOrbitMode(asCamera(object), cameraObjectArg(argv[2].getText()),
                       cameraTransformArg(argv[3].getText()), cameraFloatArg(argv[4].getText()),
                       cameraFloatArg(argv[5].getText()), cameraFloatArg(argv[6].getText()),
                       argc > 7 && cameraBoolArg(argv[7].getText()),
                       argc > 8 ? cameraPointArg(argv[8].getText()) : Point3F(0.0f, 0.0f, 0.0f),
                       argc > 9 && cameraBoolArg(argv[9].getText()));
}
ConsoleMethod(Camera, setOrbitObject, bool, 7, 10,
              "(GameBase orbitObject, VectorF rotation, F32 minDistance, F32 maxDistance, F32 initDistance, "
              "bool ownClientObject=false, Point3F offset=0 0 0, bool locked=false) Set the camera to orbit "
              "around a given object.")
{
    // The second argument is a plain triple of Euler angles, not a transform as in setOrbitMode.
    // An object name that finds nothing arrives as null, which logs an error and returns false.
    return cameraSetOrbitObject(asCamera(object), cameraObjectArg(argv[2].getText()),
                                cameraPointArg(argv[3].getText()), cameraFloatArg(argv[4].getText()),
                                cameraFloatArg(argv[5].getText()), cameraFloatArg(argv[6].getText()),
                                argc > 7 && cameraBoolArg(argv[7].getText()),
                                argc > 8 ? cameraPointArg(argv[8].getText()) : Point3F(0.0f, 0.0f, 0.0f),
                                argc > 9 && cameraBoolArg(argv[9].getText()));
}
ConsoleMethod(
    Camera, setOrbitPoint, void, 6, 8,
    "(TransformF orbitPoint, F32 minDistance, F32 maxDistance, F32 initDistance, Point3F offset=0 0 0, "
    "bool locked=false) Set the camera to orbit around a given point.")
{
    // Without the object and the ownership flag the places move up: the offset is argv[6] and
    // locked argv[7], against argv[8] and argv[9] in setOrbitMode.
    cameraSetOrbitPoint(asCamera(object), cameraTransformArg(argv[2].getText()),
                        cameraFloatArg(argv[3].getText()), cameraFloatArg(argv[4].getText()),
                        cameraFloatArg(argv[5].getText()),
                        argc > 6 ? cameraPointArg(argv[6].getText()) : Point3F(0.0f, 0.0f, 0.0f),
                        argc > 7 && cameraBoolArg(argv[7].getText()));
}
ConsoleMethod(Camera, setTrackObject, bool, 3, 4,
              "(GameBase trackObject, Point3F offset=0 0 0) Set the camera to track a given object.")
{
    // With argc 3 only the object was given and the offset is zero. An object that cannot be found
    // gives false, with the warning coming from the camera.
    return asCamera(object)->setTrackObject(cameraObjectArg(argv[2].getText()),
                                            argc > 3 ? cameraPointArg(argv[3].getText())
                                                     : Point3F(0.0f, 0.0f, 0.0f));
}
ConsoleMethod(Camera, setEditOrbitMode, void, 0, 0,
              "Set the editor camera to orbit around a point set with Camera::setEditOrbitPoint().")
{
    // This takes no point: the point and its valid flag are set through their own methods.
    asCamera(object)->setEditOrbitMode();
}
ConsoleMethod(Camera, setFlyMode, void, 0, 0, "Set the camera to fly freely.")
{
    asCamera(object)->setFlyMode();
}
ConsoleMethod(Camera, setNewtonFlyMode, void, 0, 0,
              "Set the camera to fly freely, but with ease-in and ease-out.")
{
    asCamera(object)->setNewtonFlyMode();
}
ConsoleMethod(Camera, isRotationDamped, bool, 0, 0, "Is this a Newton Fly mode camera with damped rotation?")
{
    return asCamera(object)->isRotationDamped();
}
ConsoleMethod(Camera, getAngularVelocity, const char*, 0, 0,
              "Get the angular velocity for a Newton mode camera.")
{
    return toScriptText(asCamera(object)->getAngularVelocity());
}
ConsoleMethod(Camera, setAngularVelocity, void, 3, 3,
              "(VectorF velocity) Set the angular velocity for a Newton mode camera.")
{
    asCamera(object)->setAngularVelocity(cameraPointArg(argv[2].getText()));
}
ConsoleMethod(Camera, setAngularForce, void, 3, 3,
              "(F32 force) Set the angular force for a Newton mode camera.")
{
    // A text that does not start with a number sets the force to 0, as strtod returns it; the same
    // holds for the other numeric setters here.
    asCamera(object)->setAngularForce(cameraFloatArg(argv[2].getText()));
}
ConsoleMethod(Camera, setAngularDrag, void, 3, 3, "(F32 drag) Set the angular drag for a Newton mode camera.")
{
    asCamera(object)->setAngularDrag(cameraFloatArg(argv[2].getText()));
}
ConsoleMethod(Camera, setMass, void, 3, 3, "(F32 mass) Set the mass for a Newton mode camera.")
{
    asCamera(object)->setMass(cameraFloatArg(argv[2].getText()));
}
ConsoleMethod(Camera, getVelocity, const char*, 0, 0, "Get the velocity for the camera.")
{
    return toScriptText(asCamera(object)->getVelocity());
}
ConsoleMethod(Camera, setVelocity, void, 3, 3, "(VectorF velocity) Set the velocity for the camera.")
{
    asCamera(object)->setVelocity(cameraPointArg(argv[2].getText()));
}
ConsoleMethod(Camera, setDrag, void, 3, 3, "(F32 drag) Set the drag for a Newton mode camera.")
{
    asCamera(object)->setDrag(cameraFloatArg(argv[2].getText()));
}
ConsoleMethod(Camera, setFlyForce, void, 3, 3,
              "(F32 force) Set the force applied to a Newton mode camera while moving.")
{
    // The field starts at 500, so a script that never calls this still gets a moving force in the
    // Newton mode.
    asCamera(object)->setFlyForce(cameraFloatArg(argv[2].getText()));
}
ConsoleMethod(Camera, setSpeedMultiplier, void, 3, 3,
              "(F32 multiplier) Set the Newton mode camera speed multiplier when trigger[0] is active.")
{
    asCamera(object)->setSpeedMultiplier(cameraFloatArg(argv[2].getText()));
}
ConsoleMethod(Camera, setBrakeMultiplier, void, 3, 3,
              "(F32 multiplier) Set the Newton mode camera brake multiplier when trigger[1] is active.")
{
    asCamera(object)->setBrakeMultiplier(cameraFloatArg(argv[2].getText()));
}
ConsoleMethod(Camera, isEditOrbitMode, bool, 0, 0, "Is the camera in edit orbit mode?")
{
    return asCamera(object)->isEditOrbitMode();
}
ConsoleMethod(Camera, setValidEditOrbitPoint, void, 3, 3,
              "(bool validPoint) Set if there is a valid editor camera orbit point.")
{
    // The text goes through the engine's own rule for booleans, the same one used for the
    // ownership and locked arguments above.
    asCamera(object)->setValidEditOrbitPoint(cameraBoolArg(argv[2].getText()));
}
ConsoleMethod(Camera, setEditOrbitPoint, void, 3, 3, "(Point3F point) Set the editor camera's orbit point.")
{
    // The argument is one text holding all three coordinates, not three arguments, so the count
    // stays at one.
    asCamera(object)->setEditOrbitPoint(cameraPointArg(argv[2].getText()));
}
ConsoleMethod(Camera, autoFitRadius, void, 3, 3,
              "(F32 radius) Move the camera to fully view the given radius.")
{
    asCamera(object)->autoFitRadius(cameraFloatArg(argv[2].getText()));
}
ConsoleMethod(Camera, lookAt, void, 3, 3,
              "(Point3F point) Point the camera at the specified position.  Does not work in Orbit or Track "
              "modes.")
{
    asCamera(object)->lookAt(cameraPointArg(argv[2].getText()));
}
