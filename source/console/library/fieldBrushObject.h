// FieldBrushObject: the editors' clipboard for static fields. It lists the
// field groups and fields of an object's class, copies chosen fields of one
// object onto itself as dynamic fields named "_fieldBrush_<field>", and
// pastes them onto other objects, which take the fields they share by name.
//
// Contract: bad arguments are warnings and change nothing; lists returned
// are words separated by single blanks, at most 4,096 bytes. Main thread only.
#pragma once

#include "console/sim/simObject.h"

class FieldBrushObject : public SimObject
{
public:
    static ConcreteClassRep<FieldBrushObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// description and sortName, then SimObject's fields.
    static void registerFields();

    FieldBrushObject() = default;
    ~FieldBrushObject() override = default;

    /// Drops the copied fields before the object leaves the simulation.
    void onRemove() override;

    /// The static field groups of the object's class, blanks as '_'.
    String queryGroups(SimObject* object);
    /// The static fields of the object's class, all or those of the listed groups.
    String queryFields(SimObject* object, const char* groupList);
    /// Replaces the brush's copy with the object's single-element static
    /// fields, all or those listed.
    void copyFields(SimObject* object, const char* fieldList);
    /// Sets every copied field the object's class has by that exact name.
    void pasteFields(SimObject* object);

private:
    void destroyFields();
    static bool setDescription(void* object, const char* index, const char* data);
    static bool setSortName(void* object, const char* index, const char* data);

    InternedString mDescription;
    InternedString mSortName;
};
