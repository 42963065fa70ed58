// Fuzzes the state block reader through Processor::restoreState, the way a
// host hands over a saved project's state (asPreset false) and the preset
// library loads a factory or user preset file (asPreset true).
#include "fuzz/StateChecks.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::startFramework();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static fuzz::StateChecks checks;

    for (const bool asPreset : { false, true })
        checks.restoreAndCheck (data, size, asPreset);

    return 0;
}
