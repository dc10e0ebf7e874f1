// The console's input line: name completion, the echo wrap, and the page
// keys handed to the log's scroll container.
#include "gui/controls/guiConsoleEditCtrl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simSet.h"
#include "core/strings/frameScratchBuffer.h"
#include "core/strings/stringTable.h"
#include "core/strings/unicode.h"
#include "gui/controls/guiScrollCtrl.h"

namespace
{
// Engine key codes the input line takes before the text edit.
constexpr std::uint32_t kConsoleKeyTab = 2;
constexpr std::uint32_t kConsoleKeyReturn = 3;
constexpr std::uint32_t kConsoleKeyPageDown = 11;
constexpr std::uint32_t kConsoleKeyPageUp = 12;
constexpr std::uint32_t kConsoleKeyNumpadEnter = 86;
// The key test needs only a nonzero overlap with this mask, so either bit alone counts as shift.
constexpr std::uint8_t kConsoleShift = 1 | 2;

// Room after the typed head for the longest name completion can insert.
constexpr std::uint32_t kCompletionRoom = 1024;

/// The UTF-8 form of count UTF-16 units.
std::string utf8Of(const char16_t* units, std::uint32_t count)
{
    // The converter is given no length for its source, so the slice is copied into a string that
    // ends in a null exactly after count units.
    std::u16string part(units, count);
    // A UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair takes four for its two
    // units. The extra byte holds the terminator, so 10 units reserve 31 bytes.
    std::string out(std::size_t{count} * 3 + 1, '\0');
    const std::uint32_t bytes = utf16ToUtf8(part.c_str(), out.data(), static_cast<std::uint32_t>(out.size()));
    out.resize(bytes);
    return out;
}

/// The UTF-16 form of a UTF-8 text.
std::u16string utf16Of(const std::string& text)
{
    // UTF-8 text never turns into more UTF-16 units than it has bytes, so the byte count plus a
    // terminator is enough room.
    std::u16string out(text.size() + 1, u'\0');
    const std::uint32_t units = utf8ToUtf16(text.c_str(), out.data(), static_cast<std::uint32_t>(out.size()));
    out.resize(units);
    return out;
}
} // namespace

namespace
{
constexpr const char* kConsoleEditDoc = "@brief Text entry element of a GuiConsole.\n\n"
                                        "@tsexample\n"
                                        "new GuiConsoleEditCtrl(ConsoleEntry)\n"
                                        "{\n"
                                        "   profile = \"ConsoleTextEditProfile\";\n"
                                        "   altCommand = \"ConsoleEntry::eval();\";\n"
                                        "   maxLength = \"255\";\n"
                                        "   historySize = \"40\";\n"
                                        "   sinkAllKeyEvents = \"1\";\n"
                                        "   useSiblingScroller = \"1\";\n"
                                        "};\n"
                                        "@endtsexample\n\n"
                                        "@ingroup GuiCore";
} // namespace

ConcreteClassRep<GuiConsoleEditCtrl> GuiConsoleEditCtrl::sClassRep("GuiConsoleEditCtrl",
                                                                   "TypeGuiConsoleEditCtrl",
                                                                   &GuiTextEditCtrl::sClassRep, "Gui Editor");
std::int32_t TypeGuiConsoleEditCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiConsoleEditCtrl> gTypeGuiConsoleEditCtrlRef(&TypeGuiConsoleEditCtrlRef,
                                                                           "TypeGuiConsoleEditCtrlRef");

const EngineTypeInfo* GuiConsoleEditCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiConsoleEditCtrl, _Private::_ConcreteClassBase<GuiConsoleEditCtrl>>>
        sType("GuiConsoleEditCtrl", &EngineExportScope::root(), kConsoleEditDoc,
              GuiTextEditCtrl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiConsoleEditCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiConsoleEditCtrl);

GuiConsoleEditCtrl::GuiConsoleEditCtrl()
{
    // Every key counts as used, so none reaches the screens behind the console.
    setDataField(StringTable::get().insert("sinkAllKeyEvents"), nullptr, "1");
}

void GuiConsoleEditCtrl::registerFields()
{
    using C = GuiConsoleEditCtrl;
    beginFieldGroup("GuiConsoleEditCtrl");
    addTypedField("useSiblingScroller", TypeBool, fieldOffset(&C::mUseSiblingScroller), "");
    endFieldGroup("GuiConsoleEditCtrl");
    Parent::registerFields();
}

// Returns only what an earlier page key found and does not search. It is null before the first
// find and again once that container is deleted.
GuiScrollCtrl* GuiConsoleEditCtrl::getSiblingScroller() const
{
    return mSiblingScroller.getPointer();
}

void GuiConsoleEditCtrl::completeAtCursor(bool forward)
{
    // Only the part before the cursor is completed; the tail is put back
    // behind the completed word, whatever the line's length.
    const char16_t* units = mEditText.getPtr();
    const auto cursor = static_cast<std::uint32_t>(mCursorIndex);
    const std::string head = utf8Of(units, cursor);
    // The tail is copied before setText replaces the text that units points into.
    const std::u16string tail(units + cursor, mEditText.length() - cursor);

    // A head of 5 bytes gets 5 + 1024 + 1 = 1030 bytes, the last one for the terminator.
    const auto size = static_cast<std::uint32_t>(head.size() + kCompletionRoom + 1);
    FrameScratchTemp<char> buffer(size);
    // The copy below writes no terminator, so the zeroed buffer is what ends the head for the
    // completion.
    std::memset(buffer.get(), 0, size);
    head.copy(buffer.get(), head.size());
    const std::uint32_t end =
        Con::tabComplete(buffer.get(), static_cast<std::uint32_t>(head.size()), size, forward);
    // The returned end is capped at size - 1, which keeps the read inside the buffer whatever the
    // completion reports.
    const std::u16string completed = utf16Of(std::string(buffer.get(), std::min(end, size - 1)));
    setText((completed + tail).c_str());
    // The cursor counts UTF-16 units, so it is set from the converted text and not from the byte
    // position in end. It lands between the completed word and the tail, so the next Tab takes the
    // completed word as its head.
    setCursorPos(static_cast<std::int32_t>(completed.size()));
}

void GuiConsoleEditCtrl::wrapInEcho()
{
    // The wrap adds 7 bytes, five for "echo(" and two for ");". A line of 1017 bytes is still
    // wrapped, while one of 1018 stays as typed. Semicolons count towards the limit because they
    // are removed only afterwards.
    std::string line = utf8Of(mEditText.getPtr(), mEditText.length());
    // The limit counts the bytes the statement will have, not the units.
    if (line.size() + 7 > MaxEchoLineBytes)
        return;
    // A semicolon would end the statement inside the parentheses: "a;" has to become "echo(a);"
    // and not "echo(a;);".
    std::erase(line, ';');
    setText(("echo(" + line + ");").c_str());
}

GuiScrollCtrl* GuiConsoleEditCtrl::findSiblingScroller()
{
    if (GuiScrollCtrl* held = mSiblingScroller.getPointer())
        return held;
    // The walk covers the parent's whole tree, so the container may sit at any depth. The first
    // one met wins and is remembered for later page keys.
    if (GuiControl* parent = getParent())
        for (SimSetTreeIterator it(parent); !it.atEnd(); ++it)
            if (auto* scroll = dynamic_cast<GuiScrollCtrl*>(*it))
            {
                mSiblingScroller = scroll;
                return scroll;
            }
    // This clears the registered useSiblingScroller field itself, so later page keys go straight
    // to the text edit without another walk. A container added afterwards is found only once the
    // field is set again.
    mUseSiblingScroller = false;
    return nullptr;
}

bool GuiConsoleEditCtrl::onKeyDown(const GuiInputEvent& event)
{
    // An inactive or sleeping control reports the key as unused and does not offer it to the text
    // edit either.
    if (!mActive || !mAwake)
        return false;
    invalidate();
    const bool shift = (event.modifier & kConsoleShift) != 0;
    switch (event.keyCode)
    {
    case kConsoleKeyTab:
        completeAtCursor(!shift);
        return true;
    case kConsoleKeyReturn:
    case kConsoleKeyNumpadEnter:
        // The wrap comes before the return action, so that the action sees the wrapped line. A
        // line too long to wrap still runs, unwrapped.
        if (shift)
            wrapInEcho();
        // The line stays focused for the next one.
        returnAction(false);
        return true;
    case kConsoleKeyPageDown:
    case kConsoleKeyPageUp:
        // Once a container is found its answer is final, even when it did not use the key. Without
        // one, the key falls through to the text edit below.
        if (mUseSiblingScroller)
            if (GuiScrollCtrl* scroll = findSiblingScroller())
                return scroll->onKeyDown(event);
        break;
    default:
        break;
    }
    return Parent::onKeyDown(event);
}
