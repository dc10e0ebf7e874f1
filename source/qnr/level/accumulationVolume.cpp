// Accumulation volumes: the texture field, the process-wide lists of client
// volumes and receivers, and the reassignment of textures.
#include "qnr/level/accumulationVolume.h"

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxTextureProfile.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kAccumulationVolumeDoc =
    "@brief A volume that gives the objects inside it an accumulation texture (snow, sand, moss) that "
    "materials with accumulation enabled blend in.\n\n@ingroup enviroMisc";

/// The client volumes in registration order, and the objects that can take
/// their texture; shared by every client of the process.
Vector<WeakRefPtr<AccumulationVolume>>& volumeList()
{
    // Built on the first call, so code running during static initialisation can use the list
    // whatever the order of the source files. Its weak entries keep no volume alive.
    static Vector<WeakRefPtr<AccumulationVolume>> list;
    return list;
}

Vector<WeakRefPtr<SceneObject>>& receiverList()
{
    static Vector<WeakRefPtr<SceneObject>> list;
    return list;
}

/// Drops the entries whose object is gone, keeping the order of the rest.
template <class T>
void dropDead(Vector<WeakRefPtr<T>>& list)
{
    // Runs from the end because an erase moves the later entries down: those have been visited
    // already, so none is skipped. With A, dead, dead, B the indices 2 and 1 are erased and A, B
    // remain. An empty list ends the loop before the unsigned index can be used.
    for (std::uint32_t i = list.size(); i-- > 0;)
        if (!list[i].getPointer())
            list.erase(i);
}

/// The texture of the last listed volume that holds the object's origin,
/// or the zero texture.
GFXTextureObject* textureFor(const SceneObject& object)
{
    GFXTextureObject* texture = GFXTexHandle::ZERO.getPointer();
    const Point3F position = object.getPosition();
    // There is no early exit: a later holder overwrites an earlier one. If the first and third of
    // three volumes hold the point, the third one's texture is returned.
    for (const WeakRefPtr<AccumulationVolume>& volume : volumeList())
        if (volume.getPointer() && volume->isPointInside(position))
            texture = volume->getAccuTexture();
    return texture;
}
} // namespace

ConcreteClassRep<AccumulationVolume>
    AccumulationVolume::sClassRep("AccumulationVolume", "TypeAccumulationVolume", &SceneObject::sClassRep,
                                  "3D Scene",
                                  "Allows objects in an area to have accumulation effect applied.",
                                  AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* AccumulationVolume::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<AccumulationVolume, _Private::_ConcreteClassBase<AccumulationVolume>>>
        sType("AccumulationVolume", &EngineExportScope::root(), kAccumulationVolumeDoc,
              SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* AccumulationVolume::getType() const
{
    return staticGetType();
}

AccumulationVolume::AccumulationVolume()
{
    updateWorldBox();
}

void AccumulationVolume::registerFields()
{
    // Assignments from script go through the setter, so that they also load the texture and update
    // the receivers instead of only changing the stored name.
    addGuardedField("texture", TypeStringFilename, fieldOffset(&AccumulationVolume::mTextureFile),
                    &AccumulationVolume::setTextureField, &AccumulationVolume::getTextureField,
                    "Accumulation texture.");
    Parent::registerPolyhedronFields();
}

bool AccumulationVolume::setTextureField(void* object, const char* index, const char* data)
{
    static_cast<AccumulationVolume*>(object)->setTexture(String(data ? data : ""));
    // False because setTexture has already stored the name; nothing is left for the field code to
    // write.
    return false;
}

const char* AccumulationVolume::getTextureField(void* object, const char* data)
{
    return static_cast<AccumulationVolume*>(object)->mTextureFile.c_str();
}

void AccumulationVolume::setTexture(const String& name)
{
    // The name is kept on both sides: a server needs it for packUpdate even though it loads
    // nothing.
    mTextureFile = name;
    if (isClientObject() && !name.isEmpty())
    {
        mAccuTexture.setFromFile(name, &GFXDefaultStaticDiffuseProfile, "AccumulationVolume::mAccuTexture");
        // A failed load is only reported; the name stays set. It is made printable first because
        // on a client it usually arrives from the server through unpackUpdate.
        if (mAccuTexture.isNull())
            Con::warnLine("AccumulationVolume::setTexture - Unable to load texture: %s",
                          NetConnection::printablePeerText(name.c_str()).c_str());
    }
    // Receivers hold the texture chosen at the last pass, so a newly loaded one reaches them only
    // through another pass.
    reassignAll();
}

bool AccumulationVolume::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (isClientObject())
    {
        // Appending gives this volume priority over those listed earlier wherever they overlap.
        volumeList().push_back(WeakRefPtr<AccumulationVolume>(this));
        reassignAll();
    }
    return true;
}

void AccumulationVolume::onRemove()
{
    if (isClientObject())
    {
        // The volume must leave the list before the pass below, or receivers inside it would be
        // given its texture again. One erase is enough, since onAdd lists it once.
        Vector<WeakRefPtr<AccumulationVolume>>& volumes = volumeList();
        for (std::uint32_t i = 0; i < volumes.size(); ++i)
            if (volumes[i].getPointer() == this)
            {
                volumes.erase(i);
                break;
            }
        reassignAll();
    }
    Parent::onRemove();
}

void AccumulationVolume::setTransform(const MatrixF& transform)
{
    // SceneSpace marks the transform bit on servers.
    Parent::setTransform(transform);
    // Must follow the parent call, so that the inside tests run against the new placement.
    reassignAll();
}

void AccumulationVolume::inspectPostApply()
{
    Parent::inspectPostApply();
    // Sets every bit, TextureMask included, so an edit in the inspector resends the texture name
    // with the rest.
    markDirtyBits(0xffffffffu);
}

std::uint32_t AccumulationVolume::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t retMask = Parent::packUpdate(connection, mask, stream);
    // The flag is written even when the name is not; unpackUpdate reads flag and name in this
    // order, after the parent's data.
    if (stream->writeFlag(mask & TextureMask))
        stream->writeString(mTextureFile);
    return retMask;
}

void AccumulationVolume::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->readFlag())
    {
        String name;
        stream->readString(name);
        setTexture(name);
    }
}

void AccumulationVolume::reassignAll()
{
    // Both lists are purged first because the loop below dereferences each receiver unchecked. The
    // cost is receivers times volumes: 200 receivers and 5 volumes make 1000 inside tests.
    dropDead(volumeList());
    dropDead(receiverList());
    for (const WeakRefPtr<SceneObject>& receiver : receiverList())
        receiver->accumulationTexture = textureFor(*receiver);
}

void AccumulationVolume::addReceiver(SceneObject* object)
{
    // Duplicates are not filtered, so an object added twice must be removed twice. Null adds
    // nothing, but the pass still runs.
    if (object)
        receiverList().push_back(WeakRefPtr<SceneObject>(object));
    reassignAll();
}

void AccumulationVolume::removeReceiver(SceneObject* object)
{
    Vector<WeakRefPtr<SceneObject>>& receivers = receiverList();
    for (std::uint32_t i = 0; i < receivers.size(); ++i)
        if (receivers[i].getPointer() == object)
        {
            receivers.erase(i);
            break;
        }
    // The removed object is no longer visited, so it keeps the texture it was last given.
    reassignAll();
}

void AccumulationVolume::assignTexture(SceneObject* object)
{
    // Works for objects that are not listed as receivers as well, and leaves the list as it is.
    if (object)
        object->accumulationTexture = textureFor(*object);
}

std::uint32_t AccumulationVolume::getVolumeCount()
{
    // Purged first, so that the size counts only living volumes.
    dropDead(volumeList());
    return volumeList().size();
}

std::uint32_t AccumulationVolume::getReceiverCount()
{
    dropDead(receiverList());
    return receiverList().size();
}

std::int32_t TypeAccumulationVolumeRef = -1;

namespace
{
SimObjectRefConsoleBaseType<AccumulationVolume> gTypeAccumulationVolumeRef(&TypeAccumulationVolumeRef,
                                                                           "TypeAccumulationVolumeRef");
} // namespace

ENGINE_EXPORT_CREATE(AccumulationVolume);
ENGINE_EXPORT_STATIC_GET_TYPE(AccumulationVolume);
