// The import's reader of document text against collada-dom's own: the same
// documents, each read both ways, must write back the same text, on the
// fuzz targets' documents and on texts of every form the reader treats on
// its own (references, line ends, number tokens of every kind); a text
// broken by a comment, and a name with blanks, are read whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "ts/collada/colladaTestDocument.h"
#include "ts/collada/colladaDocumentCheck.h"
#include "ts/collada/colladaShapeLoader.h"
#include "ts/collada/colladaTextReader.h"
#include "ts/collada/colladaUtils.h"

namespace fs = std::filesystem;

namespace
{
/// The document read into dae, written back by the library; "" when it
/// does not open.
std::string readerReadAndWrite(DAE& dae, const std::string& text)
{
    // Reading and writing use the same address, so the text handed back is that of the document
    // just read into dae, also when one dae is used for several texts in turn.
    domCOLLADA* root = ColladaUtils::openFromMemory(dae, "file:///reader/test.dae", text.c_str());
    std::vector<char> out;
    // The write is not tried without a root. A failed open and a failed write both give the empty
    // text, so two readers that fail alike compare as equal; the count of opened documents in the
    // test keeps that from hiding a general failure.
    if (!root || !dae.writeToMemory("file:///reader/test.dae", out))
        return std::string();
    return std::string(out.begin(), out.end());
}

// Leaves the COLLADA element open. A text built on it has to end with kReaderScene, or with its
// own closing tag, to be a whole document.
const char kReaderHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA "
                           "xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">";
// Closes the COLLADA element that kReaderHead opened, so it comes last in a text.
const char kReaderScene[] = "<library_visual_scenes><visual_scene id=\"s\"><node id=\"n\"/></visual_scene>"
                            "</library_visual_scenes></COLLADA>";

// The values go into the text unescaped, so a caller can pass references, comments and CDATA
// sections as well as numbers. The count attribute stays 3 whatever is passed, and the id "pa" is
// the one the decimals test looks up.
std::string readerFloats(const std::string& values)
{
    return std::string(kReaderHead) +
           "<library_geometries><geometry id=\"g\"><mesh><source id=\"p\"><float_array "
           "id=\"pa\" count=\"3\">" +
           values + "</float_array></source></mesh></geometry></library_geometries>" + kReaderScene;
}

// The same for a list of unsigned indices, which the reader has to treat by other rules than
// floats: a sign, a point or too large a value matters here. The source "#v" names no element of
// the document, as only the text of <p> is of interest.
std::string readerIndices(const std::string& values)
{
    return std::string(kReaderHead) +
           "<library_geometries><geometry id=\"g\"><mesh><triangles count=\"1\"><input "
           "semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>" +
           values + "</p></triangles></mesh></geometry></library_geometries>" + kReaderScene;
}
} // namespace

// The library's own reader gives the expected text in the first part, so no output is spelled out
// by hand. The second part covers the texts where the two readers are meant to differ, and there
// the expected pieces are written out.
TEST(ColladaTextReader, ReadsEveryDocumentAsTheLibrarysOwnReaderDoes)
{
    // Swallows the messages of both readers, since many of the documents hold bad tokens or
    // unknown elements on purpose.
    class Quiet : public daeErrorHandler
    {
    public:
        void handleError(daeString) override {}
        void handleWarning(daeString) override {}
    } quiet;
    // The handler is one for the whole process and quiet is a local, so the one in place before is
    // kept here and put back at the end of the test.
    daeErrorHandler* previous = daeErrorHandler::get();
    daeErrorHandler::setErrorHandler(&quiet);

    // Each pair is a name, shown when the case fails, and a text. The number cases sit at the
    // limits: 1e-310 is below the smallest normal double and 1e999 above the largest, while
    // 18446744073709551615 is the largest unsigned 64-bit value and 18446744073709551616 the first
    // that no longer fits.
    std::vector<std::pair<std::string, std::string>> documents = {
        {"plain floats", readerFloats("0 1.5 -2e3")},
        {"signs and forms", readerFloats(" +1 -0 .5 5. 1e-310 1E+3 ")},
        {"special tokens", readerFloats("NaN INF -INF nan inf 1.#QNAN 1.#INF 0x10 1,5 1e999")},
        {"line ends and blanks", readerFloats("1\r\n2\r3\t\n4")},
        {"signs alone and cut exponents", readerFloats("1 + 2 +-3 4.5e 6 +")},
        {"a number run into a word", readerFloats("1 2.5x 3")},
        {"indices run into words", readerIndices("1 2x 3 +")},
        {"references", readerFloats("1&#32;2&#x20;3 &#52;")},
        {"empty", readerFloats("")},
        {"blanks", readerFloats("  \n ")},
        {"indices", readerIndices("0 1 2 3 18446744073709551615")},
        {"negative and too large indices", readerIndices("0 -1 18446744073709551616 7")},
        {"index tokens", readerIndices("1 2.5 3 +4 0x5")},
        {"texts and attributes",
         std::string(kReaderHead) +
             "<asset><contributor><author>A &amp; B &lt;c&gt; &quot;d&quot; &apos;e&apos; "
             "&#169;&#x1F600;</author><comments>line\r\nline\rline</comments></contributor>"
             "<unit name=\"centi&amp;metre&#x41;\" meter=\"0.01\"/><up_axis>Y_UP"
             "</up_axis></asset>" +
             kReaderScene},
        {"vendor extras",
         std::string(kReaderHead) +
             "<library_visual_scenes><visual_scene id=\"s\"><node id=\"n\"><extra><technique "
             "profile=\"X\"><visibility>1</visibility><user_properties>a = 1\r\nb=2"
             "</user_properties><nested a=\"1\"><deep>text <b>bold</b> tail</deep></nested>"
             "</technique></extra></node></visual_scene></library_visual_scenes></COLLADA>"},
        {"unknown elements", std::string(kReaderHead) +
                                 "<unknown_library><thing id=\"t\">x</thing></unknown_library>" +
                                 kReaderScene},
        {"namespaced",
         "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
         "xmlns:x=\"urn:x\" version=\"1.4.1\"><asset><x:extra x:a=\"1\"/></asset>" +
             std::string(kReaderScene)},
        {"single quotes and spaced attributes",
         std::string(kReaderHead) +
             "<library_visual_scenes><visual_scene id = 's' ><node id='n' name = \"ab\" />"
             "</visual_scene></library_visual_scenes></COLLADA>"},
    };
    // The corpus lies in fuzz/corpus beside the game folder, so its files join the documents above
    // without being listed here.
    const fs::path corpus = fs::path(test::gameFolder()).parent_path() / "fuzz" / "corpus";
    for (const char* folder : {"ColladaDocumentFuzz", "ColladaImportFuzz", "ColladaHostile"})
        for (const fs::directory_entry& entry : fs::directory_iterator(corpus / folder))
        {
            // The bytes may hold a zero. The check measures the text with strlen, and the readers
            // get it through c_str(), so both see the same part up to the first zero.
            const std::string text = test::fileBytes(entry.path());
            // Documents the import refuses are left out: the library's reader is run on each text
            // kept, and there are broken texts from which it would not return.
            if (!ColladaUtils::checkDocumentText(text.c_str(), std::strlen(text.c_str())).refusal)
                documents.emplace_back(entry.path().filename().string(), text);
        }

    // Counts the documents that the library's reader opened and wrote back.
    std::size_t opened = 0;
    for (const auto& [what, text] : documents)
    {
        // Both databases are new for each document, so nothing read from one text can change how
        // the next is read or written.
        DAE library(nullptr, nullptr, "1.4.1");
        ColladaUtils::DocumentDatabase ours;
        const std::string expected = readerReadAndWrite(library, text);
        // Compares whole texts, so a difference in any value, attribute or order shows. Where the
        // library opens nothing the expected text is empty, and the import's reader has to fail
        // too.
        EXPECT_EQ(readerReadAndWrite(ours.dae(), text), expected) << what;
        opened += !expected.empty();
    }
    // Without this the test would pass if nothing opened, as empty equals empty. With 40 documents
    // at least 21 have to open.
    EXPECT_GT(opened, documents.size() / 2);

    // A text broken by a comment or a section is the whole text here; the
    // library's reader kept only its last piece.
    DAE library(nullptr, nullptr, "1.4.1");
    // From here on both databases serve several texts in turn, under the one address used by
    // readerReadAndWrite.
    ColladaUtils::DocumentDatabase ours;
    // The text comes in four pieces: "1 ", " 2", " 3 4" and " 5". Joined they are "1  2 3 4 5",
    // two blanks after the 1, which is the unbroken text used for comparison below.
    const std::string broken = readerFloats("1 <!-- two --> 2<![CDATA[ 3 4]]> 5");
    EXPECT_NE(readerReadAndWrite(library, broken).find(">5</float_array>"), std::string::npos);
    EXPECT_EQ(readerReadAndWrite(ours.dae(), broken),
              readerReadAndWrite(library, readerFloats("1  2 3 4 5")));

    // A name with blanks keeps them; the library's reader cut it short.
    const std::string named =
        std::string(kReaderHead) +
        "<asset><unit name=\"centi&#10;metre\ttab\" meter=\"0.01\"/></asset>"
        "<library_materials><material id=\"m\" name=\"Red Paint\"/></library_materials>" +
        kReaderScene;
    // The library ends a name at the first blank, and a line end given as a reference counts as
    // one: "Red Paint" becomes "Red" and the unit's name "centi". These checks show that the
    // difference tested below is there.
    const std::string cut = readerReadAndWrite(library, named);
    EXPECT_NE(cut.find("name=\"Red\""), std::string::npos) << cut;
    EXPECT_NE(cut.find("name=\"centi\""), std::string::npos) << cut;
    const std::string whole = readerReadAndWrite(ours.dae(), named);
    EXPECT_NE(whole.find("name=\"Red Paint\""), std::string::npos) << whole;
    // A reference to a line end stays one; a tab written as it is, a blank.
    EXPECT_NE(whole.find("name=\"centi&#10;metre tab\""), std::string::npos) << whole;
    // Has to come before quiet goes out of scope, or the process would keep a pointer to a dead
    // handler.
    daeErrorHandler::setErrorHandler(previous);
}

// The expected value is strtod's for the same token, compared bit by bit. One token between exact
// doubles is 9007199254740993, which is 2^53 + 1: it lies halfway between two doubles and rounds
// to the even one, 9007199254740992.
TEST(ColladaTextReader, DecimalsReadAsTheCorrectlyRoundedDoubleOfTheirText)
{
    // Short and long decimals, signs, leading zeros, digits at the edge of
    // what a double holds exactly, and blanks of every kind and length so
    // that tokens straddle every place in a run of characters.
    std::vector<std::string> tokens = {"0",
                                       "-0",
                                       "5.",
                                       ".5",
                                       "-.25",
                                       "+3.5",
                                       "0.1",
                                       "0.3",
                                       "2.675",
                                       "123456789012345",
                                       "-999999999999999",
                                       "1234567890123456",
                                       "9007199254740993",
                                       "0.123456789012345",
                                       "0.1234567890123456",
                                       "0.000000000000001",
                                       "0.0000000000000001",
                                       "00000000000000.5",
                                       "12345678.9012345",
                                       "1e5",
                                       "-2.5E-3",
                                       "3.4028234663852886e38"};
    // Adds forty varied decimals without a random source, so each run reads the same text: k = 1
    // gives 7919.729 and k = 2 gives 15838.458. Fractions are not padded, so k = 11 ends in ".19",
    // not ".019"; the expected value comes from the token itself, so this does no harm.
    for (int k = 0; k < 40; ++k)
        tokens.push_back(std::to_string(k * 7919 % 100003) + "." + std::to_string(k * 104729 % 1000));
    std::string text;
    const char* const blanks[] = {" ", "\t", "\n", "  ", " \r\n ", "\t\t\t"};
    // The six blanks take turns, so the tokens start at uneven distances from each other. A blank
    // also follows the last token.
    for (std::size_t k = 0; k < tokens.size(); ++k)
        text += tokens[k] + blanks[k % 6];

    test::ColladaTestDocument document;
    ASSERT_NE(document.openText(readerFloats(text)), nullptr);
    const domFloat_array* array = document.find<domFloat_array>("pa");
    ASSERT_NE(array, nullptr);
    // Has to stop the test on failure, as the loop below indexes the array by token. The number of
    // values comes from the text, not from the count of 3 that the element declares.
    ASSERT_EQ(array->getValue().getCount(), tokens.size());
    for (std::size_t k = 0; k < tokens.size(); ++k)
    {
        const std::string& token = tokens[k];
        const double expected = std::strtod(token.c_str(), nullptr);
        // Comparing bytes tells -0 from 0, which == would call equal, and lets no rounding
        // difference through.
        EXPECT_EQ(std::memcmp(&array->getValue()[k], &expected, sizeof expected), 0)
            << token << " read as " << array->getValue()[k];
    }
}
