/*
 * Checks that a CEmapGraph survives being written as XML and read back, and what the reader does
 * with odd, broken or unreachable input. Describe turns a graph into text lines, so two graphs can
 * be compared and a difference shows as a readable line. Format cases go straight from text to the
 * reader through LoadText, while the others use a file in the fixture's temporary folder. A
 * LoadReport distinguishes a file that was read from one that is missing, broken or unreadable.
 * The last tests cover failed saves, which must leave the folder as it was.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "libcms/emap/EmapFile.h"
#include "platform/AtomicFile.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

// Lets byte values be listed as plain ints, since 0xFF would otherwise need a cast in each list.
std::vector<unsigned char> Bytes(std::initializer_list<int> values) {
    std::vector<unsigned char> out;
    for (int v : values) out.push_back(static_cast<unsigned char>(v));
    return out;
}

// A graph with every kind of node: two maps at the top, a map inside the
// first, cameras of two DVRs (one not in the profile), an input, an output
// and links, in a deliberate order.
std::unique_ptr<CEmapGraph> FullGraph() {
    // Icons carry "123" as picture UUID because the reader gives that value to a leaf whatever the
    // file says; another value here would not survive the round trip.
    auto g = std::make_unique<CEmapGraph>("Head Office", "{ROOT-0001}");
    // Holds a zero byte and bytes above 0x7F, which would expose a picture handled as a C string
    // or as signed characters.
    std::vector<unsigned char> pic1 = Bytes({0xFF, 0xD8, 0x00, 0x7F, 0x80, 0xFF, 0xD9});
    std::vector<unsigned char> pic2(3000);
    // Since 7 is odd, i * 7 cut to one byte runs through all 256 values before it repeats; i = 37
    // gives 259, stored as 3.
    for (std::size_t i = 0; i < pic2.size(); ++i) pic2[i] = static_cast<unsigned char>(i * 7);
    auto* ground = new CEmapNodeMap("Ground floor", "{MAP-1}", "{PIC-1}", pic1.data(), int(pic1.size()), 0);
    auto* yard = new CEmapNodeMap("Yard \"east\" & <gate>", "{MAP-2}", "{PIC-2}", pic2.data(), int(pic2.size()), 0);
    // Passes a size of 2 for a buffer of 7 bytes, so this map's picture is FFD8 alone.
    auto* cellar = new CEmapNodeMap("Cellar", "{MAP-3}", "{PIC-3}", pic1.data(), 2, 0);
    g->AddNode(g->Root(), ground);
    g->AddNode(g->Root(), yard);
    g->AddNode(ground, new CEmapNodeCam(3, 120, -4, "dvr-a", "Entrance", "{CAM-1}", "123", 9, 0));
    g->AddNode(ground, new CEmapNodeDI(0, 15, 16, "dvr-a", "DI1", "{DI-1}", "123", 0));
    // Stands between the icons of the ground floor, so the tests can see that maps and icons keep
    // their common order and are not sorted by kind.
    g->AddNode(ground, cellar);
    g->AddNode(ground, new CEmapNodeDO(63, 0, 0, "dvr-gone", "DO64", "{DO-1}", "123", 0));
    g->AddNode(ground, new CEmapNodeLink("{MAP-2}", 0, 300, 200, "", "To yard", "{LINK-1}", "123", 0));
    // Added after its map's later siblings, yet it comes right behind that map in the file,
    // because the nodes are written depth first. The name holds a two-byte UTF-8 character.
    g->AddNode(cellar, new CEmapNodeCam(0, 1, 1, "dvr-b", "Stairs \xC3\xA9", "{CAM-2}", "123", 1, 0));
    g->AddNode(yard, new CEmapNodeCam(1, 5, 5, "dvr-gone", "Old", "{CAM-3}", "123", 4, 0));
    // Points to a map that is not in the graph. The link is still written and read, and the target
    // stays as text.
    g->AddNode(yard, new CEmapNodeLink("{MAP-GONE}", 0, 1, 2, "", "Nowhere", "{LINK-2}", "123", 0));
    return g;
}

// Everything a node carries, as one line per node in pre-order.
void Describe(const CEmapNode& n, int level, std::vector<std::string>& out) {
    std::string line = std::string(level * 2, ' ') + std::to_string(n.GetType()) + " " + n.Name() + " " +
                       n.NodeUuid() + " " + n.PictureUuid();
    int v = 0;
    char text[1024];
    char invalid = 0;
    n.GetInvalid(&invalid);
    line += " inv=" + std::to_string(int(invalid));
    if (n.GetDeviceNo(&v)) line += " dev=" + std::to_string(v);
    if (n.GetPosX(&v)) line += " x=" + std::to_string(v);
    if (n.GetPosY(&v)) line += " y=" + std::to_string(v);
    if (n.GetDvrUuid(text, sizeof text)) line += std::string(" dvr=") + text;
    if (n.GetLinkMap(text, sizeof text)) line += std::string(" link=") + text;
    if (n.GetCamType(&v)) line += " type=" + std::to_string(v);
    // The size has to be fetched first, because it sets the length of the buffer that GetPicture
    // fills.
    if (n.GetPictureSize(&v)) {
        std::vector<unsigned char> pic(static_cast<std::size_t>(v));
        n.GetPicture(pic.data(), static_cast<unsigned>(pic.size()));
        line += " pic=" + StreamToHexText(pic);
    }
    out.push_back(line);
    // Nodes without a child list end the recursion; the others are followed in list order, so a
    // changed order of siblings also changes the result.
    if (const EmapChildList* children = n.Children()) {
        for (const CEmapNode* c : *children) Describe(*c, level + 1, out);
    }
}

std::vector<std::string> Describe(const CEmapGraph& g) {
    std::vector<std::string> out;
    Describe(*g.Root(), 0, out);
    return out;
}

// GoogleTest builds a new fixture object for each test, so the members below are set up again and
// no test sees another's files.
class EmapFile : public ::testing::Test {
protected:
    // Must stay in front of file, which is computed from it: members are initialised in the order
    // of their declaration.
    fs::path dir = velmora::test::MakeTempDir("emap");
    fs::path file = dir / "emap.xml";

    // Reads from memory, without a file. The default list knows dvr-a and dvr-b, so a node of
    // another DVR comes out invalid.
    std::unique_ptr<CEmapGraph> LoadText(const std::string& xml, emap::LoadReport* report = nullptr,
                                         std::vector<std::string> dvrs = {"dvr-a", "dvr-b"}) {
        return emap::LoadEmapText(xml, dvrs, report);
    }
    std::string FileText() { return platform::ReadFileBytes(file).value_or("<none>"); }
};

// Leaves EMAP open; the caller adds the body and the end tag.
const char* kHead = R"(<?xml version="1.0"?><EMAP NAME="P" NODE_UUID="{R}">)";
// Left open as well, so that a case can put icons into the map before it closes it.
const char* kMap = R"(<MAP NAME="M" NODE_UUID="{M}" PICTURE_UUID="{P}" IMAGE_SIZE="3" IMAGE="01abFF">)";

}  // namespace

TEST_F(EmapFile, AGraphReadsBackAsItWasWritten) {
    std::unique_ptr<CEmapGraph> written = FullGraph();
    ASSERT_TRUE(SaveEmapFile(file, *written));
    emap::LoadReport report;
    std::unique_ptr<CEmapGraph> read = LoadEmapFile(file, {"dvr-a", "dvr-b"}, &report);
    ASSERT_TRUE(read) << report.problem;
    EXPECT_EQ(report.result, emap::LoadResult::kRead);

    std::vector<std::string> expected = Describe(*written);
    // The reader sets the invalid flag from the DVR list.
    for (std::string& line : expected) {
        // Both nodes of dvr-gone were written with flag 0 and must come back with 1. The
        // replacement swaps the five characters "inv=0" and leaves the rest of the line as it was.
        if (line.find("dvr=dvr-gone") != std::string::npos) line.replace(line.find("inv=0"), 5, "inv=1");
    }
    EXPECT_EQ(Describe(*read), expected);
    // The mask drops the special mode bits before the comparison; what remains must be read and
    // write for the owner alone.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // Reads the same file with an empty DVR list. A camera that was valid a moment ago is now
    // invalid, so the flag is worked out on loading.
    std::unique_ptr<CEmapGraph> other = LoadEmapFile(file, {});
    ASSERT_TRUE(other);
    char invalid = 0;
    other->FindNodeByUuid("{CAM-1}")->GetInvalid(&invalid);
    EXPECT_EQ(invalid, 1) << "the flag follows the list given to the reader";
    other->FindNodeByUuid("{LINK-1}")->GetInvalid(&invalid);
    EXPECT_EQ(invalid, 0) << "links are never invalid";
}

TEST_F(EmapFile, ElementsAndAttributesComeInTheFileOrder) {
    ASSERT_TRUE(SaveEmapFile(file, *FullGraph()));
    const std::string text = FileText();
    // rfind with start position 0 tests for a prefix: it can match at the very beginning or not at
    // all.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?><EMAP NAME=\"Head Office\" NODE_UUID=\"{ROOT-0001}\">", 0), 0u)
        << "no encoding, no indentation: " << text.substr(0, 120);
    EXPECT_EQ(text.find('\n'), std::string::npos);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    std::vector<std::string> shape;
    // Walks the elements in document order without recursion: down to the first child if there is
    // one, otherwise on to the next sibling, climbing as far as needed to find one. After the last
    // icon of the ground floor it climbs to that map and goes on to the yard.
    for (pugi::xml_node e = doc.document_element(); e;) {
        std::string line = e.name();
        for (pugi::xml_attribute a : e.attributes()) line += std::string(" ") + a.name();
        shape.push_back(line);
        if (e.first_child()) {
            e = e.first_child();
            continue;
        }
        while (e && !e.next_sibling()) e = e.parent();
        // Once the climb has passed the document itself, e is null and the loop ends.
        if (e) e = e.next_sibling();
    }
    // Cameras, inputs and outputs share this order, and a camera adds CAM_TYPE at the end. A link
    // has LINK_MAP in the middle, so it is spelled out below.
    const std::string leaf = " NAME NODE_UUID DEVICE_NO POS_X POS_Y DVR_UUID PICTURE_UUID";
    const std::string map = "MAP NAME NODE_UUID PICTURE_UUID IMAGE_SIZE IMAGE";
    EXPECT_EQ(shape, (std::vector<std::string>{
                         "EMAP NAME NODE_UUID", map, "CAM" + leaf + " CAM_TYPE", "DI" + leaf, map,
                         "CAM" + leaf + " CAM_TYPE", "DO" + leaf,
                         "LINK NAME NODE_UUID LINK_MAP DEVICE_NO POS_X POS_Y DVR_UUID PICTURE_UUID", map,
                         "CAM" + leaf + " CAM_TYPE",
                         "LINK NAME NODE_UUID LINK_MAP DEVICE_NO POS_X POS_Y DVR_UUID PICTURE_UUID"}));
    // IMAGE_SIZE counts bytes and not digits: 7 bytes make 14 digits.
    EXPECT_NE(text.find("IMAGE_SIZE=\"7\" IMAGE=\"FFD8007F80FFD9\""), std::string::npos);
    EXPECT_NE(text.find("POS_Y=\"-4\""), std::string::npos);
    EXPECT_NE(text.find("DVR_UUID=\"\" PICTURE_UUID=\"123\""), std::string::npos) << "a link's empty DVR";
}

TEST_F(EmapFile, ARootAloneWritesOnlyTheDocumentElement) {
    CEmapGraph graph("Site", "{R}");
    ASSERT_TRUE(SaveEmapFile(file, graph));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    // No child of any kind, so not even a blank text node is written into the root.
    EXPECT_FALSE(doc.document_element().first_child());
    std::unique_ptr<CEmapGraph> read = LoadEmapFile(file, {});
    ASSERT_TRUE(read);
    EXPECT_EQ(Describe(*read), Describe(graph));
}

TEST_F(EmapFile, PicturesAreUpperCaseHexAndEitherCaseReads) {
    // Two digits per byte: 0x01 must become "01", because a lost leading zero would shift all the
    // digits behind it.
    EXPECT_EQ(StreamToHexText(Bytes({0x01, 0xAB, 0xFF})), "01ABFF");
    EXPECT_EQ(StreamToHexText({}), "");
    for (const char* image : {"01ABFF", "01abff", "01aBfF"}) {
        SCOPED_TRACE(image);
        std::string xml = std::string(kHead) +
                          R"(<MAP NAME="M" NODE_UUID="{M}" PICTURE_UUID="{P}" IMAGE_SIZE="3" IMAGE=")" + image +
                          R"("/></EMAP>)";
        std::unique_ptr<CEmapGraph> g = LoadText(xml);
        ASSERT_TRUE(g);
        CEmapNode* map = g->FindNodeByUuid("{M}");
        ASSERT_NE(map, nullptr);
        // Zeroed first, so a byte that is not filled shows as 00 in the comparison.
        unsigned char pic[3] = {};
        ASSERT_TRUE(map->GetPicture(pic, 3));
        EXPECT_EQ(StreamToHexText(pic), "01ABFF");
    }
}

// The reader's own edge cases: what loads, and how.
TEST_F(EmapFile, TheReaderTakesWhatTheFormatAllows) {
    // The body goes between the open EMAP and its end tag, and check then looks at the loaded
    // graph. An ASSERT inside a check leaves that lambda alone, so the remaining cases still run.
    struct Case {
        const char* name;
        std::string body;
        std::function<void(CEmapGraph&)> check;
    } cases[] = {
        {"a camera directly under the root is attached to it",
         R"(<CAM NAME="C" NODE_UUID="{C}" DEVICE_NO="1" POS_X="2" POS_Y="3" DVR_UUID="dvr-a" PICTURE_UUID="x" CAM_TYPE="2"/>)",
         [](CEmapGraph& g) {
             ASSERT_EQ(g.Root()->GetChildList()->size(), 1u);
             CEmapNode* c = g.Root()->GetChildList()->front();
             EXPECT_EQ(c->GetType(), TYPE_CAM);
             EXPECT_EQ(c->GetParent(), g.Root());
             EXPECT_EQ(c->PictureUuid(), "123") << "a leaf's stored PICTURE_UUID is replaced";
         }},
        {"a comment between two maps is skipped",
         std::string(kMap) + "</MAP><!-- between -->" +
             R"(<MAP NAME="N" NODE_UUID="{N}" PICTURE_UUID="{P}" IMAGE_SIZE="0" IMAGE=""/>)",
         [](CEmapGraph& g) {
             EXPECT_EQ(g.Root()->GetChildList()->size(), 2u);
             EXPECT_NE(g.FindNodeByUuid("{N}"), nullptr);
         }},
        {"a link whose DEVICE_NO is not a number",
         std::string(kMap) +
             R"(<LINK NAME="L" NODE_UUID="{L}" LINK_MAP="{X}" DEVICE_NO="door" POS_X="4" POS_Y="5" DVR_UUID="" PICTURE_UUID="123"/></MAP>)",
         [](CEmapGraph& g) {
             CEmapNode* l = g.FindNodeByUuid("{L}");
             ASSERT_NE(l, nullptr);
             // Starts at -1 so that the 0 proves the getter wrote it. A link tolerates text in
             // DEVICE_NO, whereas a camera with a bad number makes the whole file fail.
             int dev = -1;
             l->GetDeviceNo(&dev);
             EXPECT_EQ(dev, 0);
         }},
        {"an input without DVR_UUID is invalid and has no DVR",
         std::string(kMap) + R"(<DI NAME="I" NODE_UUID="{I}" PICTURE_UUID="1" DEVICE_NO="0" POS_X="4" POS_Y="5"/></MAP>)",
         [](CEmapGraph& g) {
             CEmapNode* i = g.FindNodeByUuid("{I}");
             ASSERT_NE(i, nullptr);
             // The buffer starts with "x", so the empty string below shows that the getter really
             // wrote an empty DVR.
             char inv = 0, dvr[8] = "x";
             i->GetInvalid(&inv);
             i->GetDvrUuid(dvr, sizeof dvr);
             EXPECT_EQ(inv, 1);
             EXPECT_STREQ(dvr, "");
         }},
        {"a link without LINK_MAP has an empty target",
         std::string(kMap) +
             R"(<LINK NAME="L" NODE_UUID="{L}" DEVICE_NO="0" POS_X="4" POS_Y="5" DVR_UUID="" PICTURE_UUID="1"/></MAP>)",
         [](CEmapGraph& g) {
             auto* l = dynamic_cast<CEmapNodeLink*>(g.FindNodeByUuid("{L}"));
             ASSERT_NE(l, nullptr);
             EXPECT_EQ(l->LinkMap(), "");
         }},
        {"an element of another name is skipped with everything below it",
         R"(<NOTE NAME="x"><MAP NAME="Hidden" NODE_UUID="{H}" PICTURE_UUID="p" IMAGE_SIZE="0" IMAGE=""/></NOTE>)",
         [](CEmapGraph& g) {
             // The hidden map is well formed and would load elsewhere; it must neither appear in
             // the graph nor move up to the root.
             EXPECT_TRUE(g.Root()->GetChildList()->empty());
             EXPECT_EQ(g.FindNodeByUuid("{H}"), nullptr);
         }},
        {"elements below a camera are dropped",
         R"(<CAM NAME="C" NODE_UUID="{C}" DEVICE_NO="1" POS_X="2" POS_Y="3" DVR_UUID="dvr-a" PICTURE_UUID="x" CAM_TYPE="2">)"
         R"(<MAP NAME="Inner" NODE_UUID="{IN}" PICTURE_UUID="p" IMAGE_SIZE="0" IMAGE=""/></CAM>)",
         [](CEmapGraph& g) { EXPECT_EQ(g.FindNodeByUuid("{IN}"), nullptr); }},
        {"names keep their characters",
         R"(<MAP NAME="Caf&#233; &amp; &lt;yard&gt;" NODE_UUID="{M}" PICTURE_UUID="p" IMAGE_SIZE="0" IMAGE=""/>)",
         [](CEmapGraph& g) { EXPECT_EQ(g.FindNodeByUuid("{M}")->Name(), "Caf\xC3\xA9 & <yard>"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emap::LoadReport report;
        std::unique_ptr<CEmapGraph> g = LoadText(std::string(kHead) + c.body + "</EMAP>", &report);
        ASSERT_TRUE(g) << report.problem;
        c.check(*g);
    }
}

// A number that does not convert, a picture size beyond the bound, or
// nesting beyond the bound, spoils the whole file.
TEST_F(EmapFile, BadNumbersSizesAndNestingGiveNoGraph) {
    // Size and image are separate texts, so a case can make them disagree or give no number.
    auto map = [](const std::string& size, const std::string& image) {
        return R"(<MAP NAME="M" NODE_UUID="{M}" PICTURE_UUID="{P}" IMAGE_SIZE=")" + size + R"(" IMAGE=")" + image +
               R"("/>)";
    };
    // Writes all the start tags and then as many end tags, which puts each map inside the one
    // before. The index keeps the UUIDs distinct.
    auto nested = [](int levels) {
        std::string open, close;
        for (int i = 0; i < levels; ++i) {
            open += R"(<MAP NAME="M" NODE_UUID="{M)" + std::to_string(i) + R"(}" PICTURE_UUID="p" IMAGE_SIZE="0" IMAGE="">)";
            close += "</MAP>";
        }
        return open + close;
    };
    // The size bound is 64 * 1024 * 1024 = 67108864 bytes, so 67108865 is one too many. The root
    // counts as a level, hence 255 maps make the 256 that still load. Elements below a camera are
    // left out of the graph, but a bad number in one still fails the file. Without NAME the later
    // attributes read as empty, so DEVICE_NO has no number to convert.
    struct Case {
        const char* name;
        std::string body;
        bool loads;
    } cases[] = {
        {"IMAGE_SIZE not a number", map("three", "01ABFF"), false},
        {"IMAGE_SIZE empty", map("", ""), false},
        {"IMAGE_SIZE beyond 64 MiB", map("67108865", "00"), false},
        {"IMAGE_SIZE beyond 32 bits", map("99999999999", "00"), false},
        {"a camera without CAM_TYPE",
         R"(<CAM NAME="C" NODE_UUID="{C}" DEVICE_NO="1" POS_X="2" POS_Y="3" DVR_UUID="d" PICTURE_UUID="x"/>)", false},
        {"a camera position not a number",
         R"(<CAM NAME="C" NODE_UUID="{C}" DEVICE_NO="1" POS_X="2px" POS_Y="3" DVR_UUID="d" PICTURE_UUID="x" CAM_TYPE="1"/>)",
         false},
        {"an output without NAME (every later attribute empty)",
         R"(<DO NODE_UUID="{D}" DEVICE_NO="1" POS_X="2" POS_Y="3" DVR_UUID="d" PICTURE_UUID="x"/>)", false},
        {"a bad number below a camera",
         R"(<CAM NAME="C" NODE_UUID="{C}" DEVICE_NO="1" POS_X="2" POS_Y="3" DVR_UUID="d" PICTURE_UUID="x" CAM_TYPE="1">)" +
             map("x", "") + "</CAM>",
         false},
        {"255 maps deep (256 levels)", nested(255), true},
        {"256 maps deep (257 levels)", nested(256), false},
        {"a picture of no bytes", map("0", ""), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emap::LoadReport report;
        std::unique_ptr<CEmapGraph> g = LoadText(std::string(kHead) + c.body + "</EMAP>", &report);
        // The report must agree with the result: no graph means kBroken and a text that says why.
        EXPECT_EQ(g != nullptr, c.loads) << report.problem;
        if (!c.loads) {
            EXPECT_EQ(report.result, emap::LoadResult::kBroken);
            EXPECT_FALSE(report.problem.empty());
        }
    }
    // These stand alone, without kHead. EMAP needs both NAME and NODE_UUID, so one of the two is
    // not enough.
    for (const char* text : {"", "not xml", "<EMAP NAME=\"x\"/>", "<EMAP NODE_UUID=\"x\"/>", "<?xml version=\"1.0\"?>",
                             "<EMAP NAME=\"a\" NODE_UUID=\"b\"><MAP></EMAP>"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(LoadText(text));
    }
}

// A map takes IMAGE_SIZE bytes from its IMAGE text, as far as the text goes;
// whatever its picture, the map loads with its icons and so does the rest of
// the file.
TEST_F(EmapFile, AMapTakesWhatItsPictureTextHolds) {
    // The picture is read pair by pair until IMAGE_SIZE bytes are taken, the text ends or a pair
    // is no hex number. With size 3, "01ABFG" gives 01 and AB and stops at FG; "01 A" stops at its
    // second pair, a blank and an A. IMAGE_SIZE itself must still be a number, although it may be
    // negative.
    struct Case {
        const char* name;
        std::string attributes;  // IMAGE_SIZE and IMAGE as the file has them
        std::string picture;     // what the map holds, as hex
    } cases[] = {
        {"digits beyond IMAGE_SIZE are ignored", R"(IMAGE_SIZE="2" IMAGE="01ABFFD9")", "01AB"},
        {"an odd digit at the end is ignored", R"(IMAGE_SIZE="2" IMAGE="01ABF")", "01AB"},
        {"a text shorter than IMAGE_SIZE gives the bytes it holds", R"(IMAGE_SIZE="3" IMAGE="01AB")", "01AB"},
        {"a pair that is no hex number ends the picture", R"(IMAGE_SIZE="3" IMAGE="01ABFG")", "01AB"},
        {"a blank ends the picture", R"(IMAGE_SIZE="2" IMAGE="01 A")", "01"},
        {"a negative IMAGE_SIZE gives no picture", R"(IMAGE_SIZE="-3" IMAGE="01ABFF")", ""},
        {"a map without IMAGE has no picture", R"(IMAGE_SIZE="3")", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The camera inside the map and the second map behind it show that a cut picture costs
        // neither the icons nor the rest of the file.
        const std::string body = R"(<MAP NAME="M" NODE_UUID="{M}" PICTURE_UUID="{P}" )" + c.attributes + ">" +
                                 R"(<CAM NAME="C" NODE_UUID="{C}" DEVICE_NO="1" POS_X="2" POS_Y="3" DVR_UUID="dvr-a" PICTURE_UUID="x" CAM_TYPE="2"/>)"
                                 "</MAP>" +
                                 R"(<MAP NAME="N" NODE_UUID="{N}" PICTURE_UUID="{Q}" IMAGE_SIZE="1" IMAGE="7F"/>)";
        emap::LoadReport report;
        std::unique_ptr<CEmapGraph> g = LoadText(std::string(kHead) + body + "</EMAP>", &report);
        ASSERT_TRUE(g) << report.problem;
        const auto* map = dynamic_cast<CEmapNodeContainer*>(g->FindNodeByUuid("{M}"));
        ASSERT_NE(map, nullptr);
        // Compares the bytes held, as upper case hex, so the length is checked along with the
        // content.
        EXPECT_EQ(StreamToHexText(map->Picture()), c.picture);
        ASSERT_NE(g->FindNodeByUuid("{C}"), nullptr);
        EXPECT_EQ(g->FindNodeByUuid("{C}")->GetParent(), map);
        ASSERT_NE(g->FindNodeByUuid("{N}"), nullptr);

        // Saved again, the file says what the map holds, and reads back so.
        ASSERT_TRUE(SaveEmapFile(file, *g));
        std::unique_ptr<CEmapGraph> again = LoadEmapFile(file, {"dvr-a", "dvr-b"});
        ASSERT_TRUE(again);
        EXPECT_EQ(Describe(*again), Describe(*g));
    }
}

TEST_F(EmapFile, TheReportTellsAMissingFileFromABrokenOneAndABrokenOneIsKeptAside) {
    emap::LoadReport report;
    EXPECT_FALSE(LoadEmapFile(file, {}, &report));
    EXPECT_EQ(report.result, emap::LoadResult::kNoFile);

    // Well-formed XML, but the size "q" is no number; the result must differ from that of the
    // missing file above.
    ASSERT_TRUE(platform::WriteFileAtomic(file, "<EMAP NAME=\"x\" NODE_UUID=\"y\"><MAP IMAGE_SIZE=\"q\"/></EMAP>"));
    EXPECT_FALSE(LoadEmapFile(file, {}, &report));
    EXPECT_EQ(report.result, emap::LoadResult::kBroken);

    std::optional<fs::path> kept = emap::KeepBrokenFile(file);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->filename(), "emap.xml.bad");
    // The same name is used again to force a clash with the first kept copy. The number then goes
    // in front of the last extension.
    ASSERT_TRUE(platform::WriteFileAtomic(file, "again"));
    kept = emap::KeepBrokenFile(file);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->filename(), "emap.xml.1.bad") << "a kept copy is never replaced";
    EXPECT_TRUE(fs::exists(dir / "emap.xml.bad"));
    // Keeping moves the file away instead of copying it, so the path is free for a new one.
    EXPECT_FALSE(fs::exists(file));

}

// Whatever stands at the path and cannot be read is no missing file: the
// editor would start a new graph over it and save that in its place.
TEST_F(EmapFile, APathThatHoldsSomethingUnreadableIsNeverReportedAsMissing) {
    // Root may read files whatever their mode, so the two cases that rely on permissions prove
    // nothing there and are passed over.
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::function<void()> make;
        fs::path at;
        bool needsNonRoot;  // root reads past any permission
    };
    const fs::path inner = dir / "inner";
    // The links are the subtle cases: a check that follows a link finds nothing behind it and
    // would call the file missing, although the link itself stands at the path.
    const Case cases[] = {
        {"a folder", [&] { fs::create_directory(file); }, file, false},
        {"a link to a file on a share that is not there", [&] { fs::create_symlink(dir / "share/emap.xml", file); },
         file, false},
        {"a link to itself", [&] { fs::create_symlink(file.filename(), file); }, file, false},
        {"a file nobody may read",
         [&] {
             // Mode 0 takes all rights away, even from the owner.
             ASSERT_TRUE(platform::WriteFileAtomic(file, "<EMAP NAME=\"x\" NODE_UUID=\"y\"/>", 0));
         },
         file, true},
        {"a file in a folder nobody may enter",
         [&] {
             fs::create_directory(inner);
             ASSERT_TRUE(platform::WriteFileAtomic(inner / "emap.xml", "<EMAP NAME=\"x\" NODE_UUID=\"y\"/>"));
             // Write permission alone does not let anyone enter a folder, so the file inside
             // cannot even be looked up.
             fs::permissions(inner, fs::perms::owner_write);
         },
         inner / "emap.xml", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && root) continue;
        c.make();
        emap::LoadReport report;
        EXPECT_FALSE(LoadEmapFile(c.at, {}, &report));
        EXPECT_EQ(report.result, emap::LoadResult::kUnreadable);
        EXPECT_FALSE(report.problem.empty());
        std::error_code ec;
        // Rights come back first, as remove_all could not enter the folder otherwise. The calls
        // take an error code because most cases never create it. The path has to be free again
        // before the next case makes its own object there.
        fs::permissions(inner, fs::perms::owner_all, ec);
        fs::remove_all(inner, ec);
        fs::remove_all(file, ec);
    }
}

TEST_F(EmapFile, ASaveIntoAReadOnlyFolderLeavesTheOldFileWhole) {
    // Root writes into any folder it may not; a read-only file system stops
    // it too.
    const bool root = ::geteuid() == 0;
    // Lays a small file system over the folder, which can be made read-only below. Where mounting
    // is not allowed, as in many containers, the test is skipped.
    if (root && ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "cannot mount a file system here";
    }
    // Must come after the mount, or the file would lie hidden beneath the new file system, and
    // before the folder is closed for writing.
    ASSERT_TRUE(SaveEmapFile(file, *FullGraph()));
    const std::string before = FileText();
    if (root) {
        ASSERT_EQ(::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    } else {
        ::chmod(dir.c_str(), 0500);
    }
    CEmapGraph other("Other", "{O}");
    std::string error;
    EXPECT_FALSE(SaveEmapFile(file, other, &error));
    EXPECT_FALSE(error.empty());
    // The old file must keep its exact contents, not just exist.
    EXPECT_EQ(FileText(), before);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"emap.xml"}) << "no temporary file stays behind";
    // Undoes the mount or the mode, so the folder can be written to and removed again. The detach
    // takes the mount away at once, even if something still uses it.
    if (root) {
        ::umount2(dir.c_str(), MNT_DETACH);
    } else {
        ::chmod(dir.c_str(), 0700);
    }
}

TEST_F(EmapFile, AGraphTooDeepToReadBackIsNotWritten) {
    CEmapGraph graph("Site", "{R}");
    CEmapNodeContainer* at = graph.Root();
    // 256 maps below the root make 257 levels, one more than the reader accepts.
    for (int i = 0; i < 256; ++i) {
        auto* map = new CEmapNodeMap("M", "{M" + std::to_string(i) + "}", "p", nullptr, 0, 0);
        graph.AddNode(at, map);
        // Goes one level down, so the next map becomes a child of this one; after the loop, at is
        // the deepest map.
        at = map;
    }
    std::string error;
    EXPECT_FALSE(SaveEmapFile(file, graph, &error));
    // The depth is refused before anything reaches the disk, so no partial file appears.
    EXPECT_FALSE(fs::exists(file));
    // Taking off the deepest map leaves 256 levels, exactly the bound, and the same graph can now
    // be saved and read back. The cast is there because RemoveNode is given the parent as a
    // container.
    graph.RemoveNode(static_cast<CEmapNodeContainer*>(at->GetParent()), at);
    EXPECT_TRUE(SaveEmapFile(file, graph, &error)) << error;
    EXPECT_TRUE(LoadEmapFile(file, {}));
}
