/*
 * Defines the text keys under which parameters are registered, looked up and saved, and one list
 * that fixes their order. The processor turns each key into its position in that list and caches
 * the value pointers by the same position. Its layout adds the parameters in this order too, so
 * rate_dial gets version hint 1 and run_while_stopped 21. Changing a key's text cuts the parameter
 * off from states saved under the old one.
 */
#pragma once

// Host parameter identifiers, in host order. The position in this list is
// each parameter's version hint.
namespace ids
{
// clang-format off
inline constexpr const char* rateDial        = "rate_dial";
inline constexpr const char* timing          = "timing";
inline constexpr const char* snapRate        = "snap_rate";
inline constexpr const char* attackMs        = "attack_ms";
inline constexpr const char* releaseMs       = "release_ms";
inline constexpr const char* lengthPct       = "length_pct";
inline constexpr const char* depthPct        = "depth_pct";
inline constexpr const char* stereoMode      = "stereo_mode";
inline constexpr const char* stereoPhase     = "stereo_phase";
inline constexpr const char* buildEnabled    = "build_enabled";
inline constexpr const char* buildPct        = "build_pct";
inline constexpr const char* filterType      = "filter_type";
inline constexpr const char* harmonicMode    = "harmonic_mode";
inline constexpr const char* drivePct        = "drive_pct";
inline constexpr const char* driveCharacter  = "drive_character";
inline constexpr const char* driveLink       = "drive_link";
inline constexpr const char* outputDb        = "output_db";
inline constexpr const char* bypass          = "bypass";
inline constexpr const char* rateMode        = "rate_mode";
inline constexpr const char* rateHz          = "rate_hz";
inline constexpr const char* runWhileStopped = "run_while_stopped";
// clang-format on

inline constexpr const char* all[] = {
    rateDial, timing, snapRate, attackMs, releaseMs, lengthPct, depthPct,
    stereoMode, stereoPhase, buildEnabled, buildPct, filterType, harmonicMode,
    drivePct, driveCharacter, driveLink, outputDb, bypass, rateMode, rateHz,
    runWhileStopped
};

// Must equal the number of entries in the list above, because the processor's loops stop here.
inline constexpr int count = 21;
}
