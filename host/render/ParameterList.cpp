/*
 * Collects a heading and one row of strings per parameter, and only then pads, since a column's
 * width is known once all its cells exist. The two instances are matched by parameter ID, not by
 * position.
 */
#include "render/ParameterList.h"

#include "render/ParameterValues.h"
#include "hosting/BundleHost.h"
#include "Processor.h"

#include <algorithm>
#include <array>
#include <vector>

namespace render
{

juce::String parameterTable (Processor& reference, juce::AudioPluginInstance& hosted)
{
    using Row = std::array<juce::String, 5>;
    std::vector<Row> rows { { "ID", "Name", "Range", "Default", "Current" } };

    for (auto* p : reference.getParameters())
    {
        auto& parameter = *static_cast<juce::RangedAudioParameter*> (p);
        const auto id = parameter.getParameterID();
        const auto* counterpart = hosting::findParameter (hosted, id);
        // The hosted value is normalised, 0 to 1, so the reference's range turns it into plain
        // units first.
        const auto current = counterpart != nullptr ? valueText (parameter, parameter.convertFrom0to1 (counterpart->getValue()))
                                                    : juce::String ("(not in the bundle)");

        rows.push_back ({ id, parameter.getName (64), rangeText (parameter),
                          valueText (parameter, parameter.convertFrom0to1 (parameter.getDefaultValue())), current });
    }

    std::array<int, 5> widths {};

    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max (widths[c], row[c].length());

    juce::String table;

    for (const auto& row : rows)
    {
        juce::String line;

        // The last cell gets no padding; the others reach two spaces past their column's widest
        // cell, so a longest ID of 8 characters gives a column of 10.
        for (size_t c = 0; c < row.size(); ++c)
            line << (c + 1 < row.size() ? row[c].paddedRight (' ', widths[c] + 2) : row[c]);

        table << line.trimEnd() << "\n";
    }

    return table;
}

} // namespace render
