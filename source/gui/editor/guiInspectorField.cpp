#include "gui/editor/guiInspectorField.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/compiler/scriptLexer.h"
#include "console/console.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/strings/stringFunctions.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorGroup.h"

const EngineTypeInfo* GuiInspectorField::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiInspectorField, _Private::_ConcreteClassBase<GuiInspectorField>>>
        sType(
            "GuiInspectorField", &EngineExportScope::root(),
            "@brief The GuiInspectorField control is a representation of a single abstract field for a given "
            "ConsoleObject derived object.\n\nEditor use only.\n\n@internal",
            GuiControl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiInspectorField);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiInspectorField);
// The reference type is linked before the class record, as for every inspector class.
std::int32_t TypeGuiInspectorFieldRef = -1;
SimObjectRefConsoleBaseType<GuiInspectorField> gTypeGuiInspectorFieldRef(&TypeGuiInspectorFieldRef,
                                                                         "TypeGuiInspectorFieldRef");
ConcreteClassRep<GuiInspectorField> GuiInspectorField::sClassRep("GuiInspectorField", "TypeGuiInspectorField",
                                                                 &GuiControl::sClassRep, "Gui Editor", nullptr);

namespace
{
constexpr std::uint32_t kFontColor = 0;
constexpr std::uint32_t kFontColorHL = 1;
constexpr std::uint32_t kFontColorNA = 2;
constexpr const char* kUnitSeparators = " \t\n\r";

InternedString intern(const char* text, bool caseSensitive = false)
{
    return StringTable::get().insert(text, caseSensitive);
}

/// Text escaped for a script string literal, of any length.
std::string escaped(const char* text)
{
    const std::size_t length = std::strlen(text ? text : "");
    std::string out(length * 4 + 1, '\0');
    expandEscapes(out.data(), text ? text : "");
    out.resize(std::strlen(out.c_str()));
    return out;
}

/// Evaluates a script text; false when it gives no value.
bool evaluate(const std::string& script, std::string& result)
{
    ScriptValueRef value = Con::evaluateText(script.c_str());
    const char* text = value.getText();
    if (!text || !*text)
        return false;
    result = text;
    return true;
}

bool isExpressionType(const char* type)
{
    return std::strcmp(type, "TypeS8") == 0 || std::strcmp(type, "TypeS32") == 0 || std::strcmp(type, "TypeF32") == 0;
}

bool isComponentType(const char* type)
{
    static const char* const kTypes[] = {"TypeS32Vector", "TypeF32Vector", "TypeColorI",        "TypeColorF",
                                         "TypePoint2I",   "TypePoint2F",   "TypePoint3F",       "TypePoint4F",
                                         "TypeRectI",     "TypeRectF",     "TypeMatrixPosition", "TypeMatrixRotation",
                                         "TypeBox3F",     "TypeRectUV"};
    for (const char* known : kTypes)
        if (std::strcmp(type, known) == 0)
            return true;
    return false;
}

/// True when a typed value is plain arithmetic: numbers, the old-value names
/// (%f, and %v where the whole old value is offered), + - * / %, parentheses
/// and blanks. Designer text is never run as script, so a call, a global, a
/// string or an assignment is refused before anything is evaluated.
bool isArithmeticText(const char* text, bool allowWhole)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isNameChar = [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || isDigit(c);
    };
    for (const char* at = text; *at;)
    {
        const char c = *at;
        if (isDigit(c) || c == '.')
        {
            while (isDigit(*at) || *at == '.')
                ++at;
            if (*at == 'e' || *at == 'E')
            {
                const char* exponent = at + 1;
                if (*exponent == '+' || *exponent == '-')
                    ++exponent;
                if (!isDigit(*exponent))
                    return false;
                at = exponent;
                while (isDigit(*at))
                    ++at;
            }
            continue;
        }
        if (c == '%' && isNameChar(at[1]))
        {
            const char* end = at + 1;
            while (isNameChar(*end))
                ++end;
            const std::string name(at + 1, end);
            if (name != "f" && !(allowWhole && name == "v"))
                return false;
            at = end;
            continue;
        }
        if (!std::strchr(" +-*/%()", c))
            return false;
        ++at;
    }
    return true;
}

/// Unit index of text split at each single separator; "" past the end.
std::string unitAt(const char* text, std::uint32_t index)
{
    const char* start = text;
    for (std::uint32_t i = 0; i < index; ++i)
    {
        const char* next = std::strpbrk(start, kUnitSeparators);
        if (!next)
            return {};
        start = next + 1;
    }
    const std::size_t length = std::strcspn(start, kUnitSeparators);
    return std::string(start, std::min<std::size_t>(length, 1023));
}
} // namespace

GuiInspectorField::GuiInspectorField()
{
    mCaption = StringTable::get().getEmptyName();
    setCanSave(false);
}

GuiInspectorField::~GuiInspectorField() = default;

void GuiInspectorField::init(GuiInspector* inspector, GuiInspectorGroup* parent)
{
    mInspector = inspector;
    mParent = parent;
}

void GuiInspectorField::bindField(const AbstractClassRep::Field* field, InternedString caption,
                                  const char* arrayIndex)
{
    mField = field;
    if (arrayIndex)
        mArrayIndex = intern(arrayIndex);
    if (caption.isNull() || !*caption.c_str())
        mCaption = getIndexedFieldName();
    else
        mCaption = caption;
    if (mField)
        copyFieldDoc(mField->docs);
}

void GuiInspectorField::copyFieldDoc(const char* text)
{
    if (!text || !*text)
    {
        mDocText = String();
        return;
    }
    const char* end = std::strchr(text, '\n');
    mDocText = end ? String(text, static_cast<std::uint32_t>(end - text)) : String(text);
}

bool GuiInspectorField::onAdd()
{
    chooseRowProfile();
    if (!Parent::onAdd())
        return false;
    if (!mInspector)
        return false;
    mEditControl = buildEditControl();
    if (!mEditControl)
        return false;
    setBounds(RectI(0, 0, 100, 18));
    addObject(mEditControl);
    layoutRects();
    showCurrentValue();
    return true;
}

GuiControl* GuiInspectorField::buildEditControl()
{
    auto* edit = new GuiTextEditCtrl();
    edit->setDataField(intern("profile"), nullptr, "GuiInspectorTextEditProfile");
    registerEdit(edit);
    if (!edit->isProperlyAdded())
    {
        delete edit;
        return nullptr;
    }
    char command[512];
    std::snprintf(command, sizeof command, "%d.apply(%d.getText());", static_cast<int>(getId()),
                  static_cast<int>(edit->getId()));
    edit->setDataField(intern("validate"), nullptr, command);
    return edit;
}

void GuiInspectorField::registerEdit(GuiControl* control)
{
    SimObject* first = mInspector ? mInspector->getTarget(0) : nullptr;
    char controlName[512];
    std::snprintf(controlName, sizeof controlName, "IE_%s_%d_%s_Field", control->getClassName(),
                  first ? static_cast<int>(first->getId()) : 0, mCaption.c_str() ? mCaption.c_str() : "");
    control->assignName(controlName);
    (void)control->addToSim();
}

void GuiInspectorField::chooseRowProfile()
{
    if (mInspector && mInspector->getTargetCount() > 1)
    {
        const char* multi = valuesAgree() ? "GuiInspectorMultiFieldProfile" : "GuiInspectorMultiFieldDifferentProfile";
        if (auto* profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject(multi)))
        {
            assignProfile(profile);
            return;
        }
    }
    if (auto* profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject("GuiInspectorFieldProfile")))
        assignProfile(profile);
}

void GuiInspectorField::setValue(const char* text)
{
    if (auto* edit = dynamic_cast<GuiTextEditCtrl*>(mEditControl))
    {
        edit->setText(text);
        mShownText = text ? text : "";
        mHasShownText = true;
    }
}

void GuiInspectorField::showCurrentValue()
{
    if (!mInspector || mInspector->getTargetCount() == 0)
        return;
    if (mInspector->getTargetCount() == 1)
    {
        setValue(getData(0));
        return;
    }
    chooseRowProfile();
    setValue(valuesAgree() ? getData(0) : "");
}

InternedString GuiInspectorField::getIndexedFieldName()
{
    if (!mField)
        return StringTable::get().getEmptyName();
    // Shown as the class registered it: the interned name may keep another
    // spelling ("ForestItemData" for the field "forestItemData"), so the
    // text is interned with its case.
    const char* spelling = mField->spelling ? mField->spelling : mField->name.c_str();
    if (mArrayIndex.isNull())
        return intern(spelling, true);
    const String indexed = String(spelling) + "[" + mArrayIndex.c_str() + "]";
    return intern(indexed.c_str(), true);
}

const char* GuiInspectorField::getFieldTypeName()
{
    if (!mField)
        return StringTable::get().getEmptyName();
    ConsoleBaseType* type = ConsoleBaseType::getType(mField->type);
    return type ? type->getTypeName().c_str() : StringTable::get().getEmptyName().c_str();
}

InternedString GuiInspectorField::getBaseFieldName()
{
    return mField ? mField->name : StringTable::get().getEmptyName();
}

const char* GuiInspectorField::getData(std::int32_t index)
{
    if (!mField || !mInspector)
        return "";
    SimObject* target = mInspector->getTarget(index);
    if (!target)
        return "";
    const char* value = target->getDataField(mField->name, mArrayIndex.c_str());
    return value ? value : "";
}

std::string GuiInspectorField::shownTextOfTargets()
{
    return valuesAgree() ? std::string(getData(0)) : std::string();
}

bool GuiInspectorField::valuesAgree()
{
    if (!mInspector)
        return true;
    const std::int32_t count = mInspector->getTargetCount();
    if (count <= 1)
        return true;
    // getData answers scratch text that the next read may reuse; the first value is kept whole.
    const std::string first = getData(0);
    for (std::int32_t i = 1; i < count; ++i)
        if (first != getData(i))
            return false;
    return true;
}

bool GuiInspectorField::evaluateTyped(const char* typeName, const char* old, const char* typed, std::string& result)
{
    if (isExpressionType(typeName))
        return isArithmeticText(typed, false) &&
               evaluate("%f = \"" + escaped(old) + "\"; return ( " + escaped(typed) + " );", result);
    if (!isComponentType(typeName))
    {
        result = typed;
        return true;
    }
    const std::uint32_t units = countUnits(typed, kUnitSeparators);
    std::string joined;
    const std::string oldWhole = escaped(old);
    for (std::uint32_t i = 0; i < units; ++i)
    {
        std::string component;
        // Two separators in a row enclose an empty unit: it stays empty, as its evaluation gives nothing.
        if (!unitAt(typed, i).empty() &&
            (!isArithmeticText(unitAt(typed, i).c_str(), true) ||
             !evaluate("%f = \"" + escaped(unitAt(old, i).c_str()) + "\"; %v = \"" + oldWhole + "\"; return ( " +
                          escaped(unitAt(typed, i).c_str()) + " );",
                      component)))
            return false;
        if (i)
            joined += ' ';
        joined += component;
    }
    result = joined;
    return true;
}

void GuiInspectorField::writeValue(const char* text, bool callbacks)
{
    if (!mField || !mInspector)
        return;
    // The text may live in a script buffer that the callbacks reuse; it is kept here.
    const std::string typedText = text ? text : "";
    const char* typed = typedText.c_str();
    // The inspector or this row may be deleted by a handler; both are watched.
    WeakRefPtr<GuiInspectorField> self(this);
    WeakRefPtr<GuiInspector> inspector(mInspector);
    const AbstractClassRep::Field* field = mField;
    const InternedString arrayIndex = mArrayIndex;
    // Leaving a row validates it: the text it showed (the empty text over
    // targets that differ) is no edit and must not overwrite them.
    // Only while the targets still hold what was shown: a target changed since then takes the text.
    const bool unchanged = mHasShownText && typedText == mShownText && shownTextOfTargets() == mShownText;
    if (!unchanged && acceptText(typed))
    {
        const std::string typeName = getFieldTypeName();
        // The targets are taken first, weakly, so a handler that changes the list ends cleanly.
        Vector<WeakRefPtr<SimObject>> targets;
        for (std::int32_t i = 0; i < mInspector->getTargetCount(); ++i)
            targets.push_back(WeakRefPtr<SimObject>(mInspector->getTarget(i)));
        const bool compound = callbacks && targets.size() > 1;
        if (compound)
            mInspector->raiseCallback("onBeginCompoundEdit");
        for (const WeakRefPtr<SimObject>& ref : targets)
        {
            SimObject* target = ref.getPointer();
            if (!target)
                continue;
            const char* current = target->getDataField(field->name, arrayIndex.c_str());
            const std::string old = current ? current : "";
            std::string value;
            if (!evaluateTyped(typeName.c_str(), old.c_str(), typed, value))
            {
                Con::errorLine("GuiInspectorField::writeValue - the value typed for '%s' does not evaluate",
                               field->name.c_str());
                break;
            }
            target->inspectPreApply();
            if (callbacks && inspector.getPointer())
                inspector->raiseCallback("onInspectorFieldModified",
                                         {target->getIdString(), field->name.c_str(),
                                          arrayIndex.isNull() ? "(null)" : arrayIndex.c_str(), old.c_str(),
                                          value.c_str()});
            if (SimObject* live = ref.getPointer())
            {
                live->setDataField(field->name, arrayIndex.c_str(), value.c_str());
                live->inspectPostApply();
            }
        }
        if (compound && inspector.getPointer())
            inspector->raiseCallback("onEndCompoundEdit");
    }
    if (self.getPointer() && inspector.getPointer())
        showCurrentValue();
}

void GuiInspectorField::resetToDefault()
{
    if (!mField || !mInspector)
        return;
    SimObject* first = mInspector->getTarget(0);
    AbstractClassRep* rep = first ? first->getClassRep() : nullptr;
    auto* instance = rep ? dynamic_cast<SimObject*>(rep->create()) : nullptr;
    if (!instance)
    {
        Con::warnLine("GuiInspectorField::resetToDefault - no default instance for '%s'", mField->name.c_str());
        return;
    }
    const char* value = instance->getDataField(mField->name, mArrayIndex.c_str());
    const std::string defaultValue = value ? value : "";
    writeValue(defaultValue.c_str(), true);
    delete instance;
}

bool GuiInspectorField::layoutRects()
{
    std::int32_t dividerPos = 0;
    std::int32_t dividerMargin = 0;
    if (mInspector)
        mInspector->getDividerPixels(dividerPos, dividerMargin);
    const Point2I extent = getExtent();
    mEditRect = RectI(extent.x - dividerPos + dividerMargin, 1, dividerPos - dividerMargin, extent.y - 1);
    mLabelRect = RectI(0, 0, extent.x - dividerPos - dividerMargin, extent.y);
    if (!mEditControl)
        return false;
    return mEditControl->resize(mEditRect.point, mEditRect.extent);
}

bool GuiInspectorField::resize(const Point2I& position, const Point2I& extent)
{
    if (Parent::resize(position, extent))
        return layoutRects();
    return false;
}

void GuiInspectorField::setHighlighted(bool highlighted)
{
    mHighlighted = highlighted;
    if (!highlighted)
        return;
    if (mEditControl)
    {
        if (!mEditControl->isFirstResponder())
            mEditControl->setFirstResponder();
        if (auto* edit = dynamic_cast<GuiTextEditCtrl*>(mEditControl))
        {
            unlockMouse();
            edit->lockMouse();
            edit->setCursorPos(0);
        }
    }
    raiseFieldSelected();
}

void GuiInspectorField::raiseFieldSelected()
{
    if (!mField || !mInspector)
        return;
    mInspector->raiseCallback("onFieldSelected", {mField->spelling ? mField->spelling : mField->name.c_str(),
                                                  getFieldTypeName(), mDocText.c_str()});
}

void GuiInspectorField::setFirstResponder(GuiControl* control)
{
    Parent::setFirstResponder(control);
    if (mInspector && (control == this || (control && control == mEditControl)))
        mInspector->setHighlightedField(this);
}

Point2I GuiInspectorField::rowPoint(const Point2I& screenPoint) const
{
    Point2I point = screenPoint;
    for (const GuiControl* control = this; control; control = control->getParent())
    {
        point.x -= control->getPosition().x;
        point.y -= control->getPosition().y;
    }
    return point;
}

bool GuiInspectorField::inCaption(const Point2I& point) const
{
    return point.x >= mLabelRect.point.x && point.y >= mLabelRect.point.y &&
           point.x < mLabelRect.point.x + mLabelRect.extent.x && point.y < mLabelRect.point.y + mLabelRect.extent.y;
}

void GuiInspectorField::onMouseDown(const GuiInputEvent& event)
{
    if (inCaption(rowPoint(event.mousePoint)))
    {
        if (mEditControl && mInspector)
            mInspector->setHighlightedField(this);
        return;
    }
    Parent::onMouseDown(event);
}

void GuiInspectorField::onRightMouseUp(const GuiInputEvent& event)
{
    if (inCaption(rowPoint(event.mousePoint)))
    {
        if (mInspector)
            mInspector->raiseCallback("onFieldRightClick", {getIdString()});
        return;
    }
    Parent::onMouseDown(event);
}

void GuiInspectorField::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    GFXDevice* device = GFX();
    if (!draw || !mProfile || !device)
    {
        renderChildren(offset, updateRect);
        return;
    }
    const Point2I extent = getExtent();
    if (mProfile->mOpaque)
        draw->fillRect(offset, offset + extent - Point2I(1, 1), mProfile->mFillColor);

    if (mCaption.c_str() && *mCaption.c_str())
    {
        const std::int32_t left = offset.x + mLabelRect.point.x + mProfile->mTextOffset.x;
        const std::int32_t top = offset.y + mLabelRect.point.y + mProfile->mTextOffset.y;
        const std::int32_t right = left + mLabelRect.extent.x - 5;
        const std::int32_t bottom = top + mLabelRect.extent.y;
        const RectI previous = device->getClipRect();
        const std::int32_t clipLeft = std::max(left, previous.point.x);
        const std::int32_t clipTop = std::max(top, previous.point.y);
        const std::int32_t clipRight = std::min(right, previous.point.x + previous.extent.x - 1);
        const std::int32_t clipBottom = std::min(bottom, previous.point.y + previous.extent.y - 1);
        const RectI clip(clipLeft, clipTop, clipRight - clipLeft + 1, clipBottom - clipTop + 1);
        if (clip.extent.x > 0 && clip.extent.y > 0)
        {
            device->setClipRect(clip);
            const ColorI colour = draw->getModulationColor();
            if (!mActive)
                draw->fillRect(clip, mProfile->mFillColorNA);
            else if (mHighlighted)
                draw->fillRect(clip, mProfile->mFillColorHL);
            draw->setModulationColor(
                mProfile->mFontColors[!mActive ? kFontColorNA : mHighlighted ? kFontColorHL : kFontColor]);
            String caption(mCaption.c_str());
            truncateTextToWidth(caption, clip.extent.x);
            drawJustifiedText(offset + mProfile->mTextOffset, extent, caption.c_str());
            draw->setModulationColor(colour);
            device->setClipRect(previous);
        }
    }

    renderChildren(offset, updateRect);
    if (mProfile->mBorder != 0)
        drawProfileBorder(*draw, RectI(offset, extent), mProfile);
    const ColorI& line = !mActive ? mProfile->mBorderColorNA : mHighlighted ? mProfile->mBorderColorHL
                                                                            : mProfile->mBorderColor;
    const std::int32_t x = offset.x + mEditRect.point.x - 5;
    const std::int32_t y = offset.y + mEditRect.point.y;
    draw->drawLine(Point2I(x, y), Point2I(x, y + extent.y), line);
}
