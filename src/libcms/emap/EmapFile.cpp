/*
 * Turns an e-map graph into an XML file and back. Loading starts in LoadEmapFile, which reads the
 * bytes, and goes on to LoadEmapText, which parses them and calls LoadFromXml for each child of
 * the document element; that function recurses, with MakeNode turning one element at a time into a
 * node. Saving measures the graph first, builds a document through SaveToXml and hands the
 * finished text to a single atomic write. Both directions use ElementName for the element names
 * and count levels alike, so the depth check at save matches the one at load. Failures come back
 * as false or null with a reason in the caller's string.
 */
#include "libcms/emap/EmapFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <system_error>

#include "libcms/config/ConfigText.h"
#include "libcms/emap/EmapLog.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

// Null for the root and for a value outside the enum, so a caller must test the result; SaveToXml
// skips such a node.
const char* ElementName(EmapNodeType type) {
    switch (type) {
        case TYPE_MAP: return "MAP";
        case TYPE_CAM: return "CAM";
        case TYPE_DI: return "DI";
        case TYPE_DO: return "DO";
        case TYPE_LINK: return "LINK";
        case TYPE_ROOT: break;
    }
    return nullptr;
}

// Compares with ElementName's own strings, so reading and writing agree. The list may hold only
// types that have a name there, since strcmp cannot take null.
std::optional<EmapNodeType> TypeOfElement(const char* name) {
    for (EmapNodeType type : {TYPE_MAP, TYPE_CAM, TYPE_DI, TYPE_DO, TYPE_LINK}) {
        if (std::strcmp(name, ElementName(type)) == 0) return type;
    }
    return std::nullopt;
}

// Hexadecimal digit values; -1 for anything else.
constexpr std::array<signed char, 256> kHexValue = [] {
    std::array<signed char, 256> t{};
    t.fill(-1);
    for (int c = 0; c < 10; ++c) t['0' + c] = static_cast<signed char>(c);
    for (int c = 0; c < 6; ++c) {
        t['A' + c] = static_cast<signed char>(10 + c);
        t['a' + c] = static_cast<signed char>(10 + c);
    }
    return t;
}();

// The picture an IMAGE text stands for: up to `size` bytes, two digits of
// either case each, read until the text ends; digits beyond `size` bytes are
// ignored, as other writers leave them. A text that ends early, or a pair that
// is not two digits, gives the bytes before it: nothing is made up for what
// the file lacks, so a small file cannot make the reader allocate pictures it
// does not hold. A negative size gives no picture.
std::vector<unsigned char> DecodePicture(std::string_view hex, std::int64_t size) {
    std::vector<unsigned char> out;
    if (size <= 0) return out;
    // Both limits apply before anything is reserved: a size of 1000 with the text "FFD8F" wants
    // min(1000, 5 / 2) = 2 bytes, and the odd last digit is left out.
    const std::size_t wanted = std::min(static_cast<std::size_t>(size), hex.size() / 2);
    out.reserve(wanted);
    const auto* in = reinterpret_cast<const unsigned char*>(hex.data());
    for (std::size_t i = 0; i < wanted; ++i) {
        const int hi = kHexValue[in[2 * i]];
        const int lo = kHexValue[in[2 * i + 1]];
        // One -1 is enough to make the OR negative: for "4G", 4 | -1 is -1. For "F8", 15 << 4 | 8
        // gives 248.
        if ((hi | lo) < 0) break;
        out.push_back(static_cast<unsigned char>(hi << 4 | lo));
    }
    return out;
}

// The attributes of one node element, read in the file's order up to the
// first one missing; the rest stay empty.
struct NodeAttributes {
    std::string name, nodeUuid, pictureUuid, imageSize, deviceNo, posX, posY, dvrUuid, linkMap, camType;
    std::string_view image;  // points into the document
    char invalid = 1;
};

// Looks attributes up by name, so their order in the element does not matter; the order of the
// list built here does. A camera without POS_X comes back with POS_Y, DVR_UUID and CAM_TYPE empty
// too, even if the element has them.
NodeAttributes ReadAttributes(const pugi::xml_node& element, EmapNodeType type,
                              const std::vector<std::string>& dvrUuids) {
    NodeAttributes a;
    struct Slot {
        const char* name;
        std::string* text;
    };
    std::vector<Slot> order = {{"NAME", &a.name}, {"NODE_UUID", &a.nodeUuid}, {"PICTURE_UUID", &a.pictureUuid}};
    if (type == TYPE_MAP) {
        order.push_back({"IMAGE_SIZE", &a.imageSize});
        // The null text pointer marks the one value kept as a view, which spares a copy of the
        // picture's digits; the view is good only while the parsed document lives.
        order.push_back({"IMAGE", nullptr});
    } else {
        order.insert(order.end(), {{"DEVICE_NO", &a.deviceNo}, {"POS_X", &a.posX}, {"POS_Y", &a.posY},
                                   {"DVR_UUID", &a.dvrUuid}});
        if (type == TYPE_LINK) order.push_back({"LINK_MAP", &a.linkMap});
        if (type == TYPE_CAM) order.push_back({"CAM_TYPE", &a.camType});
    }
    for (const Slot& slot : order) {
        const pugi::xml_attribute attribute = element.attribute(slot.name);
        if (!attribute) {
            qCDebug(lcEmap, "LoadFromXml(): Occur fail, with Node->GetAttribute");
            break;
        }
        if (slot.text) {
            *slot.text = attribute.value();
        } else {
            a.image = attribute.value();
        }
        // The flag starts at 1 and is settled only here, so a device whose reading stops before
        // DVR_UUID stays invalid.
        if (slot.text == &a.dvrUuid) {
            const bool known = std::find(dvrUuids.begin(), dvrUuids.end(), a.dvrUuid) != dvrUuids.end();
            a.invalid = known ? 0 : 1;
        }
    }
    return a;
}

std::string Where(const pugi::xml_node& element, int depth) {
    return std::string("element ") + element.name() + " at level " + std::to_string(depth);
}

// Leaves *out alone on failure and names the element, its level and the attribute in the problem,
// as in "element CAM at level 3: POS_X is not a number".
bool Number(const std::string& text, const char* attribute, const pugi::xml_node& element, int depth, int* out,
            std::string* problem) {
    const std::optional<int32_t> value = cms::ParseDecimal(text);
    if (!value) {
        if (problem) *problem = Where(element, depth) + ": " + attribute + " is not a number";
        return false;
    }
    *out = *value;
    return true;
}

// The node an element stands for; null, with `problem` set, when its numbers
// do not convert.
std::unique_ptr<CEmapNode> MakeNode(const pugi::xml_node& element, EmapNodeType type, int depth,
                                    const std::vector<std::string>& dvrUuids, std::string* problem) {
    const NodeAttributes a = ReadAttributes(element, type, dvrUuids);
    int deviceNo = 0, x = 0, y = 0;
    if (type == TYPE_MAP) {
        int size = 0;
        std::vector<unsigned char> picture;
        if (!Number(a.imageSize, "IMAGE_SIZE", element, depth, &size, problem)) return nullptr;
        // Checked before decoding, so an oversized claim ends the load without reserving anything.
        // The limit, 64 << 20, is 67108864 bytes.
        if (size > emap::kMaxPictureBytes) {
            if (problem) *problem = Where(element, depth) + ": IMAGE_SIZE is larger than a picture may be";
            return nullptr;
        }
        try {
            picture = DecodePicture(a.image, size);
        } catch (const std::bad_alloc&) {
            if (problem) *problem = Where(element, depth) + ": no memory for its picture";
            return nullptr;
        }
        // The map keeps its place and its icons; the viewers show a picture
        // that does not decode as an empty map.
        if (size < 0 || picture.size() != static_cast<std::size_t>(size)) {
            qCDebug(lcEmap) << "LoadFromXml():" << a.name.c_str() << "has" << picture.size() << "of its" << size
                            << "picture bytes";
        }
        // The length passed is what was decoded, not IMAGE_SIZE: a size of 100 with digits for 40
        // bytes makes a map of 40.
        return std::make_unique<CEmapNodeMap>(a.name, a.nodeUuid, a.pictureUuid, picture.data(),
                                              static_cast<int>(picture.size()), 0);
    }
    // A link's DEVICE_NO must be present for the attributes listed after it to be read, but its
    // text is not converted and may be anything.
    if (type != TYPE_LINK && !Number(a.deviceNo, "DEVICE_NO", element, depth, &deviceNo, problem)) return nullptr;
    if (!Number(a.posX, "POS_X", element, depth, &x, problem)) return nullptr;
    if (!Number(a.posY, "POS_Y", element, depth, &y, problem)) return nullptr;
    // Leaves get emap::kLeafPictureUuid whatever PICTURE_UUID said; that attribute matters here
    // only because the later ones are not read without it.
    switch (type) {
        case TYPE_CAM: {
            int camType = 0;
            if (!Number(a.camType, "CAM_TYPE", element, depth, &camType, problem)) return nullptr;
            return std::make_unique<CEmapNodeCam>(deviceNo, x, y, a.dvrUuid, a.name, a.nodeUuid,
                                                  emap::kLeafPictureUuid, camType, a.invalid);
        }
        case TYPE_DI:
            return std::make_unique<CEmapNodeDI>(deviceNo, x, y, a.dvrUuid, a.name, a.nodeUuid,
                                                 emap::kLeafPictureUuid, a.invalid);
        case TYPE_DO:
            return std::make_unique<CEmapNodeDO>(deviceNo, x, y, a.dvrUuid, a.name, a.nodeUuid,
                                                 emap::kLeafPictureUuid, a.invalid);
        default:
            return std::make_unique<CEmapNodeLink>(a.linkMap, 0, x, y, a.dvrUuid, a.name, a.nodeUuid,
                                                   emap::kLeafPictureUuid, 0);
    }
}

// Collects the document text in one string.
class StringWriter final : public pugi::xml_writer {
public:
    // Keeps a reference, so the string must outlive the writer. write() appends because pugixml
    // hands over the document in pieces.
    explicit StringWriter(std::string& out) : out_(out) {}
    void write(const void* data, size_t size) override { out_.append(static_cast<const char*>(data), size); }

private:
    std::string& out_;
};

// The deepest nesting of the graph's elements (the root's being 1) and the
// bytes its pictures take as text.
void Measure(const CEmapNode& node, int level, int* deepest, std::size_t* pictureText) {
    *deepest = std::max(*deepest, level);
    int size = 0;
    if (node.GetPictureSize(&size)) *pictureText += static_cast<std::size_t>(size) * 2;
    if (const EmapChildList* children = node.Children()) {
        for (const CEmapNode* child : *children) Measure(*child, level + 1, deepest, pictureText);
    }
}

}  // namespace

namespace emap {

std::unique_ptr<CEmapGraph> LoadEmapText(std::string text, const std::vector<std::string>& dvrUuids,
                                         LoadReport* report) {
    LoadReport local;
    LoadReport& r = report ? *report : local;
    // Assumes failure, so the early returns only fill in the problem; kRead replaces it at the
    // end.
    r = {LoadResult::kBroken, {}};
    pugi::xml_document doc;
    // Parsing rewrites text in place and the document's strings may point into it, so text must
    // stay untouched while doc lives. As a parameter it outlives the local doc.
    const pugi::xml_parse_result parsed = doc.load_buffer_inplace(text.data(), text.size());
    if (!parsed) {
        r.problem = std::string("not XML: ") + parsed.description() + " at byte " + std::to_string(parsed.offset);
        return nullptr;
    }
    const pugi::xml_node top = doc.document_element();
    const pugi::xml_attribute name = top.attribute("NAME");
    const pugi::xml_attribute uuid = top.attribute("NODE_UUID");
    if (!top || !name || !uuid) {
        r.problem = "the document element has no NAME or NODE_UUID";
        return nullptr;
    }
    auto graph = std::make_unique<CEmapGraph>(name.value(), uuid.value());
    for (const pugi::xml_node& child : top.children()) {
        if (!LoadFromXml(graph->Root(), child, *graph, dvrUuids, 2, &r.problem)) return nullptr;
    }
    r = {LoadResult::kRead, {}};
    return graph;
}

std::optional<fs::path> KeepBrokenFile(const fs::path& file, std::string* error) {
    return platform::KeepBrokenFile(file, error);
}

}  // namespace emap

bool LoadFromXml(CEmapNodeContainer* parent, const pugi::xml_node& element, CEmapGraph& graph,
                 const std::vector<std::string>& dvrUuids, int depth, std::string* problem) {
    // Also bounds the recursion below. Level 256 passes and 257 fails, and the test comes before
    // the node's kind is looked at, so a comment or text at level 257 fails the load too.
    if (depth > emap::kMaxDepth) {
        if (problem) *problem = "elements nested deeper than " + std::to_string(emap::kMaxDepth) + " levels";
        return false;
    }
    const char* name = element.name();
    if (element.type() == pugi::node_element && (!name || !*name)) {
        qCDebug(lcEmap, "LoadFromXml(): Occur fail, with Node->GetNodeName = NULL");
        return true;
    }
    // Comments, processing instructions and text make no node either.
    const std::optional<EmapNodeType> type =
        element.type() == pugi::node_element ? TypeOfElement(name) : std::nullopt;
    // True lets the load go on without this node; everything beneath an unknown element is skipped
    // with it, unread.
    if (!type) {
        qCDebug(lcEmap, "LoadFromXml(): Occur Fail, with create new node");
        return true;
    }
    std::unique_ptr<CEmapNode> node = MakeNode(element, *type, depth, dvrUuids, problem);
    if (!node) return false;
    // Ownership passes to the graph only when AddNode accepts the node. Otherwise `node` keeps it
    // and frees it when this call returns, after its children were read, so `made` stays good in
    // both cases.
    CEmapNode* made = node.get();
    if (parent && graph.AddNode(parent, made)) node.release();
    // Elements below a leaf are read (a bad number still spoils the file)
    // and dropped.
    auto* container = made->IsContainer() ? static_cast<CEmapNodeContainer*>(made) : nullptr;
    for (const pugi::xml_node& child : element.children()) {
        if (!LoadFromXml(container, child, graph, dvrUuids, depth + 1, problem)) return false;
    }
    return true;
}

std::unique_ptr<CEmapGraph> LoadEmapFile(const fs::path& path, const std::vector<std::string>& dvrUuids,
                                         emap::LoadReport* report) {
    emap::LoadReport local;
    emap::LoadReport& r = report ? *report : local;
    // Only a path that holds nothing at all is a missing file. One that could
    // not be looked at (no access, an I/O error), or a link whose target
    // cannot be reached, may stand for a whole e-map: it is unreadable, so
    // that nobody starts a new graph and saves it over the operator's maps.
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link is not taken for a missing file
    // and goes on to the read.
    const fs::file_status link = fs::symlink_status(path, ec);
    if (link.type() == fs::file_type::not_found) {
        r = {emap::LoadResult::kNoFile, {}};
        return nullptr;
    }
    std::string why;
    if (link.type() == fs::file_type::none || link.type() == fs::file_type::unknown) {
        why = "cannot look at " + path.string() + ": " + (ec ? ec.message() : std::string("unknown file type"));
        r = {emap::LoadResult::kUnreadable, why};
        qCWarning(lcEmap) << why.c_str();
        return nullptr;
    }
    std::optional<std::string> bytes;
    try {
        bytes = platform::ReadFileBytes(path, emap::kMaxFileBytes, &why);
    } catch (const std::bad_alloc&) {
        why = "no memory to read it";
    }
    if (!bytes) {
        r = {emap::LoadResult::kUnreadable, why};
        qCWarning(lcEmap) << "cannot read" << path.c_str() << ":" << why.c_str();
        return nullptr;
    }
    std::unique_ptr<CEmapGraph> graph;
    try {
        // Moved, since the text can be as large as kMaxFileBytes, 512 MiB. If memory runs out,
        // graph stays null and the report, which LoadEmapText had set to kBroken, must be
        // replaced.
        graph = emap::LoadEmapText(std::move(*bytes), dvrUuids, &r);
    } catch (const std::bad_alloc&) {
        r = {emap::LoadResult::kUnreadable, "no memory to read it"};
    }
    if (!graph) qCWarning(lcEmap) << path.c_str() << "is no e-map:" << r.problem.c_str();
    return graph;
}

void SaveToXml(const EmapChildList& children, pugi::xml_node element) {
    for (const CEmapNode* child : children) {
        const char* name = ElementName(child->GetType());
        // A node without an element name is left out with everything beneath it, and the save
        // still goes on.
        if (!name) {
            qCDebug(lcEmap, "SaveToXml (): Occur fail, with Type out of range");
            continue;
        }
        pugi::xml_node e = element.append_child(name);
        e.append_attribute("NAME").set_value(child->Name().c_str());
        e.append_attribute("NODE_UUID").set_value(child->NodeUuid().c_str());
        char text[emap::kUuidField];
        int number = 0;
        // Each getter returns false for a node that lacks the value, so one sequence serves all
        // types. text and number can be reused because pugixml copies what set_value is given.
        if (child->GetLinkMap(text, sizeof text)) e.append_attribute("LINK_MAP").set_value(text);
        if (child->GetDeviceNo(&number)) e.append_attribute("DEVICE_NO").set_value(number);
        if (child->GetPosX(&number)) e.append_attribute("POS_X").set_value(number);
        if (child->GetPosY(&number)) e.append_attribute("POS_Y").set_value(number);
        if (child->GetDvrUuid(text, sizeof text)) e.append_attribute("DVR_UUID").set_value(text);
        e.append_attribute("PICTURE_UUID").set_value(child->PictureUuid().c_str());
        if (child->GetPictureSize(&number)) e.append_attribute("IMAGE_SIZE").set_value(number);
        if (child->GetCamType(&number)) e.append_attribute("CAM_TYPE").set_value(number);
        if (child->IsContainer() && child->GetType() == TYPE_MAP) {
            const std::string hex =
                StreamToHexText(static_cast<const CEmapNodeContainer*>(child)->Picture());
            e.append_attribute("IMAGE").set_value(hex.data(), hex.size());
        }
        if (const EmapChildList* list = child->Children()) SaveToXml(*list, e);
    }
}

bool SaveEmapFile(const fs::path& path, const CEmapGraph& graph, std::string* error) {
    int deepest = 0;
    std::size_t pictureText = 0;
    // Counts from 1 at the root, as loading does at the document element. With a limit of 256,
    // level 257 is refused; the message says 255 because the root takes one level.
    Measure(*graph.Root(), 1, &deepest, &pictureText);
    if (deepest > emap::kMaxDepth) {
        // A file nobody could read back would lose every map at the next open.
        if (error) *error = "maps are nested deeper than " + std::to_string(emap::kMaxDepth - 1) + " levels";
        return false;
    }
    std::string text;
    try {
        pugi::xml_document doc;
        pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
        declaration.append_attribute("version").set_value("1.0");
        pugi::xml_node top = doc.append_child("EMAP");
        top.append_attribute("NAME").set_value(graph.Root()->Name().c_str());
        top.append_attribute("NODE_UUID").set_value(graph.Root()->NodeUuid().c_str());
        // Only the children go through SaveToXml: the root has no name in ElementName, so its
        // element is written above.
        SaveToXml(*graph.Root()->GetChildList(), top);
        // Room for the picture digits, plus 4096 bytes for everything else. The figure only saves
        // regrowth, as append still enlarges the string when needed.
        text.reserve(pictureText + 4096);
        StringWriter writer(text);
        doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    } catch (const std::bad_alloc&) {
        if (error) *error = "no memory to write the e-map";
        return false;
    }
    std::string why;
    if (!platform::WriteFileAtomic(path, text, 0600, &why)) {
        qCWarning(lcEmap) << "cannot write" << path.c_str() << ":" << why.c_str();
        if (error) *error = why;
        return false;
    }
    return true;
}

std::string StreamToHexText(std::span<const unsigned char> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Sized up front so that each byte writes its two digits through the pointer, overwriting
    // every filler zero. The byte 167 gives 167 >> 4 = 10, 'A', and 167 & 15 = 7, so "A7".
    std::string text(bytes.size() * 2, '\0');
    char* out = text.data();
    for (unsigned char b : bytes) {
        *out++ = kDigits[b >> 4];
        *out++ = kDigits[b & 15];
    }
    return text;
}
