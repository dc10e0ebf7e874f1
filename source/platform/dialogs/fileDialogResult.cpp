// Parsing the file dialog's output.
#include "platform/dialogs/fileDialogResult.h"

#include "shim/dialogs/zenityFileDialog.h"

namespace
{
/// Length of the valid UTF-8 sequence at text[i], 0 when it is not one.
std::size_t validSequence(std::string_view text, std::size_t i)
{
    // Plain char may be signed, and bytes from 0x80 up would then compare as negative numbers.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint32_t minimum = 0, value = 0;
    // The lead byte gives the length, its payload bits and the smallest value that needs this
    // length. E2 82 AC has length 3 and starts with 2; the next bytes make it 0x82 and then
    // 0x20AC.
    if ((lead & 0xE0) == 0xC0)
        length = 2, minimum = 0x80, value = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, minimum = 0x800, value = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, minimum = 0x10000, value = lead & 0x07;
    else
        return 0;
    // Tested before the following bytes are read, so a sequence cut off by the end of the text is
    // not read past it.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k)
    {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values beyond Unicode: C0 AF decodes to 0x2F, which
    // is below the two-byte minimum of 0x80.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

// Each byte that starts no valid sequence becomes U+FFFD and the scan moves on by one byte only,
// so a good character right after a broken one survives.
std::string repairUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        if (const std::size_t length = validSequence(text, i))
        {
            out.append(text.substr(i, length));
            i += length;
        }
        else
        {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}
} // namespace

bool parseFileDialogResult(std::string_view output, bool multiple, std::vector<std::string>& paths)
{
    // output -> name (SEP name)* ['\n']
    paths.clear();
    if (!output.empty() && output.back() == '\n')
        output.remove_suffix(1);
    const char separator = ZenityFileDialog::MultipleSeparator;
    std::size_t start = 0;
    for (;;)
    {
        // For a single choice the whole output is one name, even if it contains the separator
        // character.
        const std::size_t end = multiple ? output.find(separator, start) : std::string_view::npos;
        const std::string_view name = output.substr(start, end == std::string_view::npos ? end : end - start);
        // Two separators in a row, or one at either end, add no empty path. Output without any
        // name therefore leaves the list empty and the result false.
        if (!name.empty())
            paths.push_back(repairUtf8(name));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return !paths.empty();
}
