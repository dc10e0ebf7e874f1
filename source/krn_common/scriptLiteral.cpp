// Quoted script literals of texts.
#include "krn_common/scriptLiteral.h"

#include <cstring>
#include <vector>

#include "console/compiler/scriptLexer.h"

std::string scriptStringLiteral(const char* text)
{
    const char* source = text ? text : "";
    // The escaped form takes at most four characters per character.
    std::vector<char> escaped(std::strlen(source) * 4 + 1);
    expandEscapes(escaped.data(), source);
    std::string literal(1, '"');
    literal.append(escaped.data());
    literal.push_back('"');
    return literal;
}
