// ScenePolyhedralObject: a scene object (a space, most often) whose shape is
// a convex polyhedron in object space rather than its box. Level files and
// the editor give the polyhedron through the "plane", "point" and "edge"
// fields, one entry per field set; an object given no planes registers as
// its object box (-0.5..0.5 on every axis unless the class sets another).
//
// The planes face into the solid, in memory as in the level text and the
// ghost update: a point is inside when its distance to every plane is at
// least 0.
//
// Contract: main thread only. isPointInside counts the polyhedron's faces
// as inside; a default box answers SceneObject's half-open box test. Lists
// hold at most 255 entries (the ghost update's 8-bit counts); edges naming
// a missing point or face are dropped at registration and on receipt.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleObject.h"
#include "console/engine/consoleTypes.h"
#include "console/sim/simObject.h"
#include "core/stream/bitStream.h"
#include "core/stream/stream.h"
#include "core/util/str.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "scene/polyhedron.h"
#include "scene/sceneSpace.h"

/// A non-owning view of a polyhedron's three lists; valid until they change.
struct PolyhedronView
{
    std::uint32_t numPlanes = 0;
    const Plane3F* planes = nullptr;
    std::uint32_t numPoints = 0;
    const Point3F* points = nullptr;
    std::uint32_t numEdges = 0;
    const PolyhedronEdge* edges = nullptr;
};

/// How other code reads a polyhedral object's shape (planes face inward;
/// negate them for the outward faces of a solid).
class IScenePolyhedralObject
{
public:
    virtual ~IScenePolyhedralObject() = default;
    virtual PolyhedronView getPolyhedronView() const = 0;
};

template <class Base, class PolyhedronType = PolyhedronImpl>
class ScenePolyhedralObject : public Base, public IScenePolyhedralObject
{
    using Parent = Base;

public:
    /// Dirty bit of the polyhedron in the ghost update: the first one the
    /// base leaves free (0x20 over a plain space, 0x80 over a zone).
    static constexpr std::uint32_t PolyhedronMask = Base::NextFreeMask;
    static constexpr std::uint32_t NextFreeMask = PolyhedronMask << 1;
    /// Entries a list may hold: the ghost update counts them in 8 bits.
    static constexpr std::uint32_t kMaxListEntries = 255;

    ScenePolyhedralObject()
    {
        this->setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    }

    const PolyhedronType& getPolyhedron() const { return mPolyhedron; }
    /// The object-space polyhedron (planes facing inward); takes effect at
    /// once: edges naming nothing are dropped and the object box becomes the
    /// bounds of the points. Without planes or points it is the object box.
    void setPolyhedron(const PolyhedronType& polyhedron)
    {
        mPolyhedron = polyhedron;
        mPolyhedron.dropInvalidEdges();
        if (mPolyhedron.mPlaneList.empty() || mPolyhedron.mPointList.empty())
            buildFromObjectBox();
        else
        {
            mIsBox = false;
            Box3F box;
            box.enclosePoints(mPolyhedron.mPointList.address(), mPolyhedron.mPointList.size());
            this->setObjBox(box);
        }
        this->markDirtyBits(PolyhedronMask);
        onPolyhedronChanged();
    }
    /// True while the shape is the default box.
    bool usesDefaultBox() const { return mIsBox; }

    PolyhedronView getPolyhedronView() const override
    {
        PolyhedronView view;
        view.numPlanes = mPolyhedron.mPlaneList.size();
        view.planes = mPolyhedron.mPlaneList.address();
        view.numPoints = mPolyhedron.mPointList.size();
        view.points = mPolyhedron.mPointList.address();
        view.numEdges = mPolyhedron.mEdgeList.size();
        view.edges = mPolyhedron.mEdgeList.address();
        return view;
    }

    /// The polyhedron fields in group "Internal", then the base's fields.
    static void registerPolyhedronFields()
    {
        ConsoleObject::beginFieldGroup("Internal");
        const std::int32_t offset = fieldOffset(&ScenePolyhedralObject::mFieldText);
        ConsoleObject::addGuardedField("plane", TypeRealString, offset, &setPlaneField, &getEmptyField,
                                       nullptr, 1, "For internal use only.", 1);
        ConsoleObject::addGuardedField("point", TypeRealString, offset, &setPointField, &getEmptyField,
                                       nullptr, 1, "For internal use only.", 1);
        ConsoleObject::addGuardedField("edge", TypeRealString, offset, &setEdgeField, &getEmptyField, nullptr,
                                       1, "For internal use only.", 1);
        ConsoleObject::endFieldGroup("Internal");
        Base::registerFields();
    }
    static void registerFields() { registerPolyhedronFields(); }

    bool onAdd() override
    {
        if (mPolyhedron.mPlaneList.empty() || mPolyhedron.mPointList.empty())
        {
            if (!mPolyhedron.mPlaneList.empty())
                Con::warnLine("%s: a polyhedron with planes but no points; using the default box",
                              this->getClassName());
            buildFromObjectBox();
        }
        else
        {
            mIsBox = false;
            mPolyhedron.dropInvalidEdges();
            Box3F box;
            box.enclosePoints(mPolyhedron.mPointList.address(), mPolyhedron.mPointList.size());
            this->setObjBox(box);
        }
        onPolyhedronChanged();
        return Parent::onAdd();
    }

    bool fieldWriteFilter(InternedString slotName, const char* value) override
    {
        const char* name = slotName.c_str();
        if (name && (strcasecmp(name, "plane") == 0 || strcasecmp(name, "point") == 0 ||
                     strcasecmp(name, "edge") == 0))
            return false;
        return Parent::fieldWriteFilter(slotName, value);
    }

    void writeFieldLines(Stream& stream, std::uint32_t tabStop) override
    {
        Parent::writeFieldLines(stream, tabStop);
        if (mIsBox)
            return;
        stream.write(2, "\r\n");
        char line[1024];
        for (const Plane3F& plane : mPolyhedron.mPlaneList)
            writeLine(stream, tabStop, line,
                      std::snprintf(line, sizeof(line), "plane = \"%g %g %g %g\";", plane.x, plane.y, plane.z,
                                    plane.d));
        for (const Point3F& point : mPolyhedron.mPointList)
            writeLine(stream, tabStop, line,
                      std::snprintf(line, sizeof(line), "point = \"%g %g %g\";", point.x, point.y, point.z));
        for (const PolyhedronEdge& edge : mPolyhedron.mEdgeList)
            writeLine(stream, tabStop, line,
                      std::snprintf(line, sizeof(line), "edge = \"%i %i %i %i\";",
                                    static_cast<int>(edge.face[0]), static_cast<int>(edge.face[1]),
                                    static_cast<int>(edge.vertex[0]), static_cast<int>(edge.vertex[1])));
    }

    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override
    {
        const std::uint32_t retMask = Parent::packUpdate(connection, mask, stream);
        if (stream->writeFlag(!mIsBox && (mask & PolyhedronMask)))
        {
            // The lists never exceed the 8-bit counts (the setters refuse more).
            stream->writeInt(static_cast<std::int32_t>(mPolyhedron.mPlaneList.size() & 0xff), 8);
            for (const Plane3F& plane : mPolyhedron.mPlaneList)
            {
                stream->write(plane.x);
                stream->write(plane.y);
                stream->write(plane.z);
                stream->write(plane.d);
            }
            stream->writeInt(static_cast<std::int32_t>(mPolyhedron.mPointList.size() & 0xff), 8);
            for (const Point3F& point : mPolyhedron.mPointList)
            {
                stream->write(point.x);
                stream->write(point.y);
                stream->write(point.z);
            }
            stream->writeInt(static_cast<std::int32_t>(mPolyhedron.mEdgeList.size() & 0xff), 8);
            for (const PolyhedronEdge& edge : mPolyhedron.mEdgeList)
            {
                stream->writeInt(static_cast<std::int32_t>(edge.face[0] & 0xff), 8);
                stream->writeInt(static_cast<std::int32_t>(edge.face[1] & 0xff), 8);
                stream->writeInt(static_cast<std::int32_t>(edge.vertex[0] & 0xff), 8);
                stream->writeInt(static_cast<std::int32_t>(edge.vertex[1] & 0xff), 8);
            }
        }
        return retMask;
    }

    void unpackUpdate(NetConnection* connection, BitStream* stream) override
    {
        Parent::unpackUpdate(connection, stream);
        if (!stream->readFlag())
            return;
        // Past the end of the stream entries read as zero.
        mPolyhedron.mPlaneList.setSize(static_cast<std::uint32_t>(stream->readInt(8)) & 0xff);
        for (Plane3F& plane : mPolyhedron.mPlaneList)
        {
            float v[4] = {};
            (void)(stream->read(&v[0]) && stream->read(&v[1]) && stream->read(&v[2]) && stream->read(&v[3]));
            plane = Plane3F(v[0], v[1], v[2], v[3]);
        }
        mPolyhedron.mPointList.setSize(static_cast<std::uint32_t>(stream->readInt(8)) & 0xff);
        for (Point3F& point : mPolyhedron.mPointList)
        {
            point = Point3F(0, 0, 0);
            (void)(stream->read(&point.x) && stream->read(&point.y) && stream->read(&point.z));
        }
        mPolyhedron.mEdgeList.setSize(static_cast<std::uint32_t>(stream->readInt(8)) & 0xff);
        for (PolyhedronEdge& edge : mPolyhedron.mEdgeList)
        {
            edge.face[0] = static_cast<std::uint32_t>(stream->readInt(8));
            edge.face[1] = static_cast<std::uint32_t>(stream->readInt(8));
            edge.vertex[0] = static_cast<std::uint32_t>(stream->readInt(8));
            edge.vertex[1] = static_cast<std::uint32_t>(stream->readInt(8));
        }
        mPolyhedron.dropInvalidEdges();
        // A received polyhedron takes effect at once, also on a ghost that
        // is registered already.
        if (!mPolyhedron.mPlaneList.empty() && !mPolyhedron.mPointList.empty())
        {
            mIsBox = false;
            Box3F box;
            box.enclosePoints(mPolyhedron.mPointList.address(), mPolyhedron.mPointList.size());
            this->setObjBox(box);
        }
        onPolyhedronChanged();
    }

    /// The point in the object's scaled, oriented polyhedron.
    bool isPointInside(const Point3F& point) const override
    {
        if (mIsBox)
            return Parent::isPointInside(point);
        Point3F local;
        this->getWorldTransform().mulP(point, local);
        const Point3F& scale = this->getScale();
        for (std::uint32_t i = 0; i < 3; ++i)
            local[i] = scale[i] != 0.0f ? local[i] / scale[i] : local[i];
        for (const Plane3F& plane : mPolyhedron.mPlaneList)
            if (!(plane.distToPlane(local) >= 0.0f))
                return false;
        return true;
    }

    /// The box drawing while the shape is the default box, else the
    /// polyhedron's faces and then its edges.
    void renderObject(DelegateRenderInst* inst, SceneRenderState* state,
                      BaseMatInstance* overrideMat) override
    {
        if (overrideMat)
            return;
        if (mIsBox)
        {
            Parent::renderObject(inst, state, overrideMat);
            return;
        }
        GFXDevice* device = GFXDevice::get();
        if (this->getEditorMaterialInstance() || !device)
            return;
        device->pushWorldMatrix();
        MatrixF objectToWorld = this->getRenderTransform();
        objectToWorld.scale(this->getScale());
        device->multiplyWorldMatrix(objectToWorld);
        GFXStateBlockSpec spec = Base::getEditorStateBlock();
        GFXDrawHelper* draw = device->getDrawHelper();
        draw->drawSolidPolyhedron(spec, mPolyhedron, this->getEditorColor());
        spec.fillMode = GFXFillWireframe;
        draw->drawWirePolyhedron(spec, mPolyhedron, this->getEditorWireColor());
        device->popWorldMatrix();
    }

protected:
    /// The polyhedron becomes the object box (inward planes).
    void buildFromObjectBox()
    {
        mIsBox = true;
        mPolyhedron.makeBox(MatrixF(true), this->getObjBox());
    }

    /// Called after every change of the lists; classes that cache derived
    /// data mark it stale here.
    virtual void onPolyhedronChanged() {}

    PolyhedronType mPolyhedron;
    bool mIsBox = true;

private:
    /// Never holds text: the fields read as empty and store nothing.
    String mFieldText;

    static const char* getEmptyField(void*, const char*) { return ""; }

    static void writeLine(Stream& stream, std::uint32_t tabStop, const char* line, int length)
    {
        for (std::uint32_t i = 0; i < tabStop; ++i)
            stream.write(3, "   ");
        if (length > 0)
            stream.write(static_cast<std::uint32_t>(length < 1024 ? length : 1023), line);
        stream.write(2, "\r\n");
    }

    /// Common part of the three setters: room in the list, then the entry.
    template <class List, class Entry>
    static bool appendEntry(void* object, List list, const Entry& entry, const char* field)
    {
        auto* self = static_cast<ScenePolyhedralObject*>(static_cast<SimObject*>(object));
        auto& entries = self->mPolyhedron.*list;
        if (entries.size() >= kMaxListEntries)
        {
            Con::errorLine("%s: no more than %u \"%s\" entries", self->getClassName(), kMaxListEntries,
                           field);
            return false;
        }
        entries.push_back(entry);
        self->markDirtyBits(PolyhedronMask);
        self->mIsBox = false;
        self->onPolyhedronChanged();
        return false;
    }

    static bool badText(void* object, const char* field, const char* data)
    {
        Con::errorLine("%s: bad \"%s\" value \"%s\"", static_cast<SimObject*>(object)->getClassName(), field,
                       data ? data : "");
        return false;
    }

    static bool setPlaneField(void* object, const char*, const char* data)
    {
        float v[4];
        char rest = 0;
        if (!data || std::sscanf(data, "%g %g %g %g %c", &v[0], &v[1], &v[2], &v[3], &rest) != 4 ||
            !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]) || !std::isfinite(v[3]))
            return badText(object, "plane", data);
        return appendEntry(object, &PolyhedronType::mPlaneList, Plane3F(v[0], v[1], v[2], v[3]), "plane");
    }

    static bool setPointField(void* object, const char*, const char* data)
    {
        float v[3];
        char rest = 0;
        if (!data || std::sscanf(data, "%g %g %g %c", &v[0], &v[1], &v[2], &rest) != 3 ||
            !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
            return badText(object, "point", data);
        return appendEntry(object, &PolyhedronType::mPointList, Point3F(v[0], v[1], v[2]), "point");
    }

    static bool setEdgeField(void* object, const char*, const char* data)
    {
        int v[4];
        char rest = 0;
        if (!data || std::sscanf(data, "%i %i %i %i %c", &v[0], &v[1], &v[2], &v[3], &rest) != 4 ||
            v[0] < 0 || v[1] < 0 || v[2] < 0 || v[3] < 0)
            return badText(object, "edge", data);
        PolyhedronEdge edge;
        edge.face[0] = static_cast<std::uint32_t>(v[0]);
        edge.face[1] = static_cast<std::uint32_t>(v[1]);
        edge.vertex[0] = static_cast<std::uint32_t>(v[2]);
        edge.vertex[1] = static_cast<std::uint32_t>(v[3]);
        return appendEntry(object, &PolyhedronType::mEdgeList, edge, "edge");
    }
};
