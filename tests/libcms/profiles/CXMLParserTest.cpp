/*
 * Checks an XML document class that loads from a file or from text, looks up and edits attributes
 * on the root's direct children, saves, and reads nested elements along a path of names. A file
 * that is missing or cannot be used still yields a new document with a GLOBALVALUE element, and
 * source() tells the reasons apart. Text that cannot be parsed sets the error flag instead, and
 * later queries find nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "libcms/config/ConfigXml.h"
#include "libcms/profiles/CXMLParser.h"
#include "FileText.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using profiles_test::Read;
using profiles_test::Write;

namespace {

TEST(CXMLParser, MissingOrEmptyFileGivesNewDocumentWrittenWithoutIndentation) {
    fs::path dir = velmora::test::MakeTempDir();
    Write(dir / "empty.xml", "");
    for (const char* name : {"missing.xml", "empty.xml"}) {
        SCOPED_TRACE(name);
        CXMLParser parser((dir / name).string());
        EXPECT_EQ(parser.source(), CXMLParser::Source::kMissing);
        // A document made up in memory counts as modified before any edit, as no file holds it
        // yet. Saving clears the flag.
        EXPECT_TRUE(parser.modified());
        EXPECT_EQ(parser.CountElements("GLOBALVALUE"), 1);
        ASSERT_TRUE(parser.SaveToFile((dir / "out.xml").string()));
        EXPECT_FALSE(parser.modified());
        EXPECT_EQ(Read(dir / "out.xml"), "<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/></EMAP>");
        // The mask drops the file type bits' neighbours such as set-uid, leaving the access bits:
        // only the owner may read and write, mode 0600.
        EXPECT_EQ(fs::status(dir / "out.xml").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST(CXMLParser, BrokenAndUnreadableFilesAreToldApartFromMissingOnes) {
    fs::path dir = velmora::test::MakeTempDir();
    // Larger than any document is read: never read whole.
    const std::string tooLarge = "<EMAP/>" + std::string(cms::xml::kMaxDocumentBytes, ' ');
    // The oversized text is a complete document followed by blanks, seven bytes over the limit, so
    // its size alone makes it unreadable. The other three fit but have no usable root element.
    const std::pair<std::string, CXMLParser::Source> cases[] = {
        {"<EMAP><PROFILE NAME=\"a\">", CXMLParser::Source::kBroken},
        {"not xml at all", CXMLParser::Source::kBroken},
        {"<!-- only a comment -->", CXMLParser::Source::kBroken},
        {tooLarge, CXMLParser::Source::kUnreadable},
    };
    for (const auto& [text, source] : cases) {
        // Cut short so that the oversized text does not fill the failure message.
        SCOPED_TRACE(text.substr(0, 30));
        Write(dir / "p.xml", text);
        CXMLParser parser((dir / "p.xml").string());
        EXPECT_EQ(parser.source(), source);
        EXPECT_FALSE(parser.loadProblem().empty());
        // The replacement document can be queried even after a failed load.
        EXPECT_EQ(parser.CountElements("GLOBALVALUE"), 1);
    }
}

TEST(CXMLParser, OperationsWorkOnDirectChildrenWithExactNames) {
    fs::path dir = velmora::test::MakeTempDir();
    Write(dir / "p.xml",
          "<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/><PROFILE NAME=\"One\" DATE=\"d1\"/>"
          "<profile NAME=\"lower\"/><PROFILE NAME=\"Two\"/><X><PROFILE NAME=\"nested\"/></X>"
          "<PROFILE DATE=\"no name\"/></EMAP>");
    CXMLParser parser((dir / "p.xml").string());
    ASSERT_EQ(parser.source(), CXMLParser::Source::kLoaded);
    EXPECT_FALSE(parser.modified());
    // One, Two and the element without a name count. The lower-case element and the one nested in
    // X do not.
    EXPECT_EQ(parser.CountElements("PROFILE"), 3);

    std::string names[2];
    EXPECT_EQ(parser.GetAttributeList("PROFILE", "NAME", names), 2) << "never more than the slots";
    EXPECT_EQ(names[0], "One");
    EXPECT_EQ(names[1], "Two");
    std::string all[5];
    // The element without NAME still takes a slot, so results stay in step with the elements.
    EXPECT_EQ(parser.GetAttributeList("PROFILE", "NAME", all), 3);
    EXPECT_EQ(all[2], "") << "a missing attribute reads empty";

    std::string value = "untouched";
    // The arguments are element, key attribute, result, wanted attribute and key value. "one" does
    // not match "One" here, and without a match the result variable keeps its old text.
    EXPECT_EQ(parser.FindAttribute("PROFILE", "NAME", value, "DATE", "one"), 0);
    EXPECT_EQ(value, "untouched");
    EXPECT_EQ(parser.FindAttributeNoCase("PROFILE", "NAME", value, "DATE", "one"), 1);
    EXPECT_EQ(value, "d1");
    // The return value is 0 both for no match and for a match that lacks the attribute. Only the
    // second case empties the result, so a caller that needs the difference must look at the
    // variable.
    EXPECT_EQ(parser.FindAttribute("PROFILE", "NAME", value, "DATE", "Two"), 0);
    EXPECT_EQ(value, "") << "found, but without the wanted attribute";
    EXPECT_EQ(parser.FindAttribute("PROFILE", "NAME", value, "NAME", "nested"), 0);

    // Two had no DATE, so the attribute is created. The return value is the number of elements
    // changed.
    EXPECT_EQ(parser.SetAttributeWhere("PROFILE", "NAME", "d2", "DATE", "Two"), 1);
    EXPECT_TRUE(parser.modified());
    EXPECT_EQ(parser.SetAttributeWhere("PROFILE", "NAME", "x", "DATE", "Three"), 0);
    parser.AppendElement("autologin", "profile", "");
    parser.AppendElement("PROFILE", "NAME", "Three");
    EXPECT_EQ(parser.SetAttributeOfAll("autologin", "type", "2"), 1);
    EXPECT_TRUE(parser.RemoveElementWhere("PROFILE", "NAME", "One"));
    // The first call removed the only match, so the second reports false.
    EXPECT_FALSE(parser.RemoveElementWhere("PROFILE", "NAME", "One"));
    // Saves over the file it was loaded from. The expected text shows that untouched elements keep
    // their places and appended ones go to the end in call order.
    ASSERT_TRUE(parser.SaveToFile((dir / "p.xml").string()));
    EXPECT_EQ(Read(dir / "p.xml"),
              "<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/><profile NAME=\"lower\"/>"
              "<PROFILE NAME=\"Two\" DATE=\"d2\"/><X><PROFILE NAME=\"nested\"/></X>"
              "<PROFILE DATE=\"no name\"/><autologin profile=\"\" type=\"2\"/>"
              "<PROFILE NAME=\"Three\"/></EMAP>");
}

TEST(CXMLParser, TextConstructorSetsErrorFlagOnBadText) {
    CXMLParser good(0, "<supervision><cam no=\"1\"/></supervision>");
    EXPECT_FALSE(good.error());
    EXPECT_EQ(good.CountElements("cam"), 1);
    CXMLParser bad(0, "<supervision><cam");
    EXPECT_TRUE(bad.error());
    // The text breaks off inside a cam element, and that partial element is not counted.
    EXPECT_EQ(bad.CountElements("cam"), 0);
    std::string v;
    EXPECT_EQ(bad.FindAttribute("cam", "no", v, "no", "1"), 0);
}

}  // namespace

namespace {

// The readers of nested documents, on a health report with a decoy element
// before each wanted one and sections out of order.
TEST(CXMLParser, PathReadersWalkFirstMatchesAndReadInDocumentOrder) {
    CXMLParser parser(0,
                      "<report><bootlog><running time=\"t1\"/><running/><running time=\"t3\"/></bootlog>"
                      "<storages><hd name=\"a\" used=\"1\"/><disk name=\"x\"/><hd name=\"b\"/></storages>"
                      "<storages><hd name=\"second section\"/></storages><deep><a><b c=\"1\"/><b c=\"2\"/></a></deep>"
                      "</report>");
    ASSERT_FALSE(parser.error());
    const std::vector<std::string> disks{"storages", "hd"};
    const std::vector<std::string> boots{"bootlog", "running"};
    const std::vector<std::string> deep{"deep", "a", "b"};
    const std::vector<std::string> none{"cameras", "cam"};
    // depth is how many names of the path are used: the names before the last used one are
    // followed to their first match, and the last one is counted.
    struct Case {
        const std::vector<std::string>* path;
        int depth;
        int count;
    };
    // For storages/hd, depth 2 counts the two hd elements of the first section and ignores the
    // second section. Depth 1 counts the two storages sections. Depth 0 and a depth beyond the
    // length of the path give 0.
    for (const Case& c : {Case{&disks, 2, 2}, Case{&boots, 2, 3}, Case{&deep, 3, 2}, Case{&none, 2, 0},
                          Case{&disks, 1, 2}, Case{&disks, 0, 0}, Case{&disks, 3, 0}}) {
        SCOPED_TRACE(c.path->front() + " depth " + std::to_string(c.depth));
        EXPECT_EQ(parser.CountPathElements(*c.path, c.depth), c.count);
    }

    std::string values[3] = {"old", "old", "old"};
    // The middle element has no time attribute, yet it fills its slot and overwrites the old text,
    // so each index still matches its element.
    EXPECT_EQ(parser.GetPathAttributes(boots, 2, "time", values), 3);
    EXPECT_EQ(values[0], "t1");
    EXPECT_EQ(values[1], "") << "a missing attribute reads as empty";
    EXPECT_EQ(values[2], "t3");
    std::string one[1];
    EXPECT_EQ(parser.GetPathAttributes(disks, 2, "name", one), 1) << "never more than the slots";
    EXPECT_EQ(one[0], "a");
    EXPECT_EQ(parser.GetPathAttributes(deep, 3, "c", values), 2);
    EXPECT_EQ(values[1], "2");
    EXPECT_EQ(parser.GetPathAttributes(none, 2, "status", values), 0);

    EXPECT_EQ(std::string(CXMLParser::FindChild(parser.Root(), "storages").first_child().attribute("name").value()),
              "a");
    EXPECT_FALSE(CXMLParser::FindChild(parser.Root(), "Storages")) << "names are compared exactly";

    CXMLParser broken(0, "<report><storages>");
    // After a failed parse the path readers return 0 and FindChild an empty node, so callers need
    // no check of their own first.
    EXPECT_EQ(broken.CountPathElements(disks, 2), 0);
    EXPECT_EQ(broken.GetPathAttributes(disks, 2, "name", values), 0);
    EXPECT_FALSE(CXMLParser::FindChild(broken.Root(), "storages"));
}

}  // namespace
