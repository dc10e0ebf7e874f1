// The script value cell: texts, numeric readings and typed storage.
#include "console/runtime/scriptValue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/scriptNumbers.h"
#include "console/runtime/stringStack.h"

namespace
{
const char* emptyText()
{
    return StringTable::get().getEmptyName();
}

std::uint32_t roundUp16(std::uint64_t n)
{
    return static_cast<std::uint32_t>((n + 15) & ~std::uint64_t(15));
}

/// Bytes an owned text of length characters needs: the text, its
/// terminator and, for a long text, its length in the buffer's last bytes.
std::uint64_t ownedTextBytes(std::uint64_t length)
{
    return length + 1 + (length >= ScriptValue::MaxCachedTextLength ? sizeof(std::uint32_t) : 0);
}

/// Notes the length of a long owned text in the last bytes of its buffer,
/// where an append finds it without measuring the text.
void noteOwnedLength(char* buffer, std::uint32_t bufferSize, std::size_t length)
{
    if (length < ScriptValue::MaxCachedTextLength)
        return;
    const auto noted = static_cast<std::uint32_t>(length);
    std::memcpy(buffer + bufferSize - sizeof(noted), &noted, sizeof(noted));
}
} // namespace

void ScriptValue::freeOwnedText()
{
    if (!isTyped() && mBufferSize && mKind != KindStringStack)
        std::free(mText);
    mBufferSize = 0;
}

void ScriptValue::clear()
{
    freeOwnedText();
    mKind = KindText;
    mText = const_cast<char*>(emptyText());
    mCache = Readings{0, 0.0f};
}

void ScriptValue::readNumbers()
{
    const char* text = getText();
    // Counters, flags and most arguments passed as texts: one or two digits.
    if (std::uint32_t small = 0; ScriptNumbers::readSmallNumber(text, small))
    {
        mCache.intReading = small;
        mCache.floatReading = static_cast<float>(small);
        return;
    }
    // A text opening with a letter reads as 0 whatever its length, unless it
    // spells "inf" or "nan": names, ids of words and most texts stop here
    // without being measured ("item3" and "name" at their second letter).
    const unsigned char first = static_cast<unsigned char>(text[0]) | 0x20;
    const unsigned char second = static_cast<unsigned char>(text[1]) | 0x20;
    if ((first >= 'a' && first <= 'z' && first != 'i' && first != 'n') || text[0] == '_' ||
        (first == 'i' && second != 'n') || (first == 'n' && second != 'a'))
    {
        mCache.floatReading = 0.0f;
        mCache.intReading = 0;
        return;
    }
    if (strnlen(text, MaxCachedTextLength) >= MaxCachedTextLength)
    {
        mCache.floatReading = 0.0f;
        mCache.intReading = 0;
        return;
    }
    double value;
    if (ScriptNumbers::readSimple(text, value, mCache.intReading))
    {
        mCache.floatReading = static_cast<float>(value);
        return;
    }
    mCache.floatReading = static_cast<float>(std::atof(text));
    mCache.intReading = static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
}

namespace
{
void setTypedText(std::int32_t typeId, void* storage, const EnumTable* table, const char* text)
{
    ConsoleBaseType* type = ConsoleBaseType::getType(typeId);
    if (!type)
    {
        Con::errorLine("ScriptValue::setText - unknown console type %d", typeId);
        return;
    }
    const char* argv[1] = {text ? text : ""};
    type->setData(storage, 1, argv, table, 0);
}
} // namespace

void ScriptValue::setText(const char* text)
{
    if (isTyped())
    {
        setTypedText(mKind, mData, mEnumTable, text);
        return;
    }
    setText(text, !text || text == emptyText() ? 0 : std::strlen(text));
}

void ScriptValue::setText(const char* text, std::size_t length)
{
    // The usual store: a short text over a text of the cell's own buffer,
    // which holds it, copied without a call; the general way is out of line,
    // so that this one saves no registers.
    if (mKind == KindText && mBufferSize >= 16 && text && length - 1 < 15)
    {
        moveShortText(mText, text, length + 1);
        mBufferSize = 16;
        markUnread();
        return;
    }
    const auto general =
        [](ScriptValue & value, const char* newText, std::size_t newLength) __attribute__((noinline))
    {
        if (value.isTyped())
        {
            setTypedText(value.mKind, value.mData, value.mEnumTable, newText);
            return;
        }
        if (!newText || newLength == 0)
        {
            value.clear();
            return;
        }
        if (ownedTextBytes(newLength) > kMaxOwnedText)
        {
            Con::errorLine("ScriptValue::setText - out of memory for %zu characters", newLength);
            return;
        }
        const std::uint32_t needed = roundUp16(ownedTextBytes(newLength));
        if (value.mKind == KindStringStack || value.mBufferSize == 0)
        {
            // A referenced newText or a string-stack offset is not ours to reuse.
            char* buffer = static_cast<char*>(std::malloc(needed));
            if (!buffer)
            {
                Con::errorLine("ScriptValue::setText - out of memory for %zu characters", newLength);
                return;
            }
            value.mText = buffer;
        }
        else if (value.mBufferSize < needed)
        {
            char* buffer = static_cast<char*>(std::realloc(value.mText, needed));
            if (!buffer)
            {
                Con::errorLine("ScriptValue::setText - out of memory for %zu characters", newLength);
                return;
            }
            value.mText = buffer;
        }
        // A newText already in this buffer (the cell's own value) may overlap.
        std::memmove(value.mText, newText, newLength + 1);
        value.mBufferSize = needed;
        noteOwnedLength(value.mText, value.mBufferSize, newLength);
        value.mKind = KindText;
        value.markUnread();
    };
    general(*this, text, length);
}

bool ScriptValue::appendText(char separator, const char* text, std::size_t length)
{
    if (mKind != KindText && mKind != KindReferencedText)
        return false;
    // The length of the text held now: a short one is measured, a long owned
    // one noted its length at the end of its buffer.
    std::size_t held;
    if (mKind == KindReferencedText || mBufferSize == 0)
        held = std::strlen(mText);
    else if ((held = strnlen(mText, MaxCachedTextLength)) == MaxCachedTextLength)
    {
        std::uint32_t noted;
        std::memcpy(&noted, mText + mBufferSize - sizeof(noted), sizeof(noted));
        held = noted;
    }
    const std::size_t added = length + (separator ? 1 : 0);
    const std::uint64_t total = std::uint64_t(held) + added;
    if (ownedTextBytes(total) > kMaxOwnedText)
    {
        Con::errorLine("ScriptValue::appendText - out of memory for %llu characters",
                       static_cast<unsigned long long>(total));
        return true;
    }
    const std::uint64_t needed = ownedTextBytes(total);
    if (mKind != KindText || mBufferSize < needed)
    {
        // Grown by half again at least, so that a text appended to in a
        // loop is copied a bounded number of times per character.
        const std::uint64_t grown = roundUp16(std::min<std::uint64_t>(
            kMaxOwnedText, std::max<std::uint64_t>(needed, std::uint64_t(mBufferSize) + mBufferSize / 2)));
        const bool owned = mKind == KindText && mBufferSize != 0;
        char* buffer = static_cast<char*>(owned ? std::realloc(mText, grown) : std::malloc(grown));
        if (!buffer)
        {
            Con::errorLine("ScriptValue::appendText - out of memory for %llu characters",
                           static_cast<unsigned long long>(total));
            return true;
        }
        if (!owned)
            std::memcpy(buffer, mText, held);
        mText = buffer;
        mBufferSize = static_cast<std::uint32_t>(grown);
        mKind = KindText;
    }
    if (separator)
        mText[held++] = separator;
    std::memcpy(mText + held, text, length);
    mText[total] = 0;
    noteOwnedLength(mText, mBufferSize, total);
    markUnread();
    return true;
}

void ScriptValue::setInternedTextSlow(const char* text)
{
    if (isTyped())
    {
        setTypedText(mKind, mData, mEnumTable, text);
        return;
    }
    freeOwnedText();
    if (!text || text == emptyText() || !*text)
    {
        clear();
        return;
    }
    mKind = KindReferencedText;
    mText = const_cast<char*>(text);
    markUnread();
}

void ScriptValue::setStringStackTextSlow(std::uint32_t offset)
{
    const char* text = gScriptStringStack.textAt(offset);
    if (isTyped())
    {
        setTypedText(mKind, mData, mEnumTable, text);
        return;
    }
    freeOwnedText();
    mKind = KindStringStack;
    mStackText = StackText{offset, kUnmeasured};
    markUnread();
}

void ScriptValue::setStringStackNumberTextSlow(std::uint32_t offset, float floatReading,
                                               std::uint32_t intReading)
{
    if (isTyped())
    {
        setTypedText(mKind, mData, mEnumTable, gScriptStringStack.textAt(offset));
        return;
    }
    freeOwnedText();
    mCache.floatReading = floatReading;
    mCache.intReading = intReading;
    mKind = KindStringStack;
    mStackText = StackText{offset, kUnmeasured};
}

void ScriptValue::setIntSlow(std::uint32_t value)
{
    if (isTyped())
    {
        char text[12];
        ScriptNumbers::formatDecimal(static_cast<std::int32_t>(value), text);
        setTypedText(mKind, mData, mEnumTable, text);
        return;
    }
    freeOwnedText();
    mCache.intReading = value;
    mCache.floatReading = static_cast<float>(value);
    mKind = KindInt;
    mText = const_cast<char*>(emptyText());
}

void ScriptValue::setFloatSlow(float value)
{
    if (isTyped())
    {
        char text[ScriptNumbers::kFloatTextSize];
        ScriptNumbers::formatFloat(static_cast<double>(value), text);
        setTypedText(mKind, mData, mEnumTable, text);
        return;
    }
    freeOwnedText();
    mCache.floatReading = value;
    mCache.intReading = intReadingOf(value);
    mKind = KindFloat;
    mText = const_cast<char*>(emptyText());
}

void ScriptValue::bindTyped(std::int32_t typeId, void* storage, const EnumTable* table)
{
    freeOwnedText();
    mKind = typeId;
    mData = storage;
    mEnumTable = table;
}

const char* ScriptValue::formatNumberText(const char* text, std::size_t length)
{
    // Numbers are printed into the cell's own buffer so the text outlives the
    // conversion scratch buffer it came from.
    const std::uint32_t needed = static_cast<std::uint32_t>((length + 16) & ~std::size_t(15));
    if (mBufferSize < needed)
    {
        char* buffer = static_cast<char*>(std::realloc(mBufferSize ? mText : nullptr, needed));
        if (!buffer)
            return "";
        mText = buffer;
        mBufferSize = needed;
    }
    std::memcpy(mText, text, length + 1);
    return mText;
}

const char* ScriptValue::getTextOfOtherKind()
{
    switch (mKind)
    {
    case KindStringStack:
        return gScriptStringStack.textAt(mStackText.offset);
    // A number cell printed before keeps its buffer (engine code reads one
    // result after another from the same cells): printed into it directly.
    case KindFloat:
    {
        if (mBufferSize >= ScriptNumbers::kFloatTextSize)
        {
            ScriptNumbers::formatFloat(static_cast<double>(mCache.floatReading),
                                       *reinterpret_cast<char(*)[ScriptNumbers::kFloatTextSize]>(mText));
            return mText;
        }
        char text[ScriptNumbers::kFloatTextSize];
        return formatNumberText(text,
                                ScriptNumbers::formatFloat(static_cast<double>(mCache.floatReading), text));
    }
    case KindInt:
    {
        if (mBufferSize >= 12)
        {
            ScriptNumbers::formatDecimal(static_cast<std::int32_t>(mCache.intReading), mText);
            return mText;
        }
        char text[12];
        return formatNumberText(
            text, ScriptNumbers::formatDecimal(static_cast<std::int32_t>(mCache.intReading), text));
    }
    default:
        break;
    }
    ConsoleBaseType* type = ConsoleBaseType::getType(mKind);
    if (!type)
    {
        Con::errorLine("ScriptValue::getText - unknown console type %d", mKind);
        return "";
    }
    const char* text = type->getData(mData, mEnumTable, 0);
    return text ? text : "";
}

std::uint32_t ScriptValue::getTypedInt()
{
    return static_cast<std::uint32_t>(std::strtol(getText(), nullptr, 10));
}

std::int32_t ScriptValue::getSignedInt()
{
    if (isTyped())
        return static_cast<std::int32_t>(std::strtol(getText(), nullptr, 10));
    if (readingsPending())
        readNumbers();
    if (!(mCache.floatReading >= -2147483648.0f && mCache.floatReading < 2147483648.0f))
        return 0;
    return static_cast<std::int32_t>(mCache.floatReading);
}

float ScriptValue::getTypedFloat()
{
    return static_cast<float>(std::atof(getText()));
}

bool ScriptValue::getBool()
{
    if (mKind == KindFloat)
        return mCache.floatReading > 0.0f;
    if (mKind == KindInt)
        return mCache.intReading != 0;
    const char* text = getText();
    if (strcasecmp(text, "true") == 0)
        return true;
    double value;
    std::uint32_t integer;
    if (ScriptNumbers::readSimple(text, value, integer))
        return value != 0.0;
    return std::atof(text) != 0.0;
}
