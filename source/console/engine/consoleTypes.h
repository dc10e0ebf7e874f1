// The standard console types: texts, numbers, flags, number lists, colours and
// rectangles. Each type's id lives in the variable of its name (TypeS32 ...),
// assigned during static initialisation.
//
// Contract: setData with a wrong argument count prints the type's console line
// and keeps the value; unreadable numbers read as 0. getData texts live in the
// stored value or in the shared conversion scratch buffer.
#pragma once

#include <cstdint>

#include "console/engine/dynamicTypes.h"

// Texts
extern std::int32_t TypeString;
extern std::int32_t TypeCaseString;
extern std::int32_t TypeRealString;
extern std::int32_t TypeCommand;
extern std::int32_t TypeName;
extern std::int32_t TypeParticleParameterString;
extern std::int32_t TypeMaterialName;
extern std::int32_t TypeTerrainMaterialName;
extern std::int32_t TypeCubemapName;
extern std::int32_t TypeItemlistName;

// Numbers and flags
extern std::int32_t TypeS8;
extern std::int32_t TypeS32;
extern std::int32_t TypeTerrainMaterialIndex;
extern std::int32_t TypeConstS32;
extern std::int32_t TypeF32;
extern std::int32_t TypeBool;
extern std::int32_t TypeFlag;
extern std::int32_t TypeCustomItemList;

// Number lists
extern std::int32_t TypeS32Vector;
extern std::int32_t TypeF32Vector;
extern std::int32_t TypeBoolVector;

// Colours and rectangles
extern std::int32_t TypeColorF;
extern std::int32_t TypeColorI;
extern std::int32_t TypeRectUV;

// Identifiers
extern std::int32_t TypeUUID;
