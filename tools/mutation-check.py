#!/usr/bin/python3
# Puts deliberate faults into a copy of the tree, one at a time, rebuilds the
# test programs and runs them: for each fault, did a test other than the golden
# output hashes (GoldenOutput.*) catch it? The golden hashes notice any change
# but cannot tell a right value from a wrong one, so a fault they alone catch
# counts as missed. Run on request; it is not part of the CI run.
#
#   tools/mutation-check.py                 every fault
#   tools/mutation-check.py --only Engine   the faults whose kind, file or note contains "Engine"
#   tools/mutation-check.py --list          the table, each entry checked against the sources
#
# The copy and its build live in build-mutation/ (kept between runs, so a run
# rebuilds only what the faults touch). Each fault's text must occur exactly
# once in its file; an entry whose text has gone is reported as stale.
# Exits 0 when every fault is caught by a test other than the golden hashes,
# apart from those marked equivalent (no input can tell them from the code).

import argparse
import filecmp
import os
import re
import shutil
import subprocess
import sys
import time
from collections import namedtuple

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# equivalent: why no input can tell the fault from the right code, for the
# few faults kept in the table to show that; they are not expected to be caught.
Fault = namedtuple("Fault", "kind file text replacement note equivalent", defaults=[""])

TONE = "Build tone stage"
EARLIER = "Earlier Build path"
ENGINE = "Engine rule"
BLOCKS = "Block evaluation"
WEIGHTS = "Drive weights"
WIRING = "Snapshot wiring"
IMAGES = "Resources"
STATE = "State"

FAULTS = [
    # The Build tone stage's constants.
    Fault(TONE, "source/dsp/BuildTone.cpp", "dcPole = std::exp (-2.0 * pi * 12.0 / fs);",
          "dcPole = std::exp (-2.0 * pi * 20.0 / fs);", "DC blocker at 20 Hz instead of 12"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "u[f + 1] = x[f] * (1.0 + 28.0 * drive[f]);",
          "u[f + 1] = x[f] * (1.0 + 24.0 * drive[f]);", "Warm drive gain 1 + 24 d"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "* (1.0 + 40.0 * drive[f]);", "* (1.0 + 36.0 * drive[f]);",
          "Grit drive gain 1 + 36 d"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "0.5 * drive[f] * (x[f] - emphasis[f])", "0.4 * drive[f] * (x[f] - emphasis[f])",
          "Grit tilt 0.4 d instead of 0.5 d"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "gritCoeff = 1.0 - std::exp (-2.0 * pi * 1600.0 / fs);",
          "gritCoeff = 1.0 - std::exp (-2.0 * pi * 2000.0 / fs);", "Grit emphasis at 2000 Hz instead of 1600"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "constexpr double heavyGain = 2.8183829312644537;",
          "constexpr double heavyGain = 2.0;", "Heavy gain +6 dB instead of +9 dB"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "(v < 0.0 ? -2.0 / 3.0 : 2.0 / 3.0)", "(v < 0.0 ? -0.6 : 0.6)",
          "Grit clip level 0.6 instead of 2/3"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "filterWeights[0] * 2.16227766016838 * high",
          "filterWeights[0] * 2.0 * high", "Low-pass treble lift 9.5 dB instead of 10"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "(0.5848931924611136 * high + ", "(0.4 * high + ",
          "High-pass treble shelf 2.9 dB instead of 4"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "0.9952623149688795 * low150", "0.8 * low150",
          "High-pass bass shelf 5.1 dB instead of 6"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "filterWeights[2] * 0.5848931924611136 * high",
          "filterWeights[2] * 0.4 * high", "Peak treble shelf 2.9 dB instead of 4"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "std::min (150.0, 0.4 * fs)", "std::min (200.0, 0.4 * fs)",
          "bass shelf corner 200 Hz instead of 150"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "std::min (2500.0, 0.4 * fs)", "std::min (3000.0, 0.4 * fs)",
          "treble shelf corner 3000 Hz instead of 2500"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "powerCoeff = 1.0 - std::exp (-1.0 / (0.04 * fs));",
          "powerCoeff = 1.0 - std::exp (-1.0 / (0.03 * fs));", "level detectors 30 ms instead of 40"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "gainCoeff = 1.0 - std::exp (-1.0 / (0.008 * fs));",
          "gainCoeff = 1.0 - std::exp (-1.0 / (0.006 * fs));", "compensation gain 6 ms instead of 8"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "mixStep = 1.0 / (0.02 * fs);", "mixStep = 1.0 / (0.03 * fs);",
          "harmonic crossfade 30 ms instead of 20"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "std::pow (static_cast<double> (k + 1), -1.3)",
          "std::pow (static_cast<double> (k + 1), -1.0)", "partial amplitudes k^-1 instead of k^-1.3"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "(f - 0.32 * fs)", "(f - 0.30 * fs)",
          "partial fade from 0.30 fs instead of 0.32 fs"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "/ (0.08 * fs)", "/ (0.1 * fs)", "partial fade over 0.1 fs instead of 0.08 fs"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "0.0078125, 2.0)", "0.0078125, 4.0)", "compensation limited to 4 instead of 2"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "std::sqrt (inputPowers[f] / outputPowers[f]), 0.0078125,",
          "std::sqrt (inputPowers[f] / outputPowers[f]), 0.03125,", "compensation limited to 1/32 instead of 1/128"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "if (firstGain && inputSum[f] > 1.0e-10)",
          "if (false && inputSum[f] > 1.0e-10)", "first frame with signal does not set the gain at once"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "setFilter (lowpassSlot, gain (180.0 *", "setFilter (lowpassSlot, gain (200.0 *",
          "low-pass sweep from 200 Hz instead of 180"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "std::min (ceiling, 18000.0)", "std::min (ceiling, 16000.0)",
          "low-pass sweep to 16 kHz instead of 18"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "clamp01 (build / 0.78)", "clamp01 (build / 0.8)",
          "sweeps end at Build 0.8 instead of 0.78"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "setFilter (highpassSlot, gain (12000.0 *", "setFilter (highpassSlot, gain (10000.0 *",
          "high-pass sweep from 10 kHz instead of 12"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "std::pow (0.005, t)", "std::pow (0.004, t)",
          "high-pass sweep to 48 Hz instead of 60"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "std::min (ceiling, 18000.0) / 180.0, t)), sqrt2);", "std::min (ceiling, 18000.0) / 180.0, t)), 1.2);",
          "low-pass damping 1.2 instead of sqrt 2"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "setFilter (peakSlot, gain (100.0 *", "setFilter (peakSlot, gain (120.0 *",
          "Peak centre 120 * 90^b instead of 100 * 90^b"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "std::pow (90.0, build)), 1.1);", "std::pow (90.0, build)), 1.0);",
          "Peak damping 1.0 instead of 1.1"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "1.51188643150958 * (1.0 - mix)", "1.2 * (1.0 - mix)",
          "Peak bell +6.8 dB instead of +8"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "60.0 * std::pow (150.0, build)", "60.0 * std::pow (140.0, build)",
          "harmonic fundamental 60 * 140^b instead of 60 * 150^b"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "setFilter (firstResonatorSlot + k, gain (f), 0.04);",
          "setFilter (firstResonatorSlot + k, gain (f), 0.05);", "resonator damping 0.05 instead of 0.04"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "2.8 * mix * series", "2.5 * mix * series",
          "harmonic series gain 2.5 instead of 2.8"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "clamp01 ((build - 0.55) / 0.23)", "clamp01 ((build - 0.5) / 0.23)",
          "dry blend from Build 0.5 instead of 0.55"),
    Fault(TONE, "source/dsp/BuildTone.cpp", "clamp01 ((build - 0.75) * 4.0)", "clamp01 ((build - 0.7) * 4.0)",
          "excitement from Build 0.7 instead of 0.75"),

    # The earlier revision's Build path.
    Fault(EARLIER, "source/dsp/EngineBuild.cpp", "softClip (x * (1.0 + 3.0 * d))", "softClip (x * (1.0 + 4.0 * d))",
          "Warm gain 1 + 4 d"),
    Fault(EARLIER, "source/dsp/EngineBuild.cpp", "softClip (x * (1.0 + 11.0 * d))", "softClip (x * (1.0 + 9.0 * d))",
          "Grit gain 1 + 9 d"),
    Fault(EARLIER, "source/dsp/Engine.cpp", "s.heavyGain = 1.0 + 31.0 * s.drive;",
          "s.heavyGain = 1.0 + 25.0 * s.drive;", "Heavy gain 1 + 25 d"),
    Fault(EARLIER, "source/dsp/Engine.cpp", "1.0 / fourthRoot (s.heavyGain)", "1.0 / std::sqrt (s.heavyGain)",
          "Heavy make-up exponent -1/2 instead of -1/4"),
    Fault(EARLIER, "source/dsp/EngineBuild.cpp", "/ std::sqrt (1.0 + 3.0 * d)", "/ fourthRoot (1.0 + 3.0 * d)",
          "Warm make-up exponent -1/4 instead of -1/2"),
    Fault(EARLIER, "source/dsp/EngineBuild.cpp", "/ fourthRoot (1.0 + 11.0 * d)", "/ std::sqrt (1.0 + 11.0 * d)",
          "Grit make-up exponent -1/2 instead of -1/4"),
    Fault(EARLIER, "source/dsp/Engine.cpp", "const double lowCut = 180.0 *", "const double lowCut = 200.0 *",
          "low-pass sweep from 200 Hz instead of 180"),
    Fault(EARLIER, "source/dsp/Engine.cpp", "std::min (0.4 * fs, 16000.0)", "std::min (0.4 * fs, 18000.0)",
          "low-pass sweep to 18 kHz instead of 16"),
    Fault(EARLIER, "source/dsp/Engine.cpp", "std::pow (std::min (0.4 * fs, 16000.0) / 180.0, buildAmount)",
          "(1.0 + (std::min (0.4 * fs, 16000.0) / 180.0 - 1.0) * buildAmount)", "linear sweep instead of exponential"),
    Fault(EARLIER, "source/dsp/Engine.cpp", "8000.0 * std::pow (0.0025, buildAmount)",
          "8000.0 * std::pow (0.005, buildAmount)", "high-pass sweep to 40 Hz instead of 20"),
    Fault(EARLIER, "source/dsp/Engine.cpp", "(buildAmount - 0.85) / 0.15", "(buildAmount - 0.8) / 0.2",
          "late factor from Build 0.8 instead of 0.85"),
    Fault(EARLIER, "source/dsp/EngineBuild.cpp", "(lp - v) * L * L * 2.16227766016838", "(lp - v) * L * 2.16227766016838",
          "presence lift along L instead of L^2"),
    Fault(EARLIER, "source/dsp/EngineBuild.cpp", "L * L * 2.16227766016838", "L * L * 2.0",
          "presence lift 9.5 dB instead of 10"),
    Fault(EARLIER, "source/dsp/Engine.cpp", "std::min (0.1 * fs, 2500.0)", "std::min (0.1 * fs, 3000.0)",
          "presence filter at 3000 Hz instead of 2500"),
    Fault(EARLIER, "source/dsp/EngineBuild.cpp", "const double peak = 2.0 * band + (y - 2.0 * band) * L;",
          "const double peak = 1.5 * band + (y - 1.5 * band) * L;", "peak band gain 1.5 instead of 2"),
    Fault(EARLIER, "source/dsp/Engine.cpp",
          "legacyLowpassCoeff += (legacyLowpassTarget - legacyLowpassCoeff) * slowStep;",
          "legacyLowpassCoeff += (legacyLowpassTarget - legacyLowpassCoeff) * fastStep;",
          "low-pass coefficient glides in 1 ms instead of 10"),
    Fault(EARLIER, "source/dsp/Engine.cpp",
          "legacyHighpassCoeff += (legacyHighpassTarget - legacyHighpassCoeff) * slowStep;",
          "legacyHighpassCoeff += (legacyHighpassTarget - legacyHighpassCoeff) * fastStep;",
          "high-pass coefficient glides in 1 ms instead of 10"),
    Fault(EARLIER, "source/dsp/EngineBuild.cpp", "constexpr double heavyGain = 2.8183829312644537;",
          "constexpr double heavyGain = 2.0;", "drive models +6 dB instead of +9 dB"),
    Fault(EARLIER, "source/dsp/Engine.cpp", "driveLinkMix * buildAmount * buildAmount",
          "driveLinkMix * buildAmount", "drive link along Build instead of Build^2"),
    Fault(EARLIER, "source/dsp/Engine.cpp", "buildFade = slew (buildFade, sectionOn ? 1.0 : 0.0, slowStep);",
          "buildFade = slew (buildFade, sectionOn ? 1.0 : 0.0, fastStep);", "section fade in 1 ms instead of 10"),

    # Engine rules (the jump threshold is left out: its rule is being changed elsewhere).
    Fault(ENGINE, "source/dsp/Engine.cpp", "b.resync = (parameters.runWhileStopped", "b.resync = (false",
          "no resync when a free run starts or ends"),
    Fault(ENGINE, "source/dsp/Engine.cpp", "b.resync = (parameters.runWhileStopped", "b.resync = (true",
          "the resync term without its run-while-stopped condition",
          "with run-while-stopped off the term can only add a restart when playback starts while the clock "
          "was already running, i.e. after a stopped stretch in Hz mode; there the tempo clock stood at "
          "position 0 and the jump rule restarts it anyway unless playback starts at 0, where a restart "
          "sets the same cycle and origin"),
    Fault(ENGINE, "source/dsp/Engine.cpp", "std::ceil ((p - 1.0e-9) / target)", "std::ceil (p / target)",
          "snap point without its 1e-9 tolerance"),
    Fault(ENGINE, "source/dsp/Engine.cpp", "std::ceil ((p - 1.0e-9) / target)", "std::ceil ((p - 1.0e-8) / target)",
          "snap point tolerance 1e-8 instead of 1e-9"),
    Fault(ENGINE, "source/dsp/Engine.cpp", "hzPhase = x < 2.0 ? x : x - 2.0 * std::floor (x / 2.0);",
          "hzPhase = x < 1.0 ? x : x - std::floor (x);", "Hz phase kept below 1 instead of 2"),
    Fault(ENGINE, "source/dsp/Engine.cpp", "clock.phase = shape::frac (a);", "clock.phase = shape::frac (hzPhase);",
          "Hz phase taken after the advance"),
    Fault(ENGINE, "source/dsp/Engine.cpp",
          "b.freeRunning = ! parameters.rateModeHz && parameters.runWhileStopped && ! timing.isPlaying;",
          "b.freeRunning = ! parameters.rateModeHz && parameters.runWhileStopped && ! b.synced;",
          "playing without a valid position runs free instead of giving the dry signal"),
    Fault(ENGINE, "source/dsp/Engine.cpp", "    double targetLeft = 1.0;\n    double targetRight = 1.0;",
          "    double targetLeft = bypassed ? std::pow (10.0, std::clamp (parameters.outputDb, -24.0, 6.0) / 20.0) : 1.0;\n"
          "    double targetRight = targetLeft;", "bypass applies the output trim"),
    Fault(ENGINE, "source/dsp/Engine.cpp", "const bool cap = parameters.soundRevision && ! parameters.rateModeHz;",
          "const bool cap = parameters.soundRevision;", "one-bar cap also in Hz mode"),
    Fault(ENGINE, "source/dsp/Engine.cpp", "cycleOrigin = target > bar ? p : 0.0;", "cycleOrigin = p;",
          "short cycles restart where playback starts instead of on the grid"),
    Fault(ENGINE, "source/dsp/Engine.cpp", "a = cycles; // the free-running phase starts from the tempo clock",
          "a = 0.0;", "Hz accumulator starts from 0 instead of the tempo clock"),
    Fault(ENGINE, "source/dsp/Engine.cpp", "fastStep = 1.0 / (0.001 * sampleRate);",
          "fastStep = 1.0 / (0.002 * sampleRate);", "gain slew 2 ms instead of 1"),
    Fault(ENGINE, "source/dsp/Engine.cpp", "smoothingCoeff = 1.0 - std::exp (-1.0 / (0.005 * sampleRate));",
          "smoothingCoeff = 1.0 - std::exp (-1.0 / (0.01 * sampleRate));", "parameter smoothing 10 ms instead of 5"),
    Fault(ENGINE, "source/dsp/CosPi.h", "return q == 0.0 ? cosine : (q == 1.0 ? -sine : -cosine);",
          "return q == 0.0 ? cosine : (q == 1.0 ? sine : -cosine);", "Pan cosine with the wrong sign between its quarter points"),
    Fault(ENGINE, "source/dsp/CosPi.h", "-4.934802200544679,", "-4.9348022005447,", "Pan cosine's square term off by 2e-14"),

    # The block-wise evaluation: passes of samples, groups of frames in lanes, settled controls.
    Fault(BLOCKS, "source/dsp/DriveCore.cpp",
          "n = static_cast<int> (std::min<std::uint64_t> (static_cast<std::uint64_t> (n), warmUpLength - filled));",
          "n = std::max (n, 0);", "a group is not cut where the warm-up ends"),
    Fault(BLOCKS, "source/dsp/DriveCore.cpp", "history[p + 2 * historySize] = high[f];",
          "history[p + 2 * historySize] = 0.0;", "the ring's third copy of its first slots left at 0"),
    Fault(BLOCKS, "source/dsp/Engine.cpp", "settled = std::memcmp (before, after, sizeof before) == 0",
          "settled = true || std::memcmp (before, after, sizeof before) == 0",
          "the Build section's controls taken as settled after the first step"),
    Fault(BLOCKS, "source/dsp/Engine.cpp",
          "    smooth (outputDbSmoothed, block.outputTarget);\n\n    const double after[] = { attackSmoothed, releaseSmoothed, lengthSmoothed, depthSmoothed, outputDbSmoothed };\n    return std::memcmp (before, after, sizeof before) == 0;",
          "    smooth (outputDbSmoothed, block.outputTarget);\n    return true;",
          "the envelope controls taken as settled after the first step"),
    Fault(BLOCKS, "source/dsp/BuildTone.cpp", "pass.grit[f] = c[f].characterWeights[1];",
          "pass.grit[f] = c[f].characterWeights[0];", "the pass's Grit weight read from the Warm weight"),

    # The drive model's fixed weight rows (an entry the old test did not look at, in each).
    Fault(WEIGHTS, "source/dsp/DriveWeights.cpp", "0.21111628f", "0.2111163f", "w0 row 0, column 5"),
    Fault(WEIGHTS, "source/dsp/DriveWeights.cpp", "0.12121191f", "0.1212119f", "w0 row 38, column 9"),
    Fault(WEIGHTS, "source/dsp/DriveWeights.cpp", "0.4107664f", "0.4107665f", "w1 row 0, column 1"),
    Fault(WEIGHTS, "source/dsp/DriveWeights.cpp", "0.13831851f", "0.1383185f", "output weight 6"),

    # The processor's snapshot wiring.
    Fault(WIRING, "source/Processor.cpp", "p.releaseMs = value (releaseIndex);", "p.releaseMs = value (attackIndex);",
          "Release read from Attack"),
    Fault(WIRING, "source/Processor.cpp", "p.lengthPct = value (lengthIndex);", "p.lengthPct = value (buildIndex);",
          "Length read from Build"),
    Fault(WIRING, "source/Processor.cpp", "p.stereoPhaseDeg = value (stereoPhaseIndex);",
          "p.stereoPhaseDeg = value (depthIndex);", "stereo phase read from Depth"),
    Fault(WIRING, "source/Processor.cpp", "p.rateHz = value (rateHzIndex);", "p.rateHz = value (driveIndex);",
          "Hz rate read from Drive"),
    Fault(WIRING, "source/Processor.cpp", "p.timing = truncated (value (timingIndex));",
          "p.timing = truncated (value (filterTypeIndex));", "Timing read from the filter type"),
    Fault(WIRING, "source/Processor.cpp", "p.harmonicMode = on (harmonicModeIndex);",
          "p.harmonicMode = on (snapRateIndex);", "harmonic mode read from Rate snap"),
    Fault(WIRING, "source/Processor.cpp", "p.driveLink = on (driveLinkIndex);", "p.driveLink = on (rateModeIndex);",
          "drive link read from the rate mode"),
    Fault(WIRING, "source/Processor.cpp", "p.independentPan = independentPan.load();",
          "p.independentPan = driveModel.load();", "independentPan read from driveModel"),

    # The editor.
    Fault("Editor", "source/ui/Knob.cpp", "    attachment.reset();\n    attachment = std::make_unique",
          "    attachment = std::make_unique", "Rate knob rebinds before the old binding goes"),

    # The resource table.
    Fault(IMAGES, "cmake/Resources.cmake", "list(SORT thrennox_resources)",
          "list(FILTER thrennox_resources EXCLUDE REGEX \"approved-drive-material\")\nlist(SORT thrennox_resources)",
          "the Drive material image dropped"),
    Fault(IMAGES, "cmake/Resources.cmake", "list(SORT thrennox_resources)",
          "list(FILTER thrennox_resources EXCLUDE REGEX \"randomize-die\")\nlist(SORT thrennox_resources)",
          "the randomize die drawing dropped"),

    # State restore.
    Fault(STATE, "source/StateBlock.cpp", "*stored <= 100.0", "*stored <= 101.0",
          "stored last active depth accepted up to 101"),
]

TARGETS = [
    # (build target, program, gtest filter for the tests that count)
    ("thrennox_dsp_tests", "thrennox_dsp_tests", "-GoldenOutput.*"),
    ("thrennox_plugin_tests", "thrennox_plugin_tests", "*"),
    ("thrennox_host_tests", "thrennox_host_tests", "*"),
]
GOLDEN = ("thrennox_dsp_tests", "GoldenOutput.*")
TIMEOUT = 900


def log(message):
    print(message, flush=True)


def run(command, cwd, timeout=None):
    try:
        result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True, timeout=timeout)
        return result.returncode, result.stdout
    except subprocess.TimeoutExpired as e:
        return -1, (e.stdout or "") + "\n(timed out)"


def failed_tests(output):
    names = []
    for line in output.splitlines():
        m = re.match(r"\[  FAILED  \] ([A-Za-z0-9_/.]+)(?: \(|, where|$)", line)
        if m and m.group(1) not in names:
            names.append(m.group(1))
    return names


class Tree:
    def __init__(self, work, jobs):
        self.root = os.path.join(work, "tree")
        self.build = os.path.join(self.root, "build")
        self.jobs = jobs

    def sync(self):
        """Mirrors the working tree (without builds and history) into the copy,
        copying only files whose content changed, so the copy's build stays
        incremental. A copied file gets the time of copying: the source's own
        time can be older than objects the copy built from its earlier
        content, and the build would then keep those."""
        skipped = lambda name: name.startswith("build") or name in (".git", "out")
        wanted = set()
        for folder, folders, files in os.walk(ROOT):
            relative = os.path.relpath(folder, ROOT)
            if relative == ".":
                folders[:] = [d for d in folders if not skipped(d)]
                files = [f for f in files if f != ".git"]
            for name in files:
                source = os.path.join(folder, name)
                target = os.path.normpath(os.path.join(self.root, relative, name))
                wanted.add(target)
                if not os.path.exists(target) or not filecmp.cmp(source, target, shallow=False):
                    os.makedirs(os.path.dirname(target), exist_ok=True)
                    shutil.copyfile(source, target)
                    shutil.copymode(source, target)
        for folder, folders, files in os.walk(self.root):
            if os.path.relpath(folder, self.root) == ".":
                folders[:] = [d for d in folders if not skipped(d)]
            for name in files:
                path = os.path.join(folder, name)
                if path not in wanted:
                    os.remove(path)
        if not os.path.exists(os.path.join(self.build, "build.ninja")):
            log("configuring the copy in " + self.build)
            code, out = run(["cmake", "-S", self.root, "-B", self.build, "-G", "Ninja",
                             "-DCMAKE_BUILD_TYPE=Release"], self.root)
            if code != 0:
                sys.exit("configuring failed:\n" + out)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def make(self, target):
        return run(["cmake", "--build", self.build, "-j", str(self.jobs), "--target", target], self.root)

    def test(self, program, pattern):
        return run([os.path.join(self.build, program), "--gtest_filter=" + pattern], self.build, TIMEOUT)


def check_table(tree):
    """The faults whose text occurs exactly once; the others are stale."""
    usable, stale = [], []
    for f in FAULTS:
        with open(tree.path(f.file)) as source:
            count = source.read().count(f.text)
        (usable if count == 1 else stale).append((f, count))
    return [f for f, _ in usable], stale


def judge(tree, fault):
    """Applies the fault, runs the test programs in turn until one catches it."""
    path = tree.path(fault.file)
    with open(path) as source:
        original = source.read()
    with open(path, "w") as source:
        source.write(original.replace(fault.text, fault.replacement, 1))

    try:
        caught, golden, built = [], None, True
        for target, program, pattern in TARGETS:
            code, out = tree.make(target)
            if code != 0:
                built = False
                break
            if program == GOLDEN[0] and golden is None:
                code, out = tree.test(program, GOLDEN[1])
                golden = code != 0
            code, out = tree.test(program, pattern)
            if code != 0:
                caught = failed_tests(out) or [program + " (exit " + str(code) + ")"]
                break
        return built, caught, golden
    finally:
        with open(path, "w") as source:
            source.write(original)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--work", default=os.path.join(ROOT, "build-mutation"),
                        help="folder for the copy of the tree and its build (default: build-mutation/)")
    parser.add_argument("--jobs", type=int, default=4, help="parallel build jobs (default 4)")
    parser.add_argument("--only", default="", help="only faults whose kind, file or note contains this")
    parser.add_argument("--list", action="store_true", help="list the faults and check them against the sources")
    args = parser.parse_args()

    tree = Tree(os.path.abspath(args.work), args.jobs)
    if args.list:
        for f in FAULTS:
            with open(os.path.join(ROOT, f.file)) as source:
                count = source.read().count(f.text)
            log("%-20s %-28s %s%s" % (f.kind, f.file, f.note, "" if count == 1 else "  [STALE: %d matches]" % count))
        return 0

    tree.sync()
    faults, stale = check_table(tree)
    faults = [f for f in faults if args.only in f.kind + " " + f.file + " " + f.note]

    log("baseline: building and running every test program on the unchanged copy")
    for target, program, _ in TARGETS:
        code, out = tree.make(target)
        if code != 0:
            sys.exit("the unchanged copy does not build:\n" + out[-4000:])
        code, out = tree.test(program, "*")
        if code != 0:
            sys.exit("the unchanged copy fails its tests: " + ", ".join(failed_tests(out)))

    results = []
    started = time.time()
    for number, fault in enumerate(faults, 1):
        built, caught, golden = judge(tree, fault)
        if not built:
            verdict = "DOES NOT BUILD"
        elif caught:
            verdict = "caught by " + ", ".join(caught[:3]) + (" and %d more" % (len(caught) - 3) if len(caught) > 3 else "")
        else:
            verdict = "MISSED" + (" (only the golden hashes notice)" if golden else " (not even the golden hashes)")
        if fault.equivalent:
            verdict += "; known to be equivalent: " + fault.equivalent
        results.append((fault, built, bool(caught), golden))
        log("[%d/%d] %s: %s (%s)\n        %s" % (number, len(faults), fault.kind, fault.note, fault.file, verdict))

    # Leave the copy as the sources are, so the next run starts from a clean build.
    for target, _, _ in TARGETS:
        tree.make(target)

    log("")
    log("summary (%d s)" % (time.time() - started))
    kinds = []
    for f, _, _, _ in results:
        if f.kind not in kinds:
            kinds.append(f.kind)
    for kind in kinds:
        rows = [r for r in results if r[0].kind == kind]
        log("  %-20s %2d faults, %2d caught by a test other than the golden hashes"
            % (kind, len(rows), sum(1 for r in rows if r[2])))
    caught = sum(1 for r in results if r[2])
    log("  %-20s %2d faults, %2d caught by a test other than the golden hashes" % ("all", len(results), caught))
    missed = 0
    for f, built, was_caught, golden in results:
        if not was_caught:
            missed += 0 if f.equivalent else 1
            log("  not caught: %s: %s%s%s" % (f.kind, f.note, "" if built else " (does not build)",
                                            " (known to be equivalent)" if f.equivalent else ""))
    for f, count in stale:
        log("  stale entry (%d matches of its text): %s: %s" % (count, f.kind, f.note))

    return 0 if missed == 0 and not stale else 1


if __name__ == "__main__":
    sys.exit(main())
