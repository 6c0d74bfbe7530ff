/*
 * Checks reading and editing of a parsed device tree: walks relative to an element, attribute
 * access by camera index, lookup by name, appending, removing and printing. Each fixture test
 * starts from a fresh parse of the same text, so edits do not leak from one test to the next.
 * Printing doubles as a probe, since comparing or searching the printed text shows whether an
 * operation touched or left anything in the tree. The last test covers the printer itself,
 * including that its output parses back to the same print.
 */
#include <gtest/gtest.h>

#include <string>

#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace {

// Two cameras of the generation 3/4 layout, users with another element
// among them, and a text child named like an element.
const char kTree[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<supervision version=\"7.43\">"
    "<dvrinfo>"
    "<model model=\"16CH\"/>"
    "<camera>"
    "<cam no=\"1\" name=\"Door\"><recording><codec type=\"h264\"/></recording><osd time=\"top-left\"/></cam>"
    "<cam no=\"2\" name=\"Yard\"><recording/><label>osd</label></cam>"
    "</camera>"
    "</dvrinfo>"
    "<userinfo><user name=\"admin\"/><user name=\"Guest\"/><user name=\"guest\"/><other/><user name=\"late\"/></userinfo>"
    "</supervision>";

class XmlTreeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(XmlParse(&doc, kTree)); }

    // Returned by value, so the text outlives the local buffer and can be kept to compare with a
    // later print.
    std::string Printed() {
        std::string text;
        return XmlPrintDocument(doc, text);
    }

    TiXmlDocument doc;
};

TEST_F(XmlTreeTest, RelativeWalksSkipEmptyStepsAndNeverEndOnTheDocument) {
    TiXmlElement* cam = XmlFindElementAt(kCameraPath, &doc, 0);
    ASSERT_NE(cam, nullptr);
    // An empty walk stays on the starting element, which is why the first two cases reach cam. In
    // the last case time is an attribute of osd, and attributes are not steps.
    const struct {
        const char* path;
        bool found;
        const char* name;  // the element reached
    } cases[] = {
        {"", true, "cam"},
        {"\\\\", true, "cam"},
        {"recording\\codec", true, "codec"},
        {"\\recording\\\\codec\\", true, "codec"},
        {"Recording\\codec", false, nullptr},
        {"recording\\missing", false, nullptr},
        {"osd\\time", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TiXmlElement* found = XmlFindElementFrom(c.path, cam);
        ASSERT_EQ(found != nullptr, c.found);
        if (found) {
            EXPECT_STREQ(found->Value(), c.name);
        }
    }
    // From the document an empty walk would end on the document itself.
    EXPECT_EQ(XmlFindElementFrom("", &doc), nullptr);
    EXPECT_NE(XmlFindElementFrom("supervision", &doc), nullptr);
    // A text child named like the step is no element.
    EXPECT_EQ(XmlFindSubElementAt(kCameraPath, &doc, 1, "label\\osd"), nullptr);
    EXPECT_EQ(XmlFindElementFrom(nullptr, cam), nullptr);
}

// Relative walks keep the same limit as walks from the document: a step of 511 bytes is found, one
// of 512 is not, although both elements exist.
TEST_F(XmlTreeTest, AStepOf512BytesFailsARelativeWalk) {
    for (std::size_t length : {511u, 512u}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'x');
        const std::string text = "<supervision><a><" + name + " v=\"1\"/></a></supervision>";
        TiXmlDocument tree;
        ASSERT_TRUE(XmlParse(&tree, text.c_str()));
        TiXmlElement* a = XmlFindElement("supervision\\a", &tree);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(XmlFindElementFrom(name.c_str(), a) != nullptr, length == 511);
    }
}

TEST_F(XmlTreeTest, CameraAttributesAreReadAndWrittenOnlyWhereElementsExist) {
    EXPECT_STREQ(CameraGetAttribute(&doc, 0, "recording\\codec", "type"), "h264");
    // Camera indexes count from 0, so 1 is the cam numbered 2. An empty path means the cam element
    // itself.
    EXPECT_STREQ(CameraGetAttribute(&doc, 1, "", "name"), "Yard");
    EXPECT_EQ(CameraGetAttribute(&doc, 1, "recording\\codec", "type"), nullptr);
    EXPECT_EQ(CameraGetAttribute(&doc, 2, "", "name"), nullptr);
    EXPECT_EQ(CameraGetAttribute(&doc, -1, "", "name"), nullptr);

    // Each of the four writes below misses its element in another way: no codec in the second cam,
    // no third cam, no signal under dvrinfo, and index 4 where the four users end at 3. Comparing
    // whole prints also catches a parent or attribute created on the way.
    const std::string before = Printed();
    EXPECT_FALSE(CameraSetAttribute(&doc, 1, "recording\\codec", "type", "mpeg4"));
    EXPECT_FALSE(CameraSetAttribute(&doc, 2, "", "name", "Gone"));
    EXPECT_FALSE(XmlSetAttribute("supervision\\dvrinfo\\signal", &doc, "format", "pal"));
    EXPECT_FALSE(XmlSetAttributeAt("supervision\\userinfo\\user", &doc, 4, "name", "x"));
    EXPECT_EQ(Printed(), before) << "a failed write creates nothing";

    // The element has to exist, but the attribute need not: recording has none called new until
    // this call adds it.
    EXPECT_TRUE(CameraSetAttribute(&doc, 1, "recording", "new", "1"));
    EXPECT_TRUE(CameraSetAttribute(&doc, 0, "", "name", "Front"));
    EXPECT_TRUE(XmlSetAttribute("supervision\\dvrinfo\\model", &doc, "model", "4CH"));
    EXPECT_TRUE(XmlSetAttributeAt("supervision\\userinfo\\user", &doc, 2, "name", "other"));
    EXPECT_STREQ(CameraGetAttribute(&doc, 1, "recording", "new"), "1");
    EXPECT_STREQ(CameraGetAttribute(&doc, 0, "", "name"), "Front");
    EXPECT_STREQ(XmlGetAttribute("supervision\\dvrinfo\\model", &doc, "model"), "4CH");
    EXPECT_STREQ(XmlGetAttributeAt("supervision\\userinfo\\user", &doc, 2, "name"), "other");
}

TEST_F(XmlTreeTest, IndexByNameComparesExactlyWithinTheRun) {
    // The index counts only user elements, so late is 3 although another element stands before it.
    // Guest and guest are told apart by case, and a name that is not there gives -1.
    const struct {
        const char* name;
        int index;
    } cases[] = {{"admin", 0}, {"Guest", 1}, {"guest", 2}, {"GUEST", -1}, {"late", 3}, {"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XmlFindIndexByName("supervision\\userinfo\\user", &doc, c.name), c.index);
    }
    EXPECT_EQ(XmlFindIndexByName("supervision\\nobody", &doc, "admin"), -1);
    EXPECT_EQ(XmlFindIndexByName("supervision\\userinfo\\user", &doc, nullptr), -1);
}

TEST_F(XmlTreeTest, AppendingNeedsAParentAndPartsBelow256Bytes) {
    const std::string longName(255, 'n');
    const std::string tooLong(256, 'n');
    // The path splits into a parent, which must already exist, and the name of the new element. A
    // name of 255 bytes is accepted and one of 256 is not. A single step has no parent element to
    // go under, and trailing separators are ignored.
    const struct {
        std::string path;
        const char* attribute;
        bool added;
    } cases[] = {
        {"supervision\\userinfo\\user", "name", true},
        {"supervision\\userinfo\\user\\\\", nullptr, true},
        {"supervision\\userinfo\\" + longName, nullptr, true},
        {"supervision\\userinfo\\" + tooLong, nullptr, false},
        {"supervision\\missing\\user", "name", false},
        {"supervision", nullptr, false},
        {"", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 40));
        // Counted again for each case, because elements added by earlier cases stay in the
        // document.
        const int before = XmlCountElements("supervision\\userinfo\\user", &doc);
        TiXmlElement* added = XmlAppendElement(&doc, c.path.c_str(), c.attribute, "new");
        ASSERT_EQ(added != nullptr, c.added);
        if (!added) continue;
        // The new element goes to the end of its parent, not next to its same-named siblings, so
        // earlier indexes keep their meaning.
        EXPECT_EQ(added->Parent()->LastChild(), added) << "appended as the last child";
        if (c.attribute) {
            EXPECT_STREQ(added->Attribute(c.attribute), "new");
        }
        if (std::string(added->Value()) == "user") {
            EXPECT_EQ(XmlCountElements("supervision\\userinfo\\user", &doc), before + 1);
        }
    }
    std::string parent(256, 'p');
    EXPECT_EQ(XmlAppendElement(&doc, (parent + "\\x").c_str(), nullptr, nullptr), nullptr);
}

TEST_F(XmlTreeTest, RemovesTheNthElementWithItsChildren) {
    // With two cams, index 2 is past the end and nothing is removed.
    EXPECT_FALSE(XmlRemoveElementAt(kCameraPath, &doc, 2));
    EXPECT_TRUE(XmlRemoveElementAt(kCameraPath, &doc, 0));
    EXPECT_EQ(XmlCountElements(kCameraPath, &doc), 1);
    // The cams behind a removed one move up: Yard was index 1 and is now 0, so indexes held from
    // before a removal are stale.
    EXPECT_STREQ(CameraGetAttribute(&doc, 0, "", "name"), "Yard");
    // Only the removed cam held a codec of this type, so its absence from the print shows that the
    // children went too.
    EXPECT_EQ(Printed().find("h264"), std::string::npos);
}

TEST(XmlPrintDocumentTest, PrintsCompactlyWithDeclarationAndEscapes) {
    const struct {
        const char* name;
        const char* text;
        const char* printed;
    } cases[] = {
        {"declaration and comment before the root",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- dvr -->\n<supervision>\n  <dvr a=\"1\" />\n</supervision>\n",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!-- dvr --><supervision><dvr a=\"1\" /></supervision>"},
        // A value holding a double quote goes between single quotes.
        {"escapes in attributes",
         "<supervision><cam name=\"a&amp;b &lt;c&gt;\" text=\"&quot;d&quot;\"/></supervision>",
         "<supervision><cam name=\"a&amp;b &lt;c&gt;\" text='&quot;d&quot;' /></supervision>"},
        {"text and UTF-8 kept",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><supervision><cam name=\"\xE5\xA4\xA7\xE9\x96\x80\">x &amp; y</cam></supervision>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><supervision><cam name=\"\xE5\xA4\xA7\xE9\x96\x80\">x &amp; y</cam></supervision>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiXmlDocument doc;
        ASSERT_TRUE(XmlParse(&doc, c.text));
        // Filled beforehand to show that printing replaces the content of the buffer and does not
        // append to it.
        std::string buffer = "left over";
        EXPECT_EQ(XmlPrintDocument(doc, buffer), c.printed);
        // What is printed parses back to the same print.
        TiXmlDocument again;
        ASSERT_TRUE(XmlParse(&again, buffer.c_str()));
        std::string second;
        EXPECT_EQ(XmlPrintDocument(again, second), buffer);
    }
    // A document without nodes prints as an empty string, and the old content must not show
    // through here either.
    TiXmlDocument empty;
    std::string buffer = "left over";
    EXPECT_EQ(XmlPrintDocument(empty, buffer), "");
}

}  // namespace
