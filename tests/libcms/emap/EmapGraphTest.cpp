/*
 * Checks the map tree at two levels: single nodes, mostly built on the stack, and whole trees held
 * by a CEmapGraph. The node tests look at return values, cut texts and outputs that must stay
 * untouched on refusal. The graph tests hand heap nodes to AddNode; once it returns 1 the graph
 * deletes them, while a refused node stays with whoever held it. The resulting tree is read back
 * through child names, uuid lookups and a count of live cameras.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "libcms/emap/CEmapGraph.h"

namespace {

// The buffer is filled with '#' and not zeros, so a getter that forgets its NUL cannot pass thanks
// to zero bytes already there. A refusal becomes "<failed>", which makes a failed comparison
// readable.
std::string Text(const std::function<bool(char*, unsigned)>& get, unsigned size = 2048) {
    std::vector<char> buf(size, '#');
    if (!get(buf.data(), size)) return "<failed>";
    return buf.data();
}

// Dereferences the child list unchecked, so pass a container: a leaf answers nullptr for it.
std::vector<std::string> ChildNames(CEmapNode* container) {
    std::vector<std::string> names;
    for (CEmapNode* c : *container->GetChildList()) names.push_back(c->Name());
    return names;
}

// Without a uuid the name in braces is used, so "Sub" is later found as "{Sub}". Passing one lets
// two maps share a uuid. The caller owns the node until AddNode returns 1.
CEmapNodeMap* NewMap(const std::string& name, const std::string& uuid = {}) {
    const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF, 0xD9};
    return new CEmapNodeMap(name, uuid.empty() ? "{" + name + "}" : uuid, "{pic-" + name + "}", jpeg, 4, 0);
}

// The uuid follows from the name, so two cameras of the same name would also share their uuid.
// Ownership is as for NewMap.
CEmapNodeCam* NewCam(const std::string& name) {
    return new CEmapNodeCam(0, 1, 2, "dvr", name, "{" + name + "}", "123", 1, 0);
}

// Counts live nodes, so a test sees what a removal deleted.
int g_live = 0;
// The override on the destructor compiles only while the base destructor is virtual, which is what
// lets a delete through a base pointer reach the decrement.
class CountedCam : public CEmapNodeCam {
public:
    explicit CountedCam(const std::string& name) : CEmapNodeCam(0, 0, 0, "", name, name, "123", 1, 0) { ++g_live; }
    ~CountedCam() override { --g_live; }
};

}  // namespace

// Which operations each class answers, and what it writes.
TEST(EmapNode, EachClassAnswersOnlyTheOperationsThatApplyToIt) {
    const unsigned char jpeg[] = {1, 2, 3};
    CEmapNodeRoot root("Site", "{root}");
    CEmapNodeMap map("Floor", "{map}", "{pic}", jpeg, 3, 0);
    CEmapNodeCam cam(4, 10, -20, "dvr-1", "Door", "{cam}", "123", 7, 1);
    CEmapNodeDI di(2, 5, 6, "dvr-1", "In", "{di}", "123", 0);
    CEmapNodeDO out(3, 7, 8, "dvr-2", "Out", "{do}", "123", 0);
    CEmapNodeLink link("{map}", 0, 9, 9, "", "Up", "{link}", "123", 0);

    // Each flag is the return value expected from a group of calls, so a new node class needs just
    // one more row here.
    struct Row {
        CEmapNode* node;
        EmapNodeType type;
        bool leaf;
        bool cam;
        bool link;
        bool picture;  // GetPicture / SetPicture
    } rows[] = {
        {&root, TYPE_ROOT, false, false, false, false}, {&map, TYPE_MAP, false, false, false, true},
        {&cam, TYPE_CAM, true, true, false, false},     {&di, TYPE_DI, true, false, false, false},
        {&out, TYPE_DO, true, false, false, false},     {&link, TYPE_LINK, true, false, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.node->Name());
        EXPECT_EQ(r.node->GetType(), r.type);
        int v = -99;
        EXPECT_EQ(r.node->GetPosX(&v), r.leaf);
        EXPECT_EQ(r.node->GetPosY(&v), r.leaf);
        EXPECT_EQ(r.node->GetDeviceNo(&v), r.leaf);
        // Larger than any text stored above, so a false result means that the operation does not
        // apply, not that the text did not fit.
        char buf[128];
        EXPECT_EQ(r.node->GetDvrUuid(buf, sizeof buf), r.leaf);
        EXPECT_EQ(r.node->GetLinkMap(buf, sizeof buf), r.link);
        EXPECT_EQ(r.node->GetCamType(&v), r.cam);
        EXPECT_EQ(r.node->GetChildList() == nullptr, r.leaf);
        // The containers are empty here, and removing nothing still counts as success; a leaf
        // refuses.
        EXPECT_EQ(r.node->RemoveAllChildren(), !r.leaf);
        // Refused by containers too, since there is no node to add.
        EXPECT_EQ(r.node->AddChild(nullptr), false);
        // Room for the map's 3 bytes, so again only the class decides the result.
        unsigned char bytes[8];
        EXPECT_EQ(r.node->GetPicture(bytes, sizeof bytes), r.picture);
        // A value no getter would produce here, so any write to the output on a refused call shows
        // up.
        int untouched = -5;
        if (r.leaf) {
            EXPECT_FALSE(r.node->GetPictureSize(&untouched));
            EXPECT_EQ(untouched, -5) << "out untouched";
            EXPECT_FALSE(r.node->SetPicture(bytes, 2));
            EXPECT_TRUE(r.node->SetPos(-1, 40000));
            EXPECT_TRUE(r.node->GetPosY(&v));
            EXPECT_EQ(v, 40000) << "no range check";
        } else {
            EXPECT_FALSE(r.node->GetPosX(&untouched));
            EXPECT_EQ(untouched, -5);
            EXPECT_FALSE(r.node->SetPos(1, 1));
        }
    }
    // The root differs from a leaf: it also returns false, but it sets the output to 0, so -1 must
    // be gone afterwards.
    int size = -1;
    EXPECT_FALSE(root.GetPictureSize(&size)) << "the root has no picture";
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(map.GetPictureSize(&size));
    EXPECT_EQ(size, 3);
    // The root's constructor takes only a name and a uuid; its picture uuid is this constant.
    EXPECT_EQ(root.PictureUuid(), "6B61E5EA-2A96-4837-9E5C-28E5DD369378");
    // Starts at 9 so that the 1 read back must come from the camera, which was built with 1 as its
    // last argument.
    char invalid = 9;
    EXPECT_FALSE(cam.GetInvalid(nullptr));
    EXPECT_TRUE(cam.GetInvalid(&invalid));
    EXPECT_EQ(invalid, 1);
    EXPECT_TRUE(cam.SetCamType(42)) << "no range check";
    EXPECT_FALSE(di.SetCamType(2));
}

// Over-long text is shortened and accepted, both in the constructor and in the setters. Names keep
// at most 1023 bytes, uuids and link targets 63.
TEST(EmapNode, TextsAreCutToTheirWidthsOnACharacterBoundary) {
    const std::string longName(1100, 'n');
    const std::string longUuid(70, 'u');
    CEmapNodeLink link(longUuid, 0, 0, 0, longUuid, longName, "{l}", "123", 0);
    EXPECT_EQ(link.Name().size(), 1023u);
    EXPECT_EQ(link.DvrUuid().size(), 63u);
    EXPECT_EQ(link.LinkMap().size(), 63u);
    // 64 bytes is one over the limit. The setter still returns true, so a caller learns of the cut
    // only by reading the value back.
    EXPECT_TRUE(link.SetLinkMap(std::string(64, 'x').c_str()));
    EXPECT_EQ(link.LinkMap(), std::string(63, 'x'));

    // Two-byte characters: 1022 bytes of "é" and one more would split the last.
    std::string accents;
    // 600 characters make 1200 bytes. A plain cut at 1023 would keep 511 whole characters (1022
    // bytes) and the first half of the 512th, so the name must stop at 1022.
    for (int i = 0; i < 600; ++i) accents += "\xC3\xA9";
    ASSERT_TRUE(link.SetName(accents.c_str()));
    EXPECT_EQ(link.Name().size(), 1022u);
    // The last two bytes kept, at 1020 and 1021, form one whole character.
    EXPECT_EQ(link.Name().substr(1020), "\xC3\xA9");
}

// A link is used because it answers all five text getters; the other classes refuse GetLinkMap.
TEST(EmapNode, BufferGettersFailWithoutWritingWhenTextAndNulDoNotFit) {
    CEmapNodeLink link("{target}", 0, 0, 0, "dvr-7", "Gate", "{link-uuid}", "123", 0);
    struct Row {
        const char* what;
        std::function<bool(char*, unsigned)> get;
        std::string text;
    } rows[] = {
        {"name", [&](char* b, unsigned s) { return link.GetName(b, s); }, "Gate"},
        {"node uuid", [&](char* b, unsigned s) { return link.GetNodeUuid(b, s); }, "{link-uuid}"},
        {"picture uuid", [&](char* b, unsigned s) { return link.GetPictureUuid(b, s); }, "123"},
        {"dvr uuid", [&](char* b, unsigned s) { return link.GetDvrUuid(b, s); }, "dvr-7"},
        {"link map", [&](char* b, unsigned s) { return link.GetLinkMap(b, s); }, "{target}"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // For "Gate" this is 4: a size of 4 must fail because the NUL needs a fifth byte, and a
        // size of 5 must succeed.
        const unsigned exact = static_cast<unsigned>(r.text.size());
        char buf[64];
        std::memset(buf, '#', sizeof buf);
        EXPECT_FALSE(r.get(buf, exact)) << "no room for the NUL";
        EXPECT_EQ(buf[0], '#') << "nothing written";
        EXPECT_EQ(Text(r.get, exact + 1), r.text);
    }
}

// Empty text is treated differently from over-long text: it is refused outright instead of being
// stored in a changed form.
TEST(EmapNode, EmptyTextsAreRefusedAndKeepTheOldValue) {
    CEmapNodeLink link("{a}", 0, 0, 0, "", "Link", "{l}", "123", 0);
    EXPECT_FALSE(link.SetName(""));
    EXPECT_FALSE(link.SetName(nullptr));
    EXPECT_EQ(link.Name(), "Link");
    EXPECT_FALSE(link.SetLinkMap(""));
    EXPECT_EQ(link.LinkMap(), "{a}");
    CEmapNodeCam cam(0, 0, 0, "", "Cam", "{c}", "123", 1, 0);
    EXPECT_FALSE(cam.SetLinkMap("{x}")) << "only a link has a target";
}

TEST(EmapNode, PicturesAreCopiedInAndOutWhole) {
    const unsigned char first[] = {0xFF, 0xD8, 0x01, 0x02, 0xFF, 0xD9};
    CEmapNodeMap map("M", "{m}", "{p}", first, 6, 0);
    unsigned char out[6] = {};
    // Five bytes for a six-byte picture: the call fails instead of delivering a part.
    EXPECT_FALSE(map.GetPicture(out, 5)) << "a buffer smaller than the picture";
    ASSERT_TRUE(map.GetPicture(out, 6));
    EXPECT_EQ(0, std::memcmp(out, first, 6));
    const unsigned char second[] = {7, 8};
    // Replaces a longer picture. The size must drop from 6 to 2, so the old length may not survive
    // the new bytes.
    EXPECT_TRUE(map.SetPicture(second, 2));
    int size = 0;
    EXPECT_TRUE(map.GetPictureSize(&size));
    EXPECT_EQ(size, 2);
    EXPECT_FALSE(map.SetPicture(second, -1));
    // A null pointer is accepted only together with size 0, as the next call shows.
    EXPECT_FALSE(map.SetPicture(nullptr, 3));
    EXPECT_TRUE(map.SetPicture(nullptr, 0)) << "an empty picture";
    // The picture is empty by now, so zero bytes fit into a null buffer of size 0.
    EXPECT_TRUE(map.GetPicture(nullptr, 0));
}

// AddParent records the link on the camera's side only; neither map gets a child. That is why
// RemoveChild fails at the end, and why these stack objects are not deleted by a container.
TEST(EmapNode, ParentLinksAndChildrenListsStayConsistent) {
    CEmapNodeMap a("A", "{a}", "{p}", nullptr, 0, 0);
    CEmapNodeMap b("B", "{b}", "{p}", nullptr, 0, 0);
    CEmapNodeCam cam(0, 0, 0, "", "C", "{c}", "123", 1, 0);
    EXPECT_EQ(cam.GetParent(), nullptr);
    EXPECT_FALSE(cam.AddParent(nullptr));
    EXPECT_TRUE(cam.AddParent(&a));
    EXPECT_TRUE(cam.AddParent(&b));
    EXPECT_EQ(cam.GetParent(), &a) << "the first parent";
    EXPECT_FALSE(cam.RemoveParent(nullptr));
    EXPECT_TRUE(cam.RemoveParent(&a));
    EXPECT_FALSE(cam.RemoveParent(&a)) << "not a parent any more";
    // With the first parent gone, the second one moves up to be the answer.
    EXPECT_EQ(cam.GetParent(), &b);
    EXPECT_FALSE(a.RemoveChild(&cam)) << "not a child";
}

// A node added twice, or under its own subtree, would be freed twice.
TEST(EmapGraph, ANodeIsNeverAddedTwiceNorBelowItself) {
    CEmapGraph graph("Site", "{root}");
    CEmapNodeMap* upper = NewMap("Upper");
    ASSERT_EQ(graph.AddNode(graph.Root(), upper), 1);
    CEmapNodeMap* lower = NewMap("Lower");
    ASSERT_EQ(graph.AddNode(upper, lower), 1);
    EXPECT_EQ(graph.AddNode(upper, lower), 0) << "already a child";
    // Upper already holds Lower, so this would close a loop that a walk over the tree could not
    // leave.
    EXPECT_EQ(graph.AddNode(lower, upper), 0) << "would contain itself";
    EXPECT_EQ(graph.AddNode(lower, graph.Root()), 0);
    EXPECT_EQ(upper->GetChildList()->size(), 1u);
    // The refused calls must not have altered the parent links either.
    EXPECT_EQ(lower->GetParent(), upper);
    // The caller keeps what was not added.
    const std::unique_ptr<CEmapNodeCam> loose(NewCam("x"));
    EXPECT_EQ(graph.AddNode(nullptr, loose.get()), 0);
}

TEST(EmapGraph, RemovingANodeDeletesItsWholeSubtreeAndNeverTheRoot) {
    // The counter is global, so it is reset here before counting.
    g_live = 0;
    {
        // Builds Top with c1 and Sub, Sub with c2 and a link, and Other with c3. Two counted
        // cameras lie below Top, at different depths, and one lies outside it.
        CEmapGraph graph("Site", "{root}");
        CEmapNodeMap* top = NewMap("Top");
        graph.AddNode(graph.Root(), top);
        CEmapNodeMap* sub = NewMap("Sub");
        graph.AddNode(top, sub);
        graph.AddNode(top, new CountedCam("c1"));
        graph.AddNode(sub, new CountedCam("c2"));
        graph.AddNode(sub, new CEmapNodeLink("{Top}", 0, 0, 0, "", "L", "{l}", "123", 0));
        CEmapNodeMap* other = NewMap("Other");
        graph.AddNode(graph.Root(), other);
        graph.AddNode(other, new CountedCam("c3"));
        ASSERT_EQ(g_live, 3);

        EXPECT_FALSE(graph.RemoveNode(nullptr, graph.Root()));
        EXPECT_FALSE(graph.RemoveNode(graph.Root(), graph.Root()));
        EXPECT_FALSE(graph.RemoveNode(graph.Root(), nullptr));
        EXPECT_FALSE(graph.RemoveNode(nullptr, top)) << "a node with a parent needs its container";
        // Lives on the stack, so RemoveNode may report success but must not delete it.
        CEmapNodeCam loose(0, 0, 0, "", "loose", "{loose}", "123", 1, 0);
        EXPECT_TRUE(graph.RemoveNode(nullptr, &loose)) << "nothing to do";

        // Deletes top and everything below it, so top and sub must not be used after this. c1 and
        // c2 go, which brings the count from 3 to 1.
        EXPECT_TRUE(graph.RemoveNode(graph.Root(), top));
        EXPECT_EQ(g_live, 1) << "the maps, devices and links below went with it";
        EXPECT_EQ(ChildNames(graph.Root()), std::vector<std::string>{"Other"});
        // Uuids from the deleted part must no longer be found, at whatever depth they were.
        EXPECT_EQ(graph.FindNodeByUuid("{Sub}"), nullptr);
        EXPECT_EQ(graph.FindNodeByUuid("{l}"), nullptr);
    }
    EXPECT_EQ(g_live, 0) << "the graph deletes the rest";
}

// Direction 0 moves a child towards the front, 1 towards the back. Moving B, at index 1, with
// direction 0 gives B, A, C. At either end the call still returns true although nothing moves.
TEST(EmapGraph, MoveChildSwapsNeighboursAndLeavesTheEndsAlone) {
    struct Case {
        const char* name;
        int at;
        int direction;
        std::vector<std::string> order;
    } cases[] = {
        {"up on the first", 0, 0, {"A", "B", "C"}},
        {"down on the last", 2, 1, {"A", "B", "C"}},
        {"up on the second", 1, 0, {"B", "A", "C"}},
        {"down on the first", 0, 1, {"B", "A", "C"}},
        {"down on the second", 1, 1, {"A", "C", "B"}},
        {"up on the last", 2, 0, {"A", "C", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new graph for each case, so every move starts from A, B, C.
        CEmapGraph graph("Site", "{root}");
        std::vector<CEmapNode*> nodes;
        for (const char* n : {"A", "B", "C"}) {
            nodes.push_back(NewCam(n));
            graph.AddNode(graph.Root(), nodes.back());
        }
        EXPECT_TRUE(graph.MoveChild(graph.Root(), nodes[c.at], c.direction));
        EXPECT_EQ(ChildNames(graph.Root()), c.order);
    }
    CEmapGraph graph("Site", "{root}");
    // Never added to the graph, so it stays a plain stack object.
    CEmapNodeCam stranger(0, 0, 0, "", "S", "{s}", "123", 1, 0);
    EXPECT_TRUE(graph.MoveChild(graph.Root(), &stranger, 0)) << "not a child: nothing changes";
    EXPECT_FALSE(graph.MoveChild(nullptr, &stranger, 0));
    EXPECT_FALSE(graph.MoveChild(graph.Root(), nullptr, 1));
}

// Only the container's own children count: "Entrance" is taken inside Floor but free at the root.
// Letter case and a trailing space make a different name.
TEST(EmapGraph, NamesAreUniqueAmongDirectChildrenByExactBytes) {
    CEmapGraph graph("Site", "{root}");
    CEmapNodeMap* floor = NewMap("Floor");
    graph.AddNode(graph.Root(), floor);
    graph.AddNode(floor, NewCam("Entrance"));
    struct Case {
        CEmapNodeContainer* container;
        const char* name;
        bool unique;
    } cases[] = {
        {graph.Root(), "Floor", false}, {graph.Root(), "floor", true},  {graph.Root(), "FLOOR", true},
        {graph.Root(), "Entrance", true}, {floor, "Entrance", false},    {floor, "Entrance ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(graph.IsChildNameUnique(c.container, c.name), c.unique);
    }
}

// Both maps carry "{dup}". A was added first and its subtree is walked before B, so A is the
// answer.
TEST(EmapGraph, FindNodeByUuidWalksThePreOrderFromTheRoot) {
    CEmapGraph graph("Site", "{root}");
    CEmapNodeMap* a = NewMap("A", "{dup}");
    graph.AddNode(graph.Root(), a);
    CEmapNodeCam* deep = new CEmapNodeCam(0, 0, 0, "", "deep", "{deep}", "123", 1, 0);
    graph.AddNode(a, deep);
    CEmapNodeMap* b = NewMap("B", "{dup}");
    graph.AddNode(graph.Root(), b);
    EXPECT_EQ(graph.FindNodeByUuid("{root}"), graph.Root());
    EXPECT_EQ(graph.FindNodeByUuid("{deep}"), deep) << "leaves take part";
    EXPECT_EQ(graph.FindNodeByUuid("{dup}"), a) << "the first in pre-order";
    EXPECT_EQ(graph.FindNodeByUuid("{DEEP}"), nullptr);
    EXPECT_EQ(graph.FindNodeByUuid("{none}"), nullptr);
    EXPECT_EQ(graph.FindNodeByUuid(nullptr), nullptr);
    // A leaf leads to the map that holds it, while a container leads to itself, the root included.
    EXPECT_EQ(EmapMapOf(deep), a);
    EXPECT_EQ(EmapMapOf(b), b);
    EXPECT_EQ(EmapMapOf(graph.Root()), graph.Root());
}

// EXPECT_DEATH runs the statement in a child process and matches the text against its error
// output, so the graph here survives. The suite name ends in DeathTest so that googletest runs it
// ahead of the ordinary suites.
TEST(EmapGraphDeathTest, ProgrammingErrorsStopWithAnAssertion) {
    CEmapGraph graph("Site", "{root}");
    EXPECT_DEATH(graph.IsChildNameUnique(graph.Root(), ""), "ChildList");
    EXPECT_DEATH(graph.IsChildNameUnique(nullptr, "x"), "ChildList");
}
