// Thrennox.so as a host loads it by hand: it exports the VST3 entry points
// and nothing else, dlclose takes it out of the process, and loading it again
// gives a plug-in that plays.
#include <juce_core/juce_core.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fstream>
#include <set>
#include <string>

namespace
{

using namespace Steinberg;

juce::File builtModule()
{
    return juce::File (THRENNOX_TEST_BUNDLE).getChildFile ("Contents/x86_64-linux/Thrennox.so");
}

// The defined symbols in the module's dynamic symbol table: what a host, or
// any other library in its process, can see of it.
std::set<std::string> exportedSymbols (const juce::File& module)
{
    juce::MemoryBlock file;
    EXPECT_TRUE (module.loadFileAsData (file));
    const auto* bytes = static_cast<const char*> (file.getData());
    const auto* header = reinterpret_cast<const Elf64_Ehdr*> (bytes);
    EXPECT_EQ (std::memcmp (header->e_ident, ELFMAG, SELFMAG), 0);
    EXPECT_EQ (header->e_ident[EI_CLASS], ELFCLASS64);

    std::set<std::string> names;
    const auto* sections = reinterpret_cast<const Elf64_Shdr*> (bytes + header->e_shoff);

    for (int s = 0; s < header->e_shnum; ++s)
    {
        if (sections[s].sh_type != SHT_DYNSYM)
            continue;

        const auto* symbols = reinterpret_cast<const Elf64_Sym*> (bytes + sections[s].sh_offset);
        const char* strings = bytes + sections[sections[s].sh_link].sh_offset;

        for (size_t i = 0; i < sections[s].sh_size / sizeof (Elf64_Sym); ++i)
            if (symbols[i].st_shndx != SHN_UNDEF && ELF64_ST_BIND (symbols[i].st_info) != STB_LOCAL)
                names.insert (strings + symbols[i].st_name);
    }

    return names;
}

bool isMapped (const juce::File& module)
{
    std::ifstream maps ("/proc/self/maps");
    const auto path = module.getFullPathName().toStdString();

    for (std::string line; std::getline (maps, line);)
        if (line.find (path) != std::string::npos)
            return true;

    return false;
}

// One audio block through a fresh instance: stereo 0.5 in, 120 BPM, playing
// from beat 0.4, which is in the gap of the default 1/8 cycle. Returns the
// last output sample of the left channel (0 when the pulse works: the gain
// falls to the gap within 1 ms).
float playOneBlock (IPluginFactory& factory)
{
    PClassInfo info {};
    bool found = false;
    for (int32 i = 0; i < factory.countClasses() && ! found; ++i)
        found = factory.getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0;
    EXPECT_TRUE (found);
    if (! found)
        return -1.0f;

    Vst::IComponent* component = nullptr;
    EXPECT_EQ (factory.createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component)), kResultOk);
    if (component == nullptr)
        return -1.0f;
    EXPECT_EQ (component->initialize (nullptr), kResultOk);

    Vst::IAudioProcessor* processor = nullptr;
    EXPECT_EQ (component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)), kResultOk);
    float last = -1.0f;

    if (processor != nullptr)
    {
        constexpr int n = 512;
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, n, 48000.0 };
        EXPECT_EQ (processor->setupProcessing (setup), kResultOk);
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        EXPECT_EQ (component->setActive (true), kResultOk);
        processor->setProcessing (true);

        float in[2][n], out[2][n] {};
        for (auto& channel : in)
            std::fill (std::begin (channel), std::end (channel), 0.5f);
        float* inputs[] = { in[0], in[1] };
        float* outputs[] = { out[0], out[1] };
        Vst::AudioBusBuffers inBus, outBus;
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channelBuffers32 = inputs;
        outBus.channelBuffers32 = outputs;

        Vst::ProcessContext context {};
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid
                      | Vst::ProcessContext::kProjectTimeMusicValid | Vst::ProcessContext::kTimeSigValid;
        context.sampleRate = 48000.0;
        context.tempo = 120.0;
        context.projectTimeMusic = 0.4;
        context.timeSigNumerator = context.timeSigDenominator = 4;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = n;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.processContext = &context;
        EXPECT_EQ (processor->process (data), kResultOk);
        EXPECT_GT (out[0][0], 0.4f) << "the gain starts at 1 and moves at most 1/48 a sample";
        last = out[0][n - 1];

        processor->setProcessing (false);
        component->setActive (false);
        processor->release();
    }

    component->terminate();
    component->release();
    return last;
}

struct BundleUnload : ::testing::Test
{
    // A copy of the built module of its own: the framework's VST3 hosting,
    // which other tests of this program use, keeps every module it opened
    // loaded, so the built file itself may be mapped already.
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("thrennox-unload", "");
        ASSERT_TRUE (folder.createDirectory());
        module = folder.getChildFile ("Thrennox.so");
        ASSERT_TRUE (builtModule().copyFileTo (module));
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder, module;
};

TEST_F (BundleUnload, ExportsTheVst3EntryPointsOnly)
{
    const std::set<std::string> entryPoints { "GetPluginFactory", "ModuleEntry", "ModuleExit" };
    EXPECT_EQ (exportedSymbols (module), entryPoints);
}

TEST_F (BundleUnload, UnloadsOnDlcloseAndPlaysAgainAfterEachReload)
{
    ASSERT_FALSE (isMapped (module));

    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE ("load " + std::to_string (round + 1));
        void* handle = dlopen (module.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << dlerror();
        ASSERT_TRUE (isMapped (module));

        const auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
        const auto exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit"));
        const auto getFactory = reinterpret_cast<IPluginFactory* (*) ()> (dlsym (handle, "GetPluginFactory"));
        ASSERT_TRUE (entry != nullptr && exit != nullptr && getFactory != nullptr);
        ASSERT_TRUE (entry (handle));

        auto* factory = getFactory();
        ASSERT_NE (factory, nullptr);
        PFactoryInfo vendor;
        EXPECT_EQ (factory->getFactoryInfo (&vendor), kResultOk);
        EXPECT_STREQ (vendor.vendor, "Ostrawen");
        EXPECT_EQ (playOneBlock (*factory), 0.0f) << "the pulse closes the gap";

        factory->release();
        EXPECT_TRUE (exit());
        EXPECT_EQ (dlclose (handle), 0) << dlerror();
        EXPECT_FALSE (isMapped (module)) << "still loaded after dlclose";
    }
}

} // namespace
