/*
 * Checks that a block the reader cannot accept is turned down as a whole, leaving parameters,
 * flags, last active depth and editor width as they were. The StateRefusal fixture brings a
 * processor into a known state, and expectRefused loads a block both ways and compares the
 * pictures around each load. The tables go from broken blocks through readable documents with bad
 * contents to text the XML parser cannot cope with, which state::isSafeToParse has to stop first.
 * Accepted counterparts show that the cases fail for the reason they name, and a random test mixes
 * both outcomes.
 */
#include "helpers/ProcessorPicture.h"
#include "helpers/StateDocument.h"
#include "StateBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <string_view>
#include <random>
#include <string>

namespace
{

using helpers::blockOf;
using helpers::Document;
using helpers::pictureOf;
using helpers::restore;

// Takes the size from the string, so zero bytes inside are kept. A literal with zeros in it has to
// be given to std::string with its length, or it ends at the first one.
juce::MemoryBlock bytes (const std::string& raw) { return juce::MemoryBlock (raw.data(), raw.size()); }

// The document's text with the placeholder "@@" replaced by raw bytes.
std::string withBytes (const Document& document, const std::string& raw)
{
    // The document must contain "@@", or replace throws for a position outside the text. The bytes
    // go in after the text has become a std::string, so no juce::String has to hold malformed
    // UTF-8.
    auto text = document.text().toStdString();
    return text.replace (text.find ("@@"), 2, raw);
}

// Works on a copy and leaves the length field as it was, so header and block size disagree
// afterwards.
juce::MemoryBlock truncated (juce::MemoryBlock block, size_t size)
{
    block.setSize (size);
    return block;
}

// Writes bytes 4 to 7, lowest first, and needs a block of at least 8 bytes. A length of 261
// becomes 05 01 00 00; the text itself is not touched.
juce::MemoryBlock withLength (juce::MemoryBlock block, std::uint32_t length)
{
    auto* b = static_cast<unsigned char*> (block.getData());
    for (int i = 0; i < 4; ++i)
        b[4 + i] = static_cast<unsigned char> (length >> (8 * i));
    return block;
}

// A processor whose every parameter, flag and member differs from what the
// documents below would set, so that any partial application shows.
struct StateRefusal : ::testing::Test
{
    void SetUp() override
    {
        // Version 1 leaves all three flags off, while the version 10 documents mostly used below
        // turn them on. Depth is 0 because a depth above 0 would replace the stored 12.5 as the
        // last active depth. A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE (restore (processor, Document (1).param ("attack_ms", "200").param ("depth_pct", "0").attr ("lastActiveDepth", "12.5").block(), false));
        processor.editorWidth.store (1300);
        ASSERT_FALSE (processor.soundRevision.load() || processor.driveModel.load() || processor.independentPan.load());
    }

    // Tries both load kinds, as they take different paths for bypass and editor width. The picture
    // is taken anew for each load, so a first load that wrongly changed something does not hide
    // what the second one does.
    void expectRefused (const char* name, const juce::MemoryBlock& block)
    {
        for (const bool asPreset : { false, true })
        {
            const auto before = pictureOf (processor);
            EXPECT_FALSE (restore (processor, block, asPreset)) << name << (asPreset ? " (preset)" : " (host)");
            const auto after = pictureOf (processor);
            EXPECT_TRUE (after == before) << name << "\nbefore " << before.describe() << "\nafter  " << after.describe();
        }
    }

    // Shared by all cases of a test. That works because a refused block changes nothing, so each
    // case meets the state SetUp left.
    Processor processor;
};

TEST_F (StateRefusal, BrokenBlocks)
{
    const auto valid = Document (10).block();
    // The cuts count from the end. 17 bytes are the 16 characters of the root's end tag and the
    // closing zero byte, and 30 bytes reach into the PARAM before it. A correct length field holds
    // size - 9, so the length case claims 30 bytes less than the block has.
    const auto size = valid.getSize();

    // clang-format off
    const struct { const char* name; juce::MemoryBlock block; } cases[] = {
        { "empty",                       juce::MemoryBlock() },
        { "header only",                 truncated (valid, 8) },
        { "header and one byte",         truncated (valid, 9) },
        { "cut in the middle",           truncated (valid, size / 2) },
        { "cut inside the last PARAM",   truncated (valid, size - 30) },
        { "cut after the last PARAM",    truncated (valid, size - 17) },
        { "length cuts the last PARAM",  withLength (valid, static_cast<std::uint32_t> (size - 9 - 30)) },
        { "wrong magic",                 bytes ("VC3!" + std::string (static_cast<const char*> (valid.getData()) + 4, size - 4)) },
        { "magic in lower case",         bytes ("vc2!" + std::string (static_cast<const char*> (valid.getData()) + 4, size - 4)) },
        { "length 0",                    withLength (valid, 0) },
        { "text not XML",                blockOf ("hello, state") },
        { "unclosed root",               blockOf ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ThrennoxState schemaVersion=\"10\"") },
        { "zero byte right after header", bytes (std::string ("VC2!\x05\0\0\0", 8) + std::string ("\0<a/>", 5)) },
        { "invalid UTF-8",               helpers::blockOfBytes (withBytes (Document (10).attr ("note", "@@"), "\xc3(")) },
        { "UTF-8 surrogate",             helpers::blockOfBytes (withBytes (Document (10).attr ("note", "@@"), "\xed\xa0\x80")) },
        { "overlong UTF-8",              helpers::blockOfBytes (withBytes (Document (10).attr ("note", "@@"), "\xc0\xaf")) },
    };
    // clang-format on

    for (const auto& c : cases)
        expectRefused (c.name, c.block);

    // The same document with proper UTF-8 of every length there is fine.
    for (const char* character : { "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x8e\xb5" })
    {
        // Characters of two, three and four bytes in the same attribute are accepted, so the
        // malformed ones were refused for their bytes and not for the unknown attribute "note". A
        // fresh processor keeps these loads away from the fixture's.
        Processor fresh;
        EXPECT_TRUE (restore (fresh, helpers::blockOfBytes (withBytes (Document (10).attr ("note", "@@"), character)), false));
    }

    const auto before = pictureOf (processor);
    // A null pointer and a negative size cannot be put into a MemoryBlock, so these two calls go
    // to restoreState directly.
    EXPECT_FALSE (processor.restoreState (nullptr, 100, false));
    EXPECT_FALSE (processor.restoreState (valid.getData(), -1, false));
    EXPECT_TRUE (pictureOf (processor) == before);
}

// These blocks are intact and their XML is well formed, so the refusal has to come from the
// contents. Flags must be exactly "0" or "1", so "01", "1.0" and " 1" fail. A choice may have
// blanks before it but not after, while a copied number may have both. A PARAM or attribute is
// required from the version that stores it. The two-argument Document sets the schemaVersion text
// apart from the version whose contents it carries, so "11" with version 10 contents fails for its
// number.
TEST_F (StateRefusal, BadDocuments)
{
    // clang-format off
    const struct { const char* name; Document document; } cases[] = {
        // Numbers of the copy rule.
        { "partly numeric",            Document (10).param ("attack_ms", "5abc") },
        { "not a number",              Document (10).param ("attack_ms", "nan") },
        { "infinite",                  Document (10).param ("attack_ms", "inf") },
        { "too large for a double",    Document (10).param ("attack_ms", "1e999") },
        { "empty value",               Document (10).param ("attack_ms", "") },
        { "only blanks",               Document (10).param ("release_ms", "   ") },
        { "hexadecimal",               Document (10).param ("release_ms", "0x10") },
        { "decimal comma",             Document (10).param ("length_pct", "1,5") },
        { "two numbers",               Document (10).param ("length_pct", "5 5") },
        { "sign only",                 Document (10).param ("drive_pct", "-") },
        { "exponent without digits",   Document (10).param ("drive_pct", "5e") },
        { "choice not a number",       Document (10).param ("timing", "Dotted") },
        { "bool as a word",            Document (10).param ("build_enabled", "true") },

        // Parameters the version stores must be there, with a value.
        { "version 10 without output_db",        Document (10).without ("output_db") },
        { "version 10 without run_while_stopped", Document (10).without ("run_while_stopped") },
        { "version 9 without rate_hz",           Document (9).without ("rate_hz") },
        { "version 7 without rate_dial",         Document (7).without ("rate_dial") },
        { "version 6 without snap_rate",         Document (6).without ("snap_rate") },
        { "version 5 without harmonic_mode",     Document (5).without ("harmonic_mode") },
        { "version 3 without timing",            Document (3).without ("timing") },
        { "version 1 without depth_pct",         Document (1).without ("depth_pct") },
        { "PARAM without value",                 Document (10).withoutValue ("depth_pct") },

        // Rate migration.
        { "version 6 without rate",              Document (6).without ("rate") },
        { "version 6 without extra_rate",        Document (6).without ("extra_rate") },
        { "version 2 with an unreadable rate",   Document (2).param ("rate", "x") },
        { "choice with a trailing blank",        Document (6).param ("rate", "1 ") },
        { "choice not finite",                   Document (6).param ("extra_rate", "nan") },
        { "unifiedRate 0 without the old pair",  Document (8).attr ("unifiedRate", "0") },

        // Flag attributes the version requires.
        { "version 2 without driveModel",        Document (2).withoutAttr ("driveModel") },
        { "version 4 without soundRevision",     Document (4).withoutAttr ("soundRevision") },
        { "version 7 without unifiedRate",       Document (7).withoutAttr ("unifiedRate") },
        { "version 9 without independentPan",    Document (9).withoutAttr ("independentPan") },
        { "driveModel 2 in a version-5 document", Document (5).attr ("driveModel", "2") },
        { "soundRevision 01",                    Document (10).attr ("soundRevision", "01") },
        { "unifiedRate 1.0",                     Document (10).attr ("unifiedRate", "1.0") },
        { "independentPan with a blank",         Document (10).attr ("independentPan", " 1") },
        { "independentPan empty",                Document (10).attr ("independentPan", "") },
        { "driveModel true",                     Document (10).attr ("driveModel", "true") },

        // Root and schema version.
        { "wrong root",                          Document (10).root ("ThrennoxStat") },
        { "root in other letter case",           Document (10).root ("threnNoxState") },
        { "schemaVersion 8.0",                   Document ("8.0", 8) },
        { "schemaVersion with a leading blank",  Document (" 8", 8) },
        { "schemaVersion with a trailing blank", Document ("8 ", 8) },
        { "schemaVersion 11",                    Document ("11", 10) },
        { "schemaVersion 0",                     Document ("0", 1) },
        { "schemaVersion 08",                    Document ("08", 8) },
        { "schemaVersion empty",                 Document ("", 10) },
        { "schemaVersion missing",               Document (10).withoutAttr ("schemaVersion") },
    };
    // clang-format on

    for (const auto& c : cases)
        expectRefused (c.name, c.document.block());

    // A PARAM under another tag name is not a PARAM.
    const auto otherTag = Document (10).text().replace ("<PARAM id=\"attack_ms\"", "<Param id=\"attack_ms\"");
    // XML names are case-sensitive, so the renamed element leaves the document without an
    // attack_ms PARAM although the id and value are still there.
    expectRefused ("attack_ms under another tag", blockOf (otherTag));
}

// The XML parser recurses once per level: without a limit a few hundred
// kilobytes of nested elements overflow the stack and take the host down.
TEST_F (StateRefusal, DeeplyNestedDocumentIsRefusedNotParsed)
{
    // The position is taken once and used for both insertions, so each of them works on a copy of
    // the text; inserting into the text itself would leave the first one's 900000 bytes in the
    // second.
    auto text = Document (10).text().toStdString();
    const auto inside = text.rfind ("</ThrennoxState>");

    std::string nested;
    for (int i = 0; i < 300000; ++i)
        nested += "<a>";

    expectRefused ("300000 levels", helpers::blockOfBytes (std::string (text).insert (inside, nested)));

    // Unknown elements a few levels deep, comments and quoted '>' are fine.
    const std::string harmless = "<a note='x>y'><b><c/></b></a><!-- <d><d><d> -->";
    Processor fresh;
    EXPECT_TRUE (restore (fresh, helpers::blockOfBytes (std::string (text).insert (inside, harmless)), false));
}

// Documents the framework's XML parser mishandles. The text check must refuse
// each before it is parsed; it is asked first, since a document it let
// through would hang the restore or overflow its stack rather than fail.
TEST_F (StateRefusal, DocumentsTheParserMishandlesAreRefusedUnparsed)
{
    // Puts the text in front of the root's end tag, behind the last PARAM, so everything before it
    // is a complete and acceptable document.
    const auto inRoot = [] (const std::string& inside) {
        auto text = Document (10).text().toStdString();
        return text.insert (text.rfind ("</ThrennoxState>"), inside);
    };
    // The stored files are whole blocks with header and closing byte, so they are used as they
    // are. A file that cannot be read fails here and, if it left the block empty, stops at the
    // size check in the loop.
    const auto stored = [] (const char* name) {
        juce::MemoryBlock block;
        EXPECT_TRUE (juce::File (THRENNOX_STATE_FILES).getChildFile ("regressions").getChildFile (name).loadFileAsData (block)) << name;
        return block;
    };

    // Builds deep nesting: 64 opening tags followed by 64 end tags inside the root make 65 levels,
    // one more than the limit passed to the check.
    const auto repeated = [] (const std::string& part, int times) {
        std::string all;
        for (int k = 0; k < times; ++k)
            all += part;
        return all;
    };

    // The cases hold blocks and not text, because some come from stored files and others are made
    // here.
    const struct
    {
        const char* name;
        juce::MemoryBlock block;
    } cases[] = {
        // The parser skips a processing instruction with the blanks after it,
        // then steps back to it when text follows, for ever.
        { "processing instruction, then text", helpers::blockOfBytes (inRoot ("<?x?>y")) },
        { "processing instruction, blanks, comment, text", helpers::blockOfBytes (inRoot ("<?x?> <!-- c --> y")) },
        { "processing instruction, then an element", helpers::blockOfBytes (inRoot ("<?x?><a/>")) },
        { "processing instruction inside a PARAM", helpers::blockOfBytes (inRoot ("<PARAM id=\"n\" value=\"1\"><?x?>y</PARAM>")) },
        // What the fuzz targets found, as they found it.
        { "found: declaration again, then text", stored ("processing-instruction-then-text.state") },
        { "found: declaration after a broken tag", stored ("processing-instruction-in-a-tag.state") },

        // After a broken character reference the parser skips the next
        // character, here the '<' of each end tag: 100000 levels deep.
        { "broken references eat the end tags", helpers::blockOfBytes (inRoot (repeated ("<b>&#x</b>", 100000))) },
        // Behind a stray quote in a tag the parser reads on, 300000 levels deep.
        { "elements behind a stray quote", helpers::blockOfBytes (inRoot ("<a \"x>" + repeated ("<b>", 300000))) },
        // An entity declared as itself: the parser expands it until the stack ends.
        { "entity declared as itself", helpers::blockOfBytes (juce::String (Document (10).attr ("editorWidth", "&a;").text())
                                                                  .replace ("<ThrennoxState", "<!DOCTYPE r [ <!ENTITY a \"xx&a;\"> ]><ThrennoxState")
                                                                  .toStdString()) },
        // Found by the fuzzer: the parser read past the end of the text
        // after a broken character reference.
        { "found: broken references read past the end", stored ("broken-reference-reads-past-the-end.state") },
        // The parser looks for the end of a processing instruction or a
        // comment after its opening, so "<?>" and "<!-->" do not end
        // themselves: here the root the parser reads is the second one.
        { "found: an opening that looks closed", stored ("processing-instruction-that-looks-closed.state") },
        { "processing instruction that looks closed", helpers::blockOfBytes ("<?> <r/> ?> <r>text<?x?>more</r>") },
        { "comment that looks closed", helpers::blockOfBytes ("<!--> <r/> --> <r>text<?x?>more</r>") },
        // The same faults in their other places.
        { "document type without entities", helpers::blockOfBytes (juce::String (Document (10).text()).replace ("<ThrennoxState", "<!DOCTYPE ThrennoxState><ThrennoxState").toStdString()) },
        { "reference without its semicolon", helpers::blockOfBytes (inRoot ("<a>&amp</a>")) },
        { "hexadecimal reference of nine digits", helpers::blockOfBytes (inRoot ("<a>&#x000000041;</a>")) },
        { "reference broken in an attribute", helpers::blockOfBytes (inRoot ("<a b=\"&#x\"/>")) },
        { "unquoted attribute value", helpers::blockOfBytes (inRoot ("<a b=c/>")) },
        { "attribute without a value", helpers::blockOfBytes (inRoot ("<a b/>")) },
        { "tag without a name", helpers::blockOfBytes (inRoot ("<>")) },
        { "unterminated comment", helpers::blockOfBytes (inRoot ("<!-- x")) },
        { "unterminated CDATA section", helpers::blockOfBytes (inRoot ("<![CDATA[ x")) },
        { "65 levels with the root", helpers::blockOfBytes (inRoot (repeated ("<a>", 64) + repeated ("</a>", 64))) },
    };

    for (const auto& c : cases)
    {
        // Keeps the size - 9 below positive, and makes sure there is text to judge.
        ASSERT_GT (c.block.getSize(), 9u) << c.name;
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (c.block.getData()) + 8, static_cast<int> (c.block.getSize() - 9));
        // ASSERT and not EXPECT, so the whole test stops before expectRefused hands the text to
        // the restore. The 64 counts levels with the root among them.
        ASSERT_FALSE (state::isSafeToParse (text, 64)) << c.name;
        expectRefused (c.name, c.block);
    }

    // What the parser reads without an error is still fine.
    auto prolog = Document (10).text().toStdString();
    // The counterparts sit close to the refused ones: 63 elements inside the root make exactly 64
    // levels, a processing instruction is accepted before the root but not inside it, and markup
    // after the root's end does not matter. insert changes prolog in place and returns it, so the
    // first case gets a copy of the changed text.
    const struct
    {
        const char* name;
        std::string text;
    } fine[] = {
        { "processing instruction before the root", prolog.insert (prolog.find ("<ThrennoxState"), "<?other x?> <!-- c --> ") },
        { "references of every kind", inRoot ("<a b='&amp;&LT;&#65;&#x1F3B5;&name;'>&quot;&apos;&gt;&#x41;</a>") },
        { "markup characters in quoted values", inRoot ("<a b=\"x>y <?z?> </a>\" c = 'q\"'/>") },
        { "text, comments and CDATA between", inRoot (" text <!-- <?x?> <d> --> <![CDATA[ <e><e> ]]> more ") },
        { "blanks inside tags", inRoot ("< a\n b = \"1\" ></a  >") },
        { "anything after the root", Document (10).text().toStdString() + "<?x?> <y <z" },
        { "64 levels with the root", inRoot (repeated ("<a>", 63) + repeated ("</a>", 63)) },
    };

    for (const auto& c : fine)
    {
        // Asks the check on the bare text first, then restores the same text as a block. A failure
        // of the first points at the check, a failure of the second alone at what follows it.
        EXPECT_TRUE (state::isSafeToParse (juce::String::fromUTF8 (c.text.data(), static_cast<int> (c.text.size())), 64)) << c.name;
        Processor fresh;
        EXPECT_TRUE (restore (fresh, helpers::blockOfBytes (c.text), false)) << c.name;
    }
}

// Starts a fresh processor per version, so each document has to be acceptable by itself and not
// after another one.
TEST_F (StateRefusal, TheSameDocumentsAreAcceptedWhenWellFormed)
{
    // Guards the table above: its base documents really are accepted.
    for (int version = 1; version <= 10; ++version)
    {
        Processor fresh;
        EXPECT_TRUE (restore (fresh, Document (version).block(), false)) << "version " << version;
    }
}

// Corrupts valid blocks at random. Every result must be a clean refusal with
// nothing changed, or a whole state with every value where it belongs.
TEST_F (StateRefusal, RandomCorruptionIsRefusedCleanlyOrGivesALegalState)
{
    // One source is what the writer itself produces, with a rate_hz of 7.5 set beforehand, so the
    // corruption also hits text in the writer's own form and not just that of helpers::Document.
    Processor writer;
    helpers::setPlain (writer, ids::rateHz, 7.5f);
    juce::MemoryBlock written;
    writer.getStateInformation (written);

    // Versions 6 and 2 take the path that migrates rate, and version 6 reads extra_rate as well;
    // the written block and version 9 carry the later parameters.
    const juce::MemoryBlock sources[] = { written, Document (6).block(), Document (2).block(), Document (9).block() };
    const juce::MemoryBlock home = Document (1).param ("attack_ms", "200").block();
    // Characters that change numbers, quotes, tags and references to hexadecimal, plus two bytes
    // that are not valid UTF-8 by themselves. The array ends with the literal's zero byte, which
    // the sizeof - 1 below leaves out.
    const char interesting[] = "0123456789.-+eE \"<>/=!x\x80\xc3";

    // A fixed seed makes a failing round repeatable with the same standard library. The
    // generator's sequence is fixed by the C++ standard, that of uniform_int_distribution is not,
    // so another library may see other mutations.
    std::mt19937 random (20240611);
    // Gives 0 to n - 1. n must not be 0, as n - 1 would wrap around to the largest size_t.
    const auto below = [&random] (size_t n) { return std::uniform_int_distribution<size_t> (0, n - 1) (random); };

    int accepted = 0, refused = 0;
    // Looked up by text through string_view, since ids::all holds C strings and comparing those
    // would compare pointers.
    const auto bypassIndex = static_cast<size_t> (std::find (std::begin (ids::all), std::end (ids::all),
                                                             std::string_view (ids::bypass))
                                                  - std::begin (ids::all));

    for (int round = 0; round < 3000; ++round)
    {
        auto block = sources[below (std::size (sources))];
        std::string data (static_cast<const char*> (block.getData()), block.getSize());

        const auto mutations = 1 + below (3);
        // Applies one to three mutations on top of each other. A cut at position 0 empties the
        // data, and the loop has to end there because below cannot take 0.
        for (size_t m = 0; m < mutations && ! data.empty(); ++m)
        {
            const auto at = below (data.size());

            switch (below (6))
            {
                // Flips a single bit, so the digit 5 (0x35) becomes 4 when it is the lowest one.
                case 0: data[at] = static_cast<char> (data[at] ^ (1 << below (8))); break;
                case 1: data[at] = interesting[below (sizeof (interesting) - 1)]; break;
                // Removes one to eight bytes; erase stops at the end of the string by itself.
                case 2: data.erase (at, 1 + below (8)); break;
                case 3: data.insert (at, 1, interesting[below (sizeof (interesting) - 1)]); break;
                case 4: data.resize (at); break;
                default:
                    // Aims at the length field, bytes 4 to 7, which random positions in a long
                    // block would seldom hit. After a cut there may be fewer than 8 bytes left,
                    // hence the test.
                    if (data.size() >= 8) data[4 + below (4)] = static_cast<char> (below (256));
                    break;
            }
        }

        // An accepted round changes the processor, so each round starts from the same state again.
        // The load is a host load, so that bypass goes back too, and the width is set after it
        // because the load writes it.
        ASSERT_TRUE (restore (processor, home, false));
        processor.editorWidth.store (1300);

        const bool asPreset = below (2) == 1;
        const auto before = pictureOf (processor);
        // Passes the raw bytes and their size, which may be 0 after a cut.
        const bool ok = processor.restoreState (data.data(), static_cast<int> (data.size()), asPreset);
        const auto after = pictureOf (processor);

        if (! ok)
        {
            ++refused;
            // ASSERT ends the test at the first bad round, and the round number with the fixed
            // seed is enough to find it again.
            ASSERT_TRUE (after == before) << "round " << round << "\nbefore " << before.describe()
                                          << "\nafter  " << after.describe();
            continue;
        }

        ++accepted;

        // Corruption may turn one number into another readable one, so the exact value is unknown
        // here. What can be asked is that it is finite, inside the range and on a step.
        for (int i = 0; i < ids::count; ++i)
        {
            const auto* parameter = processor.parameterTree.getParameter (ids::all[i]);
            const auto& range = parameter->getNormalisableRange();
            const float value = after.raw[(size_t) i];

            ASSERT_TRUE (std::isfinite (value)) << "round " << round << " " << ids::all[i];
            ASSERT_GE (value, range.start) << "round " << round << " " << ids::all[i];
            ASSERT_LE (value, range.end) << "round " << round << " " << ids::all[i];

            // An interval above 0 marks a stepped parameter. The steps are whole numbers, so 1.5
            // in a choice would fail here.
            if (range.interval > 0.0f)
            {
                ASSERT_EQ (value, std::round (value)) << "round " << round << " " << ids::all[i];
            }
        }

        // The bounds the reader keeps for any document: depth above 0 and up to 100, width from
        // 760 to 1520.
        ASSERT_GT (after.lastActiveDepth, 0.0f) << "round " << round;
        ASSERT_LE (after.lastActiveDepth, 100.0f) << "round " << round;
        ASSERT_GE (after.editorWidth, 760) << "round " << round;
        ASSERT_LE (after.editorWidth, 1520) << "round " << round;

        // A corrupted preset that is accepted must still leave the width and the bypass set by the
        // reset above alone.
        if (asPreset)
        {
            ASSERT_EQ (after.editorWidth, before.editorWidth) << "round " << round;
            ASSERT_EQ (after.raw[bypassIndex], before.raw[bypassIndex]) << "round " << round << " bypass";
        }
    }

    // Both outcomes were exercised.
    EXPECT_GT (accepted, 100);
    // With nearly all rounds ending the same way, one of the two branches above would hardly be
    // tested; the two limits rule that out.
    EXPECT_GT (refused, 100);
    std::cout << "[ corrupted ] " << accepted << " accepted, " << refused << " refused\n";
}

} // namespace
