// The script forms of the math values: one console type per value type (and
// two more text forms of MatrixF), one engine struct type per value type, and
// the conversions engine code uses to turn a value into script text and back.
//
// Contract: texts are numbers separated by white space. Setting from one text
// reads the numbers in order and stops at the first part that is no number,
// keeping the components it did not reach; setting from one text per
// component reads each text (no number reads 0). Any other count prints the
// type's console line and keeps the value (MatrixRotation resets the rotation
// part instead, EaseF has already reset its params). Numbers beyond a
// component's range wrap (integers) or become infinite (floats); no text is
// ever read beyond its end. Printed texts live in the shared conversion
// scratch buffer until the next conversion. Angles of AngAxisF and
// MatrixRotation texts are degrees; TransformF texts give radians. Main
// thread only.
#pragma once

#include <cstdint>

class EngineTypeInfo;
struct Point2I;
struct Point2F;
struct Point3I;
struct Point3F;
struct Point4F;
struct RectI;
struct RectF;
struct MatrixF;
struct AngAxisF;
struct TransformF;
struct Box3F;
struct EaseF;

extern std::int32_t TypePoint2I;
extern std::int32_t TypePoint2F;
extern std::int32_t TypePoint3I;
extern std::int32_t TypePoint3F;
extern std::int32_t TypePoint4F;
extern std::int32_t TypeRectI;
extern std::int32_t TypeRectF;
extern std::int32_t TypeMatrixF;
extern std::int32_t TypeMatrixPosition;
extern std::int32_t TypeMatrixRotation;
extern std::int32_t TypeAngAxisF;
extern std::int32_t TypeTransformF;
extern std::int32_t TypeBox3F;
extern std::int32_t TypeEaseF;

/// The engine struct records of the math values, all in the scope "Math".
namespace EngineTypes
{
const EngineTypeInfo& point2IType();
const EngineTypeInfo& point2FType();
const EngineTypeInfo& point3IType();
const EngineTypeInfo& point3FType();
const EngineTypeInfo& point4FType();
const EngineTypeInfo& rectIType();
const EngineTypeInfo& rectFType();
const EngineTypeInfo& matrixFType();
const EngineTypeInfo& angAxisFType();
const EngineTypeInfo& transformFType();
const EngineTypeInfo& box3FType();
const EngineTypeInfo& easeFType();
} // namespace EngineTypes

// ---- Conversions for engine code ------------------------------------------
// toScriptText prints through the value's console type (MatrixF: its
// nine-number rotation form); fromScriptText sets from one text and always
// answers true, as the text form has no failure of its own.

const char* toScriptText(const Point2I& value);
const char* toScriptText(const Point2F& value);
const char* toScriptText(const Point3I& value);
const char* toScriptText(const Point3F& value);
const char* toScriptText(const Point4F& value);
const char* toScriptText(const RectI& value);
const char* toScriptText(const RectF& value);
const char* toScriptText(const MatrixF& value);
const char* toScriptText(const AngAxisF& value);
const char* toScriptText(const TransformF& value);
const char* toScriptText(const Box3F& value);
const char* toScriptText(const EaseF& value);

bool fromScriptText(Point2I& value, const char* text);
bool fromScriptText(Point2F& value, const char* text);
bool fromScriptText(Point3I& value, const char* text);
bool fromScriptText(Point3F& value, const char* text);
bool fromScriptText(Point4F& value, const char* text);
bool fromScriptText(RectI& value, const char* text);
bool fromScriptText(RectF& value, const char* text);
bool fromScriptText(MatrixF& value, const char* text);
bool fromScriptText(AngAxisF& value, const char* text);
bool fromScriptText(TransformF& value, const char* text);
bool fromScriptText(Box3F& value, const char* text);
bool fromScriptText(EaseF& value, const char* text);

// ---- Real roots of polynomials ---------------------------------------------
// Each writes the real roots in ascending order into roots (room for the
// degree) and returns how many there are; slots beyond the count are 0.
// Leading coefficients within 1e-6 of zero drop to the lower degree.

std::int32_t solveQuadratic(float a, float b, float c, float* roots);
std::int32_t solveCubic(float a, float b, float c, float d, float* roots);
std::int32_t solveQuartic(float a, float b, float c, float d, float e, float* roots);
