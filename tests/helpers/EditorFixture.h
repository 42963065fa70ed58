#pragma once

#include "Editor.h"
#include "helpers/ProcessorFixture.h"
#include "helpers/TemporaryHome.h"

#include <functional>
#include <memory>

// An editor open on a processor, driven the way a host drives it: parameters
// through the tree, tempo and transport through the processor's atomics, and
// the refresh by calling the timer's tick directly. Controls are found the way
// a screen reader finds them, by their accessibility titles.
struct EditorFixture : ProcessorFixture
{
    TemporaryHome home; // the preset box lists the user folder: never the real one
    std::unique_ptr<ui::Editor> editor;

    void SetUp() override { open(); }
    void TearDown() override { editor.reset(); }

    void open()
    {
        editor.reset();
        editor.reset (dynamic_cast<ui::Editor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
    }

    void tick() { editor->timerCallback(); }

    // Sets a parameter as host automation would, then lets the editor look.
    void automate (const char* id, float plainValue)
    {
        set (id, plainValue);
        tick();
    }

    static juce::Component* find (juce::Component& root, const std::function<bool (juce::Component&)>& matches)
    {
        for (auto* child : root.getChildren())
        {
            if (matches (*child))
                return child;

            if (auto* found = find (*child, matches))
                return found;
        }

        return nullptr;
    }

    juce::Component& titled (const juce::String& title)
    {
        auto* found = find (*editor, [&] (juce::Component& c) { return c.getTitle() == title; });
        EXPECT_NE (found, nullptr) << "no control titled " << title;
        return found != nullptr ? *found : *editor;
    }

    juce::Component& named (const juce::String& name)
    {
        auto* found = find (*editor, [&] (juce::Component& c) { return c.getName() == name; });
        EXPECT_NE (found, nullptr) << "no component named " << name;
        return found != nullptr ? *found : *editor;
    }

    juce::TextButton& button (const juce::String& title)
    {
        auto* b = dynamic_cast<juce::TextButton*> (&titled (title));
        EXPECT_NE (b, nullptr) << title << " is not a text button";
        return b != nullptr ? *b : fallbackButton;
    }

    juce::Slider& slider (const juce::String& title)
    {
        auto* s = dynamic_cast<juce::Slider*> (&titled (title));
        EXPECT_NE (s, nullptr) << title << " is not a slider";
        return s != nullptr ? *s : fallbackSlider;
    }

    juce::Label& label (juce::Component& component)
    {
        auto* l = dynamic_cast<juce::Label*> (&component);
        EXPECT_NE (l, nullptr);
        return l != nullptr ? *l : fallbackLabel;
    }

    juce::String status() { return label (titled ("Processing status")).getText(); }

    // The value box of a knob's slider (the framework's label child).
    juce::Label* valueBox (juce::Slider& s)
    {
        for (auto* child : s.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child))
                return l;
        return nullptr;
    }

    void click (juce::Button& b)
    {
        ASSERT_TRUE (b.onClick != nullptr);
        b.onClick();
    }

    // The window painted into an image, without any display.
    juce::Image picture() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

private:
    juce::TextButton fallbackButton;
    juce::Slider fallbackSlider;
    juce::Label fallbackLabel;
};
