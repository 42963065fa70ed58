#pragma once

#include "Processor.h"

#include <gtest/gtest.h>

// A processor on its own, with helpers to read and set parameters in their
// own units the way the editor and a host do.
struct ProcessorFixture : ::testing::Test
{
    Processor processor;

    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.parameterTree.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    float value (const char* id) { return processor.parameterTree.getRawParameterValue (id)->load(); }

    void set (const char* id, float plainValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    int indexOf (const char* id) { return parameter (id).getParameterIndex(); }
};
