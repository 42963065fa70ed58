/*
 * Supplies the strings for state-dependent controls: path data for two link icons, tooltips,
 * status lines and choice names. The linked and unlinked texts come in pairs, one for each state
 * of a switch. The name arrays follow the choice order of the processor's parameters, so index 1
 * in timingNames and value 1 of the timing parameter both mean "Dotted".
 */
#pragma once

// The editor's own texts that more than one place sets: construction gives a
// control its first text, the refresh switches between the variants.
namespace ui::texts
{
inline constexpr const char* linkedChain =
    "M9 15l6-6M8 16l-1 1a4 4 0 0 1-6-6l4-4a4 4 0 0 1 6 0M16 8l1-1a4 4 0 0 1 6 6l-4 4a4 4 0 0 1-6 0";
inline constexpr const char* brokenChain =
    "M8 16l-1 1a4 4 0 0 1-6-6l4-4M16 8l1-1a4 4 0 0 1 6 6l-4 4M8 5l-2-2M16 19l2 2";

inline constexpr const char* linkedTip =
    "Linked: Build ramps Drive from zero to the knob setting. Click to hold Drive steady.";
inline constexpr const char* unlinkedTip =
    "Unlinked: Drive stays at the knob setting. Click to make it follow Build.";

inline constexpr const char* driveLinkedTip =
    "Linked: dial follows applied Drive as Build rises. Drag sets the maximum at full Build.";
inline constexpr const char* driveIndependentTip = "Independent Drive amount.";

inline constexpr const char* phaseTip = "Stereo phase: offset the right pulse envelope from the left.";
inline constexpr const char* panWidthTip = "Pan width: 0 degrees centers Pan, 180 sweeps fully left and right.";

inline constexpr const char* depthTip =
    "Click to bypass the pulse at 0%; click again to restore the previous Depth. Drag to adjust; "
    "double-click resets to 100%. Build remains independent.";

inline constexpr const char* bypassedStatus = "Bypassed. Turn off Bypass to enable processing.";
inline constexpr const char* stoppedStatus = "Sync is stopped. Start playback or choose Hz.";
inline constexpr const char* noTimingStatus = "Sync needs host timing. Choose Hz to run freely.";

inline constexpr const char* timingNames[] = { "Straight", "Dotted", "Triplet" };
// One name more than the filter_type parameter has choices: its values run from 0 to 2. Harmonic
// mode is a separate switch, so index 3 cannot come from filter_type alone.
inline constexpr const char* filterNames[] = { "Low Pass", "High Pass", "Peak", "Harmonic" };
inline constexpr const char* characterNames[] = { "Warm", "Grit", "Heavy" };
}
