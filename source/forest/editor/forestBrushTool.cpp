// The forest brush tool: fields and callbacks, strokes and their repeat
// event, collecting the painted elements, painting, erasing, the ring and
// the status bar.
#include "forest/editor/forestBrushTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleCalls.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "core/strings/stringTable.h"
#include "forest/editor/forestBrush.h"
#include "forest/editor/forestEditorCtrl.h"
#include "forest/editor/forestUndo.h"
#include "gui/controls/guiTextCtrl.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "gui/core/guiCanvas.h"
#include "math/mathUtils.h"
#include "platform/platformTime.h"
#include "scene/sceneContainer.h"

namespace
{
constexpr const char* kBrushToolDoc = "@brief Defines the brush properties when painting trees in Forest Editor\n\n"
                                 "Editor use only.\n\n@internal";
constexpr float kPi = 3.14159265358979323846f;
/// Terrain and static shapes: the ground a brush paints on.
constexpr std::uint32_t kGroundMask = 0x104;

constexpr EnumTable::Value kModeValues[] = {
    {ForestBrushPaint, "Paint", "Creates Items based on the Elements you have selected.\n"},
    {ForestBrushErase, "Erase", "Erases Items of any Mesh type.\n"},
    {ForestBrushEraseSelected, "EraseSelected", "Erases items of a specific type.\n"},
};
// The count is given by hand, so a mode added to the list above needs this number raised with it.
constexpr EnumTable kModeTable{3, kModeValues};

/// Runs the tool's action at its last brush point when it comes due.
class ForestBrushToolEvent : public SimEvent
{
public:
    // The event acts at the point the tool holds when it comes due, not the one it held when
    // queued, because drags keep moving that point meanwhile. It does not queue a successor; the
    // next drag does that. The checks drop an event whose forest has gone or whose stroke has
    // ended.
    void process(SimObject* object) override
    {
        auto* tool = dynamic_cast<ForestBrushTool*>(object);
        if (tool && tool->getActiveForest() && tool->isPainting())
            tool->_action(tool->getBrushPoint());
    }
};

/// The horizontal part of a normal, divided by its length when that is
/// clearly above zero.
Point3F horizontalOf(const Point3F& normal)
{
    // A normal of (0.6, 0, 0.8) gives (1, 0, 0), the downhill direction at full length. For nearly
    // level ground the small raw values come back as they are: (0.005, 0, 1) gives (0.005, 0, 0),
    // so callers must not count on unit length.
    Point3F flat(normal.x, normal.y, 0.0f);
    const bool tiny = std::fabs(normal.x) <= 0.01f && std::fabs(normal.y) <= 0.01f;
    // A tiny normal is given length zero to skip the division below, which would otherwise blow
    // noise up into a full-length direction.
    const float length = tiny ? 0.0f : std::sqrt(flat.x * flat.x + flat.y * flat.y);
    if (length > 0.0001f)
        flat /= length;
    return flat;
}

float clampUnit(float value)
{
    // NaN passes through, as its comparisons are false, which is why the setters test for it
    // before calling this.
    return std::clamp(value, 0.0f, 1.0f);
}
} // namespace

const EngineTypeInfo& engineEnumType(ForestBrushMode)
{
    // Built on the first call, so the console type object further down can ask for it during
    // static initialisation without depending on the order of the globals.
    static EngineAPI::Lasting<EngineSimpleTypeInfo<ForestBrushMode>> sType(
        "ForestBrushMode", &EngineExportScope::root(), "Active brush mode type.\n@internal\n\n",
        EngineTypeKindEnum, &kModeTable);
    return *sType;
}

std::int32_t TypeForestBrushMode = -1;
std::int32_t TypeForestBrushToolRef = -1;

namespace
{
EnumConsoleBaseType gTypeForestBrushMode(&TypeForestBrushMode, "TypeForestBrushMode", "ForestBrushMode",
                                         &engineEnumType(ForestBrushMode{}));
SimObjectRefConsoleBaseType<ForestBrushTool> gTypeForestBrushToolRef(&TypeForestBrushToolRef,
                                                                     "TypeForestBrushToolRef");
} // namespace

ConcreteClassRep<ForestBrushTool> ForestBrushTool::sClassRep("ForestBrushTool", "TypeForestBrushTool",
                                                             &ForestTool::sClassRep, "", kBrushToolDoc);

const EngineTypeInfo* ForestBrushTool::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ForestBrushTool, _Private::_ConcreteClassBase<ForestBrushTool>>>
        sType("ForestBrushTool", &EngineExportScope::root(), kBrushToolDoc, ForestTool::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ForestBrushTool::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(ForestBrushTool);
ENGINE_EXPORT_STATIC_GET_TYPE(ForestBrushTool);

void ForestBrushTool::initPersistFields()
{
    using T = ForestBrushTool;
    beginFieldGroup("ForestBrushTool");
    // The mode is a plain field: writing it neither clamps the value nor raises the toolbar
    // callback, unlike the three guarded fields that follow.
    addTypedField("mode", TypeForestBrushMode, fieldOffset(&T::mMode));
    addGuardedField("size", TypeF32, fieldOffset(&T::mSize), &T::setSizeField, nullptr, "Brush Size");
    addGuardedField("pressure", TypeF32, fieldOffset(&T::mPressure), &T::setPressureField, nullptr,
                    "Brush Pressure");
    addGuardedField("hardness", TypeF32, fieldOffset(&T::mHardness), &T::setHardnessField, nullptr,
                    "Brush Hardness");
    endFieldGroup("ForestBrushTool");
    // The inherited fields are registered after the tool's own group, so the order here decides
    // the order in which they are added.
    Parent::registerFields();
}

bool ForestBrushTool::setSizeField(void* object, const char*, const char* data)
{
    // atof must not be given a null pointer, and text that does not start with a number reads as
    // 0. The limited value is stored through setSize, so the function answers false rather than
    // leaving the raw text to be written over it.
    static_cast<ForestBrushTool*>(object)->setSize(float(std::atof(data ? data : "")));
    return false;
}

bool ForestBrushTool::setPressureField(void* object, const char*, const char* data)
{
    static_cast<ForestBrushTool*>(object)->setPressure(float(std::atof(data ? data : "")));
    return false;
}

bool ForestBrushTool::setHardnessField(void* object, const char*, const char* data)
{
    static_cast<ForestBrushTool*>(object)->setHardness(float(std::atof(data ? data : "")));
    return false;
}

ForestBrushTool::ForestBrushTool() : mRandom(std::int32_t(Platform::getRealMilliseconds() + 1)) {}

ForestBrushTool::~ForestBrushTool()
{
    // The queued event targets this tool, so it is withdrawn before the tool goes away.
    if (mPendingEvent)
        Sim::cancelQueuedEvent(mPendingEvent);
    // Until submitPending hands it over, the undo action belongs to the tool, so one left from an
    // unfinished stroke is deleted here.
    delete mPendingUndo;
}

void ForestBrushTool::raise(const char* callback)
{
    // The setters also run while fields are being filled in, before the object is registered.
    // Script callbacks are held back until then, and the value is stored either way.
    if (isProperlyAdded())
        (void)EngineAPI::raiseScriptCallback(StringTable::get().insert(callback), this, 0, nullptr);
}

void ForestBrushTool::setSize(float size)
{
    // NaN has to be caught separately because clamp would let it through and every later area or
    // ray built on the size would be NaN too. A size of 200 is stored as 150 and -3 as 0; at 0 the
    // paint budget is zero and nothing is planted.
    mSize = std::isnan(size) ? 0.0f : std::clamp(size, 0.0f, MaxSize);
    raise("syncBrushToolbar");
}

void ForestBrushTool::setPressure(float pressure)
{
    // Pressure is a fraction from 0 to 1. It scales the area budget in _paint and the share of
    // items removed in _erase, so both rely on this range.
    mPressure = std::isnan(pressure) ? 0.0f : clampUnit(pressure);
    raise("syncBrushToolbar");
}

void ForestBrushTool::setHardness(float hardness)
{
    mHardness = std::isnan(hardness) ? 0.0f : clampUnit(hardness);
    raise("syncBrushToolbar");
}

// ---- Activation and strokes -------------------------------------------------------

void ForestBrushTool::onActivated(const Editor3DMouseEvent& event)
{
    // The point is refreshed before the callback, so script called from here finds the tool
    // already aimed by the event it was given.
    _updateBrushPoint(event);
    raise("onActivated");
}

void ForestBrushTool::onDeactivated()
{
    raise("onDeactivated");
}

void ForestBrushTool::on3DMouseDown(const Editor3DMouseEvent& event)
{
    // The callback comes before the tests, so script hears of a press even when it misses the
    // ground and no stroke starts.
    raise("onMouseDown");
    if (!_updateBrushPoint(event) || !getActiveForest())
        return;
    // Set only after the ground and the forest are confirmed; while it stays false, drags queue no
    // events.
    mPainting = true;
    if (ForestEditorCtrl* editor = getEditor())
        if (GuiCanvas* canvas = editor->getRoot())
            canvas->showCursor(false);
    // The elements are gathered once at the start of the stroke, and the repeats reuse them. A
    // selection changed while the button is held has no effect unless something calls
    // collectElements again.
    collectElements();
    // Collecting runs script, which may have changed the forest or ended the stroke, so both are
    // tested again before the first action.
    if (getActiveForest() && mPainting)
        _action(mLastBrushPoint);
}

void ForestBrushTool::on3DMouseDragged(const Editor3DMouseEvent& event)
{
    // The point moves on every drag, even while an event is waiting. If the ray misses, the last
    // point that hit is kept and the stroke goes on from there.
    _updateBrushPoint(event);
    // At most one event waits at a time. Drags at 0, 100 and 200 ms share the event due at 250 ms,
    // and the first drag after that queues the next, so a mouse held still does not repeat.
    if (mPainting && !Sim::isEventPending(mPendingEvent))
        mPendingEvent = Sim::queueEvent(this, new ForestBrushToolEvent, Sim::getCurrentTime() + RepeatInterval);
}

void ForestBrushTool::on3DMouseUp(const Editor3DMouseEvent& event)
{
    _updateBrushPoint(event);
    // The waiting event is cancelled before the undo action is submitted; otherwise it could
    // change the forest after the stroke was closed. Releasing without a stroke passes through
    // harmlessly, as there is then no event or action to deal with.
    if (mPendingEvent)
        Sim::cancelQueuedEvent(mPendingEvent);
    mPendingEvent = 0;
    mPainting = false;
    if (ForestEditorCtrl* editor = getEditor())
        if (GuiCanvas* canvas = editor->getRoot())
            canvas->showCursor(true);
    submitPending();
}

void ForestBrushTool::submitPending()
{
    // The member is cleared before the hand-over, so a nested call during submission finds nothing
    // to submit twice and the destructor no longer deletes the action.
    UndoAction* action = mPendingUndo;
    mPendingUndo = nullptr;
    if (action)
        _submitUndo(action);
}

void ForestBrushTool::_action(const Point3F& point)
{
    // A mode outside the three known values does nothing.
    if (mMode == ForestBrushPaint)
        _paint(point);
    else if (mMode == ForestBrushErase || mMode == ForestBrushEraseSelected)
        _erase(point);
}

// ---- Ground -----------------------------------------------------------------------

bool ForestBrushTool::castGround(const Point3F& start, const Point3F& end, Point3F* point, Point3F* normal)
{
    // The forest is held in a local so that the one suspended is the one resumed. Without the
    // suspension the ray could stop at a planted tree instead of the ground beneath it.
    Forest* forest = getActiveForest();
    if (forest)
        forest->suspendCollision();
    RayHitInfo hit;
    const bool found = gServerContainer.castRay(start, end, kGroundMask, &hit);
    if (forest)
        forest->resumeCollision();
    // The outputs are written on a hit alone, so callers must check the result before reading
    // them.
    if (found)
    {
        *point = hit.point;
        *normal = hit.normal;
    }
    return found;
}

bool ForestBrushTool::probeGround(float x, float y, float centreZ, Point3F* point, Point3F* normal)
{
    // The reach is limited to the brush size: at size 5 and a centre height of 100 the ray runs
    // from 105 to 95, and ground at 94 counts as no ground. Steep drops inside the circle are
    // therefore skipped.
    return castGround(Point3F(x, y, centreZ + mSize), Point3F(x, y, centreZ - mSize), point, normal);
}

bool ForestBrushTool::_updateBrushPoint(const Editor3DMouseEvent& event)
{
    Point3F point;
    Point3F normal;
    // On a miss the old point and normal stay for a running stroke, while the flag turns false and
    // hides the ring.
    mBrushValid = castGround(event.pos, event.pos + event.vec * RayLength, &point, &normal);
    if (mBrushValid)
    {
        mLastBrushPoint = point;
        mLastBrushNormal = normal;
    }
    return mBrushValid;
}

// ---- Elements ---------------------------------------------------------------------

void ForestBrushTool::collectElements()
{
    // Cleared first, so a missing tree control leaves an empty selection rather than a stale one.
    mElements.clear();
    auto* tree = dynamic_cast<GuiTreeViewCtrl*>(Sim::lookupObject("ForestEditBrushTree"));
    if (tree)
    {
        // The call takes the method name first and the object's id second. argv points into cells,
        // so cells must live until the call returns.
        ScriptValue cells[2];
        ScriptValueRef argv[2];
        cells[0].setText("getSelectedObjectList");
        cells[1].setText(tree->getIdString());
        argv[0] = &cells[0];
        argv[1] = &cells[1];
        // The result is copied into a string of its own, since the loop below looks up objects and
        // changes selection flags while it still reads the text.
        const std::string list = Con::execute(tree, 2, argv, false).getText();

        // Ids that name nothing are skipped; the flags set here come off again.
        Vector<SimObjectPtr<SimObject>> marked;
        std::size_t start = 0;
        while (start < list.size())
        {
            // The list is split at single spaces; two in a row give an empty word, which is
            // skipped. The last word ends at the end of the text.
            std::size_t end = list.find(' ', start);
            if (end == std::string::npos)
                end = list.size();
            const std::string word = list.substr(start, end - start);
            start = end + 1;
            if (word.empty())
                continue;
            SimObject* object = Sim::lookupObject(word.c_str());
            if (!object)
                continue;
            // Objects that were already selected are listed too, so their flag is also off
            // afterwards. The list holds SimObjectPtr rather than raw pointers, and the clearing
            // loop tests each one in case its object has gone.
            marked.push_back(object);
            if (!object->isSelected())
                object->setSelected(true);
        }
        // The search works from the selected flags, so it must sit between setting and clearing
        // them.
        findSelectedBrushElements(getForestBrushGroup(), mElements);
        for (SimObjectPtr<SimObject>& object : marked)
            if (object && object->isSelected())
                object->setSelected(false);
    }

    // Two passes, each filling a freed slot with the last element: the order
    // the survivors end in decides which element a random draw picks.
    const auto dropWhere = [this](auto&& drop)
    {
        // The index stays put after a drop because the element moved into the slot has not been
        // tested yet. Dropping B from A, B, C, D leaves A, D, C.
        for (std::uint32_t i = 0; i < mElements.size();)
        {
            if (drop(mElements[i]))
            {
                mElements[i] = mElements.back();
                mElements.pop_back();
                continue;
            }
            ++i;
        }
    };
    // Elements without a chance above zero can never be drawn; the negated comparison also catches
    // NaN. Plain erasing does not consult the elements, so it skips this pass. Null entries are
    // left for the next pass.
    if (mMode == ForestBrushPaint || mMode == ForestBrushEraseSelected)
        dropWhere([](const ForestBrushElement* element)
                  { return element && !(element->probability > 0.0f); });
    // After this pass neither an element nor its item type is null, which the loop below and the
    // sum in _paint rely on.
    dropWhere([](const ForestBrushElement* element) { return !element || !element->forestItemData; });
    // The item types are listed once each, even when several elements share one; _erase tests
    // against this list in EraseSelected mode.
    mItemDataList.clear();
    for (ForestBrushElement* element : mElements)
        if (std::find(mItemDataList.begin(), mItemDataList.end(), element->forestItemData) == mItemDataList.end())
            mItemDataList.push_back(element->forestItemData);
}

// ---- Painting and erasing ---------------------------------------------------------

void ForestBrushTool::_paint(const Point3F& point)
{
    Forest* forest = getActiveForest();
    if (mElements.empty() || !forest || forest->getData().isNull())
        return;
    ForestData& data = *forest->getData();
    // The probabilities are weights and need not add up to 1, so their sum scales the random draw.
    float total = 0.0f;
    for (ForestBrushElement* element : mElements)
        total += element->probability;

    // The budget is the circle's area times the pressure: size 5 at 0.1 gives about 7.85. A plant
    // of radius 0.4 costs about 2.51, so three leave 0.31 and a fourth is still tried, because the
    // loop runs while anything is left.
    float budget = kPi * mSize * mSize * mPressure;
    while (budget > 0.0f)
    {
        // Weighted choice along a running sum. With weights 1 and 3 the total is 4; a pick of 2.5
        // lies past the first range, which ends at 1, and inside the second, which ends at 4.
        // Starting previous at -1 lets a pick of exactly 0 fall to the first element.
        const float pick = mRandom.nextFloat() * total;
        ForestBrushElement* element = nullptr;
        float sum = 0.0f;
        float previous = -1.0f;
        for (ForestBrushElement* candidate : mElements)
        {
            sum += candidate->probability;
            if (previous < pick && pick <= sum)
            {
                element = candidate;
                break;
            }
            previous = sum;
        }
        // The three numbers are drawn before the element is tested, so a round takes the same
        // count from the generator whether or not it plants. Moving or skipping a draw changes the
        // results for a given seed.
        const float u1 = mRandom.nextFloat();
        const float u2 = mRandom.nextFloat();
        const float u3 = mRandom.nextFloat();
        // A pick always costs, so the loop ends whatever gets planted.
        if (!element || !element->forestItemData)
        {
            // This is the cost of the smallest radius, 0.1, about 0.157.
            budget -= 5.0f * kPi * 0.01f;
            continue;
        }
        ForestItemData* type = element->forestItemData;
        // The exponent bends the spread of sizes: above 1 it favours scaleMin, below 1 scaleMax.
        // With u1 0.5, exponent 2 and scales 1 to 3, t is 0.25 and the scale 1.5.
        const float t = clampUnit(std::pow(u1, element->scaleExponent));
        const float scale = (1.0f - t) * element->scaleMin + t * element->scaleMax;
        // The floor of 0.1 keeps the cost above zero; a type with no radius would otherwise use up
        // no budget and the loop would not end.
        const float radius = std::max(scale * type->radius, 0.1f);
        budget -= 5.0f * kPi * radius * radius;
        // The depth grows with the plant: sinkMin 0.5, sinkMax 1.5 and u2 0.5 give 1.0, which
        // becomes 2.0 at scale 2.
        const float sink = (element->sinkMin + u2 * (element->sinkMax - element->sinkMin)) * scale;
        const float angle = u3 * element->rotationRange * kPi / 180.0f;

        // The chosen element gets up to five places. If all are refused, its cost stays spent, so
        // crowded or unsuitable ground ends up with fewer plants.
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            const Point2F offset = MathUtils::randomPointInCircle(mSize);
            const float x = point.x + offset.x;
            const float y = point.y + offset.y;
            Point3F hit;
            Point3F normal;
            if (!probeGround(x, y, point.z, &hit, &normal))
                continue;
            if (hit.z < element->elevationMin || hit.z > element->elevationMax)
                continue;
            const Point3F flat = horizontalOf(normal);
            // For a unit normal the sum is the sine of the tilt, scaled by 180 / pi. Level ground
            // gives about 0, a 30 degree tilt 28.6 and a vertical face 57.3, the top of the range
            // that slopeMin and slopeMax are compared with.
            const float slope = (180.0f / kPi) * (normal.x * flat.x + normal.y * flat.y + normal.z * flat.z);
            if (slope < element->slopeMin || slope > element->slopeMax)
                continue;
            // Passing no list asks for the count alone; any item found within the new plant's
            // radius refuses the place.
            if (data.getItems(Point2F(x, y), radius, nullptr) > 0)
                continue;
            float ground = hit.z;
            // On a slope the base is taken from the ground a distance of sink downhill, so the
            // lower side is not left hanging. With a hit at 10, ground at 9.5 downhill and a sink
            // of 1, the plant stands at 8.5. If the second probe misses, the first height is kept.
            if (element->sinkRadius > 0.0f)
            {
                Point3F sunk;
                Point3F sunkNormal;
                if (probeGround(x + sink * flat.x, y + sink * flat.y, point.z, &sunk, &sunkNormal))
                    ground = sunk.z;
            }
            // The cast fails when there is no action yet or when the mode changed and a delete
            // action is pending. The latter is submitted first, so creations and deletions do not
            // share one action.
            auto* create = dynamic_cast<ForestCreateUndoAction*>(mPendingUndo);
            if (!create)
            {
                submitPending();
                create = new ForestCreateUndoAction(forest->getData(), getEditor());
                mPendingUndo = create;
            }
            (void)create->addItem(type, Point3F(x, y, ground - sink), angle, scale);
            break;
        }
    }
}

void ForestBrushTool::_erase(const Point3F& point)
{
    Forest* forest = getActiveForest();
    if (!forest || forest->getData().isNull())
        return;
    ForestData& data = *forest->getData();
    std::vector<ForestItem> items;
    if (data.getItems(Point2F(point.x, point.y), mSize, &items) == 0)
        return;
    if (mMode == ForestBrushEraseSelected)
    {
        for (std::size_t i = 0; i < items.size();)
        {
            // EraseSelected keeps items of the collected types. As in collectElements, the last
            // item fills the gap and is tested in its turn. With no types collected nothing
            // survives and the function returns below.
            if (std::find(mItemDataList.begin(), mItemDataList.end(), items[i].dataBlock) == mItemDataList.end())
            {
                items[i] = items.back();
                items.pop_back();
                continue;
            }
            ++i;
        }
        if (items.empty())
            return;
    }
    // Rounding up means a pressure above zero removes at least one item: 3 items at 0.1 give 0.3,
    // hence 1. At zero none is taken and no undo action is created.
    const std::size_t count = items.size();
    // In single precision, as the pressure is kept: 10 items at 0.1 give 1.
    const std::size_t take =
        std::min<std::size_t>(count, std::size_t(std::max(0.0f, std::ceil(float(count) * mPressure))));

    // A shuffle bag: every candidate moves in at a random place, the first
    // out is never the one last in the source list.
    std::vector<ForestItem> bag;
    bag.reserve(count);
    while (!items.empty())
    {
        // The remainder keeps the index inside the list, and the loop condition rules out a
        // division by zero.
        const std::size_t index = mRandom.nextInt() % items.size();
        bag.push_back(items[index]);
        items[index] = items.back();
        items.pop_back();
    }
    for (std::size_t i = 0; i < take; ++i)
    {
        // Copied by value, because pop_back destroys the entry in the bag.
        const ForestItem item = bag.back();
        bag.pop_back();
        // The counterpart of the create action in _paint: one delete action gathers the removals
        // of a stroke, and a pending action of another kind is submitted first.
        auto* removal = dynamic_cast<ForestDeleteUndoAction*>(mPendingUndo);
        if (!removal)
        {
            submitPending();
            removal = new ForestDeleteUndoAction(forest->getData(), getEditor());
            mPendingUndo = removal;
        }
        removal->removeItem(item);
    }
}

// ---- Wheel, ring and status bar ---------------------------------------------------

bool ForestBrushTool::onWheel(const GuiInputEvent& event)
{
    // The sign of the value sets the direction. A delta of 120 changes the size by 1, or pressure
    // and hardness by 0.05. Ctrl wins when Shift is held as well, and the setters keep the results
    // in range.
    const float delta = event.fval;
    if (event.modifier & Editor3DMouseEvent::CtrlBits)
        setPressure(mPressure + delta / 2400.0f);
    else if (event.modifier & Editor3DMouseEvent::ShiftBits)
        setHardness(mHardness + delta / 2400.0f);
    else
        setSize(mSize + delta / 120.0f);
    return true;
}

void ForestBrushTool::render2D(const Point2I&, const RectI&)
{
    ForestEditorCtrl* editor = getEditor();
    if (!editor || !mBrushValid)
        return;
    GuiCanvas* canvas = editor->getRoot();
    // A stroke hides the cursor, so mPainting has to keep the ring visible; otherwise a hidden
    // cursor hides the ring too.
    if (!mPainting && !(canvas && canvas->isCursorOn()))
        return;
    Vector<Point3F> points;
    for (int i = 0; i < 32; ++i)
    {
        // Dividing by 31 rather than 32 makes the last point fall on the first, which closes the
        // ring. Points whose probe finds no ground are left out.
        const float a = 2.0f * kPi * float(i) / 31.0f;
        const float x = mLastBrushPoint.x - mSize * std::sin(a);
        const float y = mLastBrushPoint.y + mSize * std::cos(a);
        Point3F hit;
        Point3F normal;
        if (probeGround(x, y, mLastBrushPoint.z, &hit, &normal))
            points.push_back(hit);
    }
    if (points.empty())
        return;
    ColorI colour(255, 255, 255, 255);
    switch (mMode)
    {
    case ForestBrushPaint:
        colour = ColorI(0, 0, 255, 255);
        break;
    case ForestBrushErase:
        colour = ColorI(255, 0, 0, 255);
        break;
    case ForestBrushEraseSelected:
        colour = ColorI(150, 0, 0, 255);
        break;
    }
    // Grey shows that these modes have no elements to work with. It reflects the last
    // collectElements call, not the live tree selection.
    if ((mMode == ForestBrushPaint || mMode == ForestBrushEraseSelected) && mElements.empty())
        colour = ColorI(140, 140, 140, 255);
    editor->drawLineList(points, colour, 1.5f);
}

bool ForestBrushTool::updateGuiInfo()
{
    const char* info = "";
    switch (mMode)
    {
    case ForestBrushPaint:
        info = "Forest Editor ( Paint Tool ) - This brush creates Items based on the Elements you have selected.";
        break;
    case ForestBrushErase:
        info = "Forest Editor ( Erase Tool ) - This brush erases Items of any Mesh type.";
        break;
    case ForestBrushEraseSelected:
        info = "Forest Editor ( Erase Selected ) - This brush erases Items based on the Elements you have "
               "selected.";
        break;
    }
    char selection[64] = "";
    // The number counts elements that passed the filters in collectElements, so it can be lower
    // than the number picked in the tree. In Erase mode the text stays blank and clears an earlier
    // count.
    if (mMode == ForestBrushPaint || mMode == ForestBrushEraseSelected)
        std::snprintf(selection, sizeof(selection), "%i elements selected", std::int32_t(mElements.size()));
    if (auto* text = dynamic_cast<GuiTextCtrl*>(Sim::lookupObject("EWorldEditorStatusBarInfo")))
        text->setText(info);
    if (auto* text = dynamic_cast<GuiTextCtrl*>(Sim::lookupObject("EWorldEditorStatusBarSelection")))
        text->setText(selection);
    // Returning true tells ForestEditorCtrl::updateGuiInfo that the status bar is done, so it does
    // not write its own text over this.
    return true;
}

ConsoleMethod(ForestBrushTool, collectElements, void, 2, 2, "")
{
    // Lets script rebuild the elements outside a stroke, which is how the ring colour and the
    // count can follow a new selection.
    static_cast<ForestBrushTool*>(object)->collectElements();
}
