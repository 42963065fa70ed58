#include "StateText.h"

#include <algorithm>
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
        const int extra = (lead & 0xe0) == 0xc0 ? 1 : (lead & 0xf0) == 0xe0 ? 2 : (lead & 0xf8) == 0xf0 ? 3 : 0;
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

bool isSafeToParse (const juce::String& text, int maximumDepth)
{
    const auto* s = text.toRawUTF8();
    const auto n = std::strlen (s);
    const auto skipPast = [&] (std::size_t from, const char* terminator) -> std::size_t
    {
        const auto* found = std::strstr (s + from, terminator);
        return found != nullptr ? static_cast<std::size_t> (found - s) + std::strlen (terminator) - 1 : n;
    };

    // The parser skips a processing instruction and the blanks after it, then
    // steps back to it when text follows, for ever. Only the prolog may have
    // one; from the first start tag on, even one inside a broken tag (which
    // the parser reads past) is refused.
    for (std::size_t i = 0; i + 1 < n; ++i)
    {
        if (s[i] == '<' && s[i + 1] != '?' && s[i + 1] != '!')
        {
            if (std::strstr (s + i, "<?") != nullptr)
                return false;

            break;
        }
    }

    int depth = 0;

    for (std::size_t i = 0; i < n; ++i)
    {
        if (s[i] != '<')
            continue;

        if (std::strncmp (s + i, "<!--", 4) == 0)
            i = skipPast (i + 4, "-->");
        else if (std::strncmp (s + i, "<![CDATA[", 9) == 0)
            i = skipPast (i + 9, "]]>");
        else if (s[i + 1] == '?' || s[i + 1] == '!' || s[i + 1] == '/')
        {
            if (s[i + 1] == '/')
                --depth;

            i = skipPast (i + 1, ">");
        }
        else
        {
            // A start tag: its end is the first '>' outside a quoted value.
            std::size_t j = i + 1;
            char quote = 0;

            for (; j < n; ++j)
            {
                if (quote != 0)
                    quote = s[j] == quote ? 0 : quote;
                else if (s[j] == '"' || s[j] == '\'')
                    quote = s[j];
                else if (s[j] == '>')
                    break;
            }

            if (j < n && s[j - 1] != '/' && ++depth > maximumDepth)
                return false;

            i = j;
        }
    }

    return true;
}

std::optional<double> readDecimal (const juce::String& text)
{
    const auto* s = text.toRawUTF8();
    const auto n = std::strlen (s);
    std::size_t i = 0;

    const auto isDigit = [s] (std::size_t k) { return s[k] >= '0' && s[k] <= '9'; };
    const auto skipDigits = [&]
    {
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
