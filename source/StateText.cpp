#include "StateText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace state
{

bool isValidUtf8 (const unsigned char* text, std::size_t size)
{
    std::size_t i = 0;

    while (i < size)
    {
        const unsigned char lead = text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // Continuation bytes the lead byte announces, and the smallest code
        // point such a sequence may carry (below it, an overlong form).
        const int extra = (lead & 0xe0) == 0xc0 ? 1 : (lead & 0xf0) == 0xe0 ? 2
                                                : (lead & 0xf8) == 0xf0     ? 3
                                                                            : 0;
        constexpr std::uint32_t minimumFor[] = { 0, 0x80, 0x800, 0x10000 };

        if (extra == 0)
            return false;

        const std::uint32_t minimum = minimumFor[extra];
        std::uint32_t code = lead & (0x3fu >> extra);

        if (size - i <= static_cast<std::size_t> (extra))
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char next = text[i + static_cast<std::size_t> (k)];

            if ((next & 0xc0) != 0x80)
                return false;

            code = (code << 6) | (next & 0x3fu);
        }

        if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        i += static_cast<std::size_t> (extra) + 1;
    }

    return true;
}

namespace
{
    // Follows the framework's XML parser (juce::XmlDocument) along the path
    // it takes through a well-formed document, and gives up wherever the
    // parser would note an error and read on in its own way: what it reads
    // after an error may nest without limit (a '<' skipped after a broken
    // character reference, elements behind a stray quote in a tag) or never
    // end. So the parser only gets a document whose every element this
    // scanner has counted. Where the parser is lenient in ways our documents
    // never need (names with non-ASCII letters, comments inside a tag,
    // unknown characters in a reference) the scanner is strict.
    class ParserPath
    {
    public:
        ParserPath (const char* text, int maximumDepth) : s (text), limit (maximumDepth) {}

        bool isSafe()
        {
            // The prolog: blanks, comments and processing instructions (the
            // declaration is one). No document type declaration: the parser
            // expands the entities one declares without limit, even into
            // themselves.
            for (;;)
            {
                skipBlanks();

                if (at ("<!--"))
                {
                    if (! skipPast ("<!--", "-->"))
                        return false;
                }
                else if (at ("<?"))
                {
                    if (! skipPast ("<?", "?>"))
                        return false;
                }
                else
                {
                    break;
                }
            }

            if (s[i] != '<' || ! startTag())
                return false;

            while (depth > 0)
            {
                // Between children the parser skips blanks, comments and
                // processing instructions, then steps back to a processing
                // instruction when text follows it, for ever: none is allowed.
                skipBlanks();

                if (s[i] == 0 || at ("<?"))
                    return false;

                if (at ("<!--"))
                {
                    if (! skipPast ("<!--", "-->"))
                        return false;
                }
                else if (at ("</"))
                {
                    // Any end tag closes the innermost element; one without
                    // its '>' ends the document for the parser.
                    const auto* end = std::strchr (s + i, '>');

                    if (end == nullptr)
                        return true;

                    i = static_cast<std::size_t> (end - s) + 1;
                    --depth;
                }
                else if (at ("<![CDATA["))
                {
                    if (! skipPast ("<![CDATA[", "]]>"))
                        return false;
                }
                else if (! (s[i] == '<' ? startTag() : characterData()))
                {
                    return false;
                }
            }

            // The parser reads nothing after the root element.
            return true;
        }

    private:
        static bool isBlank (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

        static bool isNameCharacter (char c)
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == '-' || c == ':' || c == '.';
        }

        static char lowerCase (char c) { return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c; }

        bool at (const char* token) const { return std::strncmp (s + i, token, std::strlen (token)) == 0; }

        bool atIgnoringCase (const char* token) const
        {
            for (std::size_t k = 0; token[k] != 0; ++k)
                if (lowerCase (s[i + k]) != token[k])
                    return false;

            return true;
        }

        // Past `opener` (where the scanner is) and the next `terminator`
        // after it, as the parser looks for it: "<?>" does not end itself.
        bool skipPast (const char* opener, const char* terminator)
        {
            const auto* found = std::strstr (s + i + std::strlen (opener), terminator);

            if (found == nullptr)
                return false;

            i = static_cast<std::size_t> (found - s) + std::strlen (terminator);
            return true;
        }

        void skipBlanks()
        {
            while (isBlank (s[i]))
                ++i;
        }

        bool skipName()
        {
            const auto start = i;

            while (isNameCharacter (s[i]))
                ++i;

            return i > start;
        }

        // '<', the name (the parser allows blanks before it), attributes,
        // then "/>" or '>', after which the children follow.
        bool startTag()
        {
            ++i;
            skipBlanks();

            if (! skipName() || ++depth > limit)
                return false;

            for (;;)
            {
                skipBlanks();

                if (at ("/>"))
                {
                    i += 2;
                    --depth;
                    return true;
                }

                if (s[i] == '>')
                {
                    ++i;
                    return true;
                }

                // name="value" or name='value'
                if (! skipName())
                    return false;

                skipBlanks();

                if (s[i] != '=')
                    return false;

                ++i;
                skipBlanks();
                const char quote = s[i];

                if (quote != '"' && quote != '\'')
                    return false;

                for (++i; s[i] != quote;)
                    if (s[i] == 0 || ! (s[i] == '&' ? skipReference() : (++i, true)))
                        return false;

                ++i;
            }
        }

        // Text up to the next '<'.
        bool characterData()
        {
            while (s[i] != '<')
                if (s[i] == 0 || ! (s[i] == '&' ? skipReference() : (++i, true)))
                    return false;

            return true;
        }

        // A reference the parser replaces by a few characters and nothing
        // else: a predefined entity, a character reference, or a name (with
        // no document type the parser keeps an unknown one as its name). In
        // any other the parser drops or skips characters that may be markup.
        bool skipReference()
        {
            ++i;

            for (const char* predefined : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                if (atIgnoringCase (predefined))
                {
                    i += std::strlen (predefined);
                    return true;
                }
            }

            if (s[i] == '#')
            {
                ++i;
                const bool hexadecimal = s[i] == 'x' || s[i] == 'X';

                if (hexadecimal)
                    ++i;

                const auto start = i;

                while (hexadecimal ? std::isxdigit (static_cast<unsigned char> (s[i])) != 0 : s[i] >= '0' && s[i] <= '9')
                    ++i;

                const auto digits = i - start;

                if (digits == 0 || digits > (hexadecimal ? 8u : 12u) || s[i] != ';')
                    return false;

                ++i;
                return true;
            }

            if (! skipName() || s[i] != ';')
                return false;

            ++i;
            return true;
        }

        const char* s;
        const int limit;
        std::size_t i = 0;
        int depth = 0;
    };
}

bool isSafeToParse (const juce::String& text, int maximumDepth)
{
    return ParserPath (text.toRawUTF8(), maximumDepth).isSafe();
}

std::optional<double> readDecimal (const juce::String& text)
{
    const auto* s = text.toRawUTF8();
    const auto n = std::strlen (s);
    std::size_t i = 0;

    const auto isDigit = [s] (std::size_t k) { return s[k] >= '0' && s[k] <= '9'; };
    const auto skipDigits = [&] {
        const auto from = i;

        while (i < n && isDigit (i))
            ++i;

        return i - from;
    };

    const bool negative = i < n && s[i] == '-';
    if (i < n && (s[i] == '-' || s[i] == '+'))
        ++i;

    const auto mantissaStart = i;
    auto digits = skipDigits();

    if (i < n && s[i] == '.')
    {
        ++i;
        digits += skipDigits();
    }

    if (digits == 0)
        return {};

    const auto mantissaEnd = i;

    // The exponent is held to five digits so that the conversion below never
    // overflows; beyond that the value is infinite or zero anyway.
    constexpr long exponentLimit = 99999;
    long exponent = 0;

    if (i < n && (s[i] == 'e' || s[i] == 'E'))
    {
        ++i;
        const bool negativeExponent = i < n && s[i] == '-';
        if (i < n && (s[i] == '-' || s[i] == '+'))
            ++i;

        if (i == n || ! isDigit (i))
            return {};

        while (i < n && isDigit (i))
        {
            exponent = std::min (exponent * 10 + (s[i] - '0'), exponentLimit);
            ++i;
        }

        if (negativeExponent)
            exponent = -exponent;
    }

    if (i != n)
        return {};

    juce::String canonical;
    if (negative)
        canonical << "-";
    canonical << juce::String (s + mantissaStart, mantissaEnd - mantissaStart) << "e" << juce::String (exponent);

    auto pointer = canonical.getCharPointer();
    const auto value = juce::CharacterFunctions::readDoubleValue (pointer);

    if (! std::isfinite (value))
        return {};

    return value;
}

} // namespace state
