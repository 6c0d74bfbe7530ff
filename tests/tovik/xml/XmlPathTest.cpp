/*
 * Checks lookups by backslash-separated paths in a parsed XML document, and the bounds a text must
 * keep before it is parsed. The fixture tests walk one small document for elements, runs of
 * same-named siblings and attributes. The bounds tests take texts from a table of limits and
 * look-alikes, then compare the nesting scan with the trees the parser really builds from random
 * tag fragments. That comparison matters because the scan is what keeps the recursive parser from
 * descending too far.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tovik/xml/XmlBounds.h"
#include "tovik/xml/XmlPath.h"

namespace {

// The irregular spots are there for the tests: a note among the pairs, an empty do on the third
// pair, an element and text among the hours, and a label whose text is the name of another
// element. The two cams hold 2 and 3 dates, so a count across both would show as 5.
const char kProduct[] =
    "<?xml version=\"1.0\"?>"
    "<supervision>"
    "<dvr product=\"kp\" version=\"2.30\" channel=\"16\">"
    "<dido><pair di=\"1\" do=\"1\"/><pair di=\"2\" do=\"2\"/><note/><pair di=\"3\" do=\"\"/></dido>"
    "</dvr>"
    "<cam no=\"0\"><date name=\"2009-05-01\"/><date name=\"2009-05-02\"/></cam>"
    "<cam no=\"1\"><date name=\"2009-05-03\"/><date name=\"2009-05-04\"/><date name=\"2009-05-05\"/></cam>"
    "<hour time=\"1\"/><other/><hour time=\"2\"/>text<hour time=\"3\"/>"
    "<label>dvr</label>"
    "</supervision>";

class XmlPathTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so a test may replace the document. A failed
    // assertion here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(XmlParse(&document, kProduct)); }
    TiXmlDocument document;
};

TEST_F(XmlPathTest, FindsElementsWhateverTheSeparators) {
    TiXmlElement* dvr = XmlFindElement("supervision\\dvr", &document);
    ASSERT_NE(dvr, nullptr);
    EXPECT_STREQ(dvr->Value(), "dvr");
    // Leading, trailing and doubled separators make empty steps, which are skipped; each spelling
    // must reach the very same node, not just an equal one.
    for (const char* path : {"\\supervision\\dvr", "supervision\\dvr\\", "supervision\\\\dvr", "\\\\supervision\\dvr\\\\"})
        EXPECT_EQ(XmlFindElement(path, &document), dvr) << path;

    for (const char* path : {"", "\\", "\\\\\\"}) {
        EXPECT_EQ(XmlFindElement(path, &document), nullptr) << path;
        EXPECT_EQ(XmlCountElements(path, &document), 0) << path;
    }
    EXPECT_EQ(XmlFindElement(nullptr, &document), nullptr);
    EXPECT_EQ(XmlFindElement("supervision", nullptr), nullptr);
    EXPECT_EQ(XmlFindElement("Supervision\\dvr", &document), nullptr);
    EXPECT_EQ(XmlFindElement("supervision\\missing", &document), nullptr);
    // A step that lands on a text child whose text equals the step is no element.
    EXPECT_EQ(XmlFindElement("supervision\\label\\dvr", &document), nullptr);
}

TEST_F(XmlPathTest, LimitsAStepTo511Bytes) {
    for (std::size_t length : {511u, 512u}) {
        const std::string name(length, 'n');
        const std::string text = "<supervision><" + name + " a=\"1\"/></supervision>";
        TiXmlDocument doc;
        ASSERT_TRUE(XmlParse(&doc, text.c_str()));
        const std::string path = "supervision\\" + name;
        if (length == 511) {
            EXPECT_NE(XmlFindElement(path.c_str(), &doc), nullptr);
        } else {
            // The element is in the document, so null here comes from the length of the step and
            // not from a missing name.
            EXPECT_EQ(XmlFindElement(path.c_str(), &doc), nullptr);
        }
    }
}

TEST_F(XmlPathTest, WalksRunsOfSameNamedSiblings) {
    const char* pair = "supervision\\dvr\\dido\\pair";
    EXPECT_EQ(XmlCountElements(pair, &document), 3);
    EXPECT_STREQ(XmlGetAttributeAt(pair, &document, 2, "di"), "3");
    // Three pairs have the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(XmlFindElementAt(pair, &document, 3), nullptr);
    EXPECT_EQ(XmlFindElementAt(pair, &document, -1), nullptr);
    EXPECT_EQ(XmlFindElementAt(pair, &document, 0), XmlFindElement(pair, &document));

    // Other elements and text between the hours are passed over.
    EXPECT_EQ(XmlCountElements("supervision\\hour", &document), 3);
    EXPECT_STREQ(XmlGetAttributeAt("supervision\\hour", &document, 2, "time"), "3");

    // Only the last step iterates: the dates of the first cam.
    EXPECT_EQ(XmlCountElements("supervision\\cam\\date", &document), 2);
    EXPECT_STREQ(XmlGetAttributeAt("supervision\\cam", &document, 1, "no"), "1");
}

TEST_F(XmlPathTest, ReadsAttributes) {
    EXPECT_STREQ(XmlGetAttribute("supervision\\dvr", &document, "product"), "kp");
    EXPECT_EQ(XmlGetAttribute("supervision\\dvr", &document, "missing"), nullptr);
    EXPECT_EQ(XmlGetAttribute("supervision\\nothing", &document, "product"), nullptr);
    // An attribute that is present but empty gives an empty string; null is kept for a missing
    // attribute or element.
    const char* empty = XmlGetAttributeAt("supervision\\dvr\\dido\\pair", &document, 2, "do");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(XmlGetAttributeAt("supervision\\dvr\\dido\\pair", &document, 5, "do"), nullptr);
}

TEST_F(XmlPathTest, ParseReplacesThePreviousDocument) {
    // The same document object goes through three failed parses and must still take the good one
    // that follows, with nothing of the old tree left to find.
    EXPECT_FALSE(XmlParse(&document, "<supervision><dvr></supervision>"));
    EXPECT_FALSE(XmlParse(&document, ""));
    EXPECT_FALSE(XmlParse(&document, nullptr));
    ASSERT_TRUE(XmlParse(&document, "<ptz><status enable=\"1\" channel=\"2\"/></ptz>"));
    EXPECT_EQ(XmlFindElement("supervision", &document), nullptr);
    EXPECT_STREQ(XmlGetAttribute("ptz\\status", &document, "channel"), "2");
}

}  // namespace

namespace {

// Builds depth elements inside one another around inner: depth 2 with "x" gives two opening tags,
// x, and two closing tags.
std::string Nested(int depth, const std::string& inner = "") {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<e a=\"1\">";
    text += inner;
    for (int i = 0; i < depth; ++i) text += "</e>";
    return text;
}

std::string Repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Nesting and size are checked before the parser, which descends one level
// of recursion per element, sees the text; what only looks like nesting
// (comments, sections, quoted values, empty elements) does not count.
TEST(XmlBounds, DeepOrHugeRepliesAreRefusedBeforeParsing) {
    struct Case {
        const char* name;
        std::string text;
        bool within;
    };
    // In the size case the spaces alone fill the limit, and the 7 bytes of the r tags push the
    // text over it. The case with a '>' inside a value nests 101 levels, the x included, well
    // under 128.
    const std::vector<Case> cases = {
        {"128 levels", Nested(tovik::kMaxXmlDepth), true},
        {"129 levels", Nested(tovik::kMaxXmlDepth + 1), false},
        {"40000 levels, never closed", Repeated("<a>", 40000), false},
        {"empty elements side by side", "<r>" + Repeated("<e/>", 20000) + "</r>", true},
        {"tags inside a comment", "<r><!--" + Nested(500) + "--></r>", true},
        {"tags inside a section", "<r><![CDATA[" + Nested(500) + "]]></r>", true},
        // Read as ending at their first '>', as the parser does.
        {"tags after a processing instruction's '>'", "<?x >" + Repeated("<a>", 40000) + "?>", false},
        {"tags after a declaration's '>'", "<?xml version=\"1.0\" >" + Repeated("<a>", 40000) + "?>", false},
        {"a declaration before the document", "<?xml version=\"1.0\"?>" + Nested(tovik::kMaxXmlDepth), true},
        // A '<' that starts no element is read up to its first '>', quotes and all.
        {"tags after a quote in what is no element", "<r><<'" + Repeated("<a>", 40000) + "'>", false},
        {"a '<' that starts no element", "<r>" + Repeated("<1 '>", 20000) + "</r>", true},
        {"tags inside a value", "<r a=\"" + std::string(500, '<') + "\"/>", true},
        {"a '>' inside a value", Nested(100, "<x a=\"/>\">") + "</x>", true},
        {"over the size limit", "<r>" + std::string(tovik::kMaxXmlReplyBytes, ' ') + "</r>", false},
        {"no XML at all", std::string(1000, '<'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tovik::XmlWithinBounds(c.text), c.within);
        TiXmlDocument document;
        // Only refused texts are parsed here. Being within bounds does not make a text valid XML,
        // as the run of 1000 '<' shows, so no parse result is expected for the others.
        if (!c.within) {
            EXPECT_FALSE(XmlParse(&document, c.text.c_str()));
        }
    }
    TiXmlDocument document;
    ASSERT_TRUE(XmlParse(&document, Nested(tovik::kMaxXmlDepth).c_str()));
}

// Counts the elements on the longest path down from node. Documents, texts and comments add
// nothing themselves: for a document holding <a><b/></a>, b gives 1, a gives 2, and the document
// passes on 2.
int TreeDepth(const TiXmlNode* node) {
    int deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        deepest = std::max(deepest, TreeDepth(child));
    }
    return deepest + (node->ToElement() ? 1 : 0);
}

// The parser must never nest deeper than the scan counted: texts made of the
// pieces where the two could read a tag differently, checked against the
// tree the parser builds (an element with no content adds one level the scan
// does not count).
TEST(XmlBounds, TheScanNeverCountsLessNestingThanTheParserBuilds) {
    const char* pieces[] = {"<a>",  "</a>", "<a/>", "<?x",   "<?xml", "?>",       ">",  "\"",   "'",    "<!--",
                            "-->",  "<![CDATA[", "]]>", "<!", "=",     " ",        "b=", "b=\"1\"", "/>", "t",
                            "<",    "</",   "/",    "<a ",   "<_",    "&",        "<!DOCTYPE", "[", "]", "\n",
                            "<b>",  "</b>", "<?",   "-",     "\xC3\xA9", "<\xC3\xA9>", "<1", "< a", "<:a", "<-",
                            "<?XML", "<A>", "</A>", "\t",   "<a b='>'>", "</ a>", "<\x7f>"};
    // The fixed seed repeats the same texts on each run with the same library, so a failure can be
    // reproduced; the failing text is printed as well.
    std::mt19937 random(20261217);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(1, 24);
    for (int n = 0; n < 100000; ++n) {
        std::string text;
        for (int k = length(random); k > 0; --k) text += pieces[piece(random)];
        TiXmlDocument document;
        // Calls the parser directly, because XmlParse would refuse some texts before a tree was
        // built. The result is ignored: a parse that fails midway still leaves a partial tree
        // whose depth counts.
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
        // For <a><b/></a> the tree is 2 deep while the scan counts 1, since it passes over the
        // empty b; the added 1 covers that.
        ASSERT_LE(TreeDepth(&document), tovik::XmlNestingDepth(text, 1000) + 1) << text;
    }
}

}  // namespace
