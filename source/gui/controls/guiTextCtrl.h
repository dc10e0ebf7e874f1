// GuiTextCtrl: one line of text in the profile's font, taken from its text
// field, a localised string picked by a variable, or its bound variable.
// The base of the edits, the tab pages, the progress controls and the menus.
//
// Contract: main thread only. The display buffer holds at most MaxTextBytes
// bytes and never ends inside a UTF-8 sequence. setText is the one path by
// which subclasses change what is shown.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/controls/guiContainer.h"

class GuiTextCtrl : public GuiContainer
{
    using Parent = GuiContainer;

public:
    static ConcreteClassRep<GuiTextCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    static constexpr std::size_t MaxTextBytes = 1024;

    /// The length of the longest prefix of text, at most limit bytes, that
    /// ends on a character boundary.
    static std::size_t utf8PrefixLength(const char* text, std::size_t limit);

    GuiTextCtrl();

    bool onAdd() override;
    void inspectPostApply() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    /// Fails, with an error line, when the profile has no font.
    bool onWake() override;
    void beforeRender() override;
    const char* getValue() override { return mDisplay; }
    void setValue(const char* value) override { setText(value); }

    // ---- Virtual operations, in slot order ---------------------------------

    /// Shows text (cut to MaxTextBytes), writes it to the bound variable and
    /// refits; nothing before the control has a profile.
    virtual void setText(const char* text);
    /// Shows the localised string whose number the variable name holds;
    /// nothing when the variable is missing or holds -1.
    virtual void setTextID(const char* name);
    /// Shows string id of the language table when there is one.
    virtual void setTextID(std::int32_t id);
    /// Sizes to the text by the profile's auto-size flags.
    virtual void fitToText();

    const char* getText() const { return mDisplay; }
    std::int32_t getMaxLength() const { return mMaxLength; }
    InternedString getTextID() const { return mInitialTextID; }

protected:
    /// Copies text into the display buffer; null empties nothing.
    void copyToDisplay(const char* text);
    /// The bound variable's text for wakes and edits: a field path's text,
    /// else the global's, else "".
    const char* boundVariableText() const;

    InternedString mInitialText;
    InternedString mInitialTextID;
    char mDisplay[MaxTextBytes + 1] = {};
    std::int32_t mMaxLength = static_cast<std::int32_t>(MaxTextBytes);

private:
    static bool setTextField(void* object, const char* index, const char* data);
    static const char* getTextField(void* object, const char* data);
};
