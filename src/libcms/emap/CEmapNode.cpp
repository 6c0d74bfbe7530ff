/*
 * Stores the tree's nodes and answers one common interface for all of them: leaves keep a position
 * and device data, containers keep children and picture bytes. Each class overrides what it
 * supports and returns false or null for the rest, so callers can use any node without a cast.
 * Child lists own their nodes, while parent links are plain back pointers that AddChild and
 * RemoveChild leave alone; the caller sets and clears them with AddParent and RemoveParent.
 * Deleting a container deletes everything below it.
 */
#include "libcms/emap/CEmapNode.h"

#include <algorithm>
#include <cstring>

#include "libcms/config/ConfigText.h"

namespace emap {

// The size must cover the text plus its NUL: "Door" needs 5 bytes, and with 4 nothing is written.
// A null buffer also gives false.
bool CopyToBuffer(std::string_view text, char* buf, unsigned size) {
    if (!buf || static_cast<std::size_t>(size) < text.size() + 1) return false;
    std::memcpy(buf, text.data(), text.size());
    buf[text.size()] = '\0';
    return true;
}

}  // namespace emap

namespace {

// The width counts the terminating NUL, so a 64-byte field keeps at most 63 bytes of text. Stored
// texts therefore always fit a buffer of the full field width in CopyToBuffer.
std::string Field(std::string_view text, std::size_t width) { return cms::CutUtf8(text, width - 1); }

}  // namespace

// ---- CEmapNode ----

CEmapNode::CEmapNode(EmapNodeType type, std::string_view name, std::string_view nodeUuid,
                     std::string_view pictureUuid, char invalid)
    : type_(type),
      name_(Field(name, emap::kNameField)),
      nodeUuid_(Field(nodeUuid, emap::kUuidField)),
      pictureUuid_(Field(pictureUuid, emap::kUuidField)),
      invalid_(invalid ? 1 : 0) {}

bool CEmapNode::GetName(char* buf, unsigned size) const { return emap::CopyToBuffer(name_, buf, size); }

bool CEmapNode::SetName(const char* name) {
    // A null or empty name is refused and the old name stays.
    if (!name || !*name) return false;
    name_ = Field(name, emap::kNameField);
    return true;
}

bool CEmapNode::GetNodeUuid(char* buf, unsigned size) const { return emap::CopyToBuffer(nodeUuid_, buf, size); }

bool CEmapNode::GetPictureUuid(char* buf, unsigned size) const {
    return emap::CopyToBuffer(pictureUuid_, buf, size);
}

bool CEmapNode::GetInvalid(char* out) const {
    if (!out) return false;
    *out = invalid_;
    return true;
}

// Records only the node's side of the link; the container's list is filled by its AddChild.
// Repeated calls with the same container add repeated entries, and GetParent reports the oldest
// one.
bool CEmapNode::AddParent(CEmapNodeContainer* container) {
    if (!container) return false;
    parents_.push_back(container);
    return true;
}

bool CEmapNode::RemoveParent(CEmapNodeContainer* container) {
    if (!container) return false;
    // Drops every entry for this container, repeated ones included; false means there was none.
    auto it = std::remove(parents_.begin(), parents_.end(), container);
    if (it == parents_.end()) return false;
    parents_.erase(it, parents_.end());
    return true;
}

// A leaf without a parent gives null, as does a null node.
CEmapNode* EmapMapOf(CEmapNode* node) {
    if (!node || node->IsContainer()) return node;
    return node->GetParent();
}

// ---- CEmapNodeEnd ----

CEmapNodeEnd::CEmapNodeEnd(EmapNodeType type, int deviceNo, int x, int y, std::string_view dvrUuid,
                           std::string_view name, std::string_view nodeUuid, std::string_view pictureUuid,
                           char invalid)
    : CEmapNode(type, name, nodeUuid, pictureUuid, invalid),
      posX_(x),
      posY_(y),
      dvrUuid_(Field(dvrUuid, emap::kDvrUuidField)),
      deviceNo_(deviceNo) {}

bool CEmapNodeEnd::GetDvrUuid(char* buf, unsigned size) const { return emap::CopyToBuffer(dvrUuid_, buf, size); }

bool CEmapNodeEnd::GetPosX(int* out) const {
    if (!out) return false;
    *out = posX_;
    return true;
}

bool CEmapNodeEnd::GetPosY(int* out) const {
    if (!out) return false;
    *out = posY_;
    return true;
}

bool CEmapNodeEnd::SetPos(int x, int y) {
    posX_ = x;
    posY_ = y;
    return true;
}

bool CEmapNodeEnd::GetDeviceNo(int* out) const {
    if (!out) return false;
    *out = deviceNo_;
    return true;
}

// A leaf has no link target, picture, camera type or children unless a subclass overrides these.
// The null child list is what tells a tree walk to stop here, and RemoveAllChildren can be called
// on a leaf without effect.
bool CEmapNodeEnd::GetLinkMap(char*, unsigned) const { return false; }
bool CEmapNodeEnd::SetLinkMap(const char*) { return false; }
bool CEmapNodeEnd::GetPicture(void*, unsigned) const { return false; }
bool CEmapNodeEnd::SetPicture(const void*, int) { return false; }
bool CEmapNodeEnd::GetPictureSize(int*) const { return false; }
bool CEmapNodeEnd::GetCamType(int*) const { return false; }
bool CEmapNodeEnd::SetCamType(int) { return false; }
bool CEmapNodeEnd::AddChild(CEmapNode*) { return false; }
bool CEmapNodeEnd::RemoveChild(CEmapNode*) { return false; }
EmapChildList* CEmapNodeEnd::GetChildList() { return nullptr; }
bool CEmapNodeEnd::RemoveAllChildren() { return false; }

CEmapNodeCam::CEmapNodeCam(int deviceNo, int x, int y, std::string_view dvrUuid, std::string_view name,
                           std::string_view nodeUuid, std::string_view pictureUuid, int camType, char invalid)
    : CEmapNodeEnd(TYPE_CAM, deviceNo, x, y, dvrUuid, name, nodeUuid, pictureUuid, invalid), camType_(camType) {}

bool CEmapNodeCam::GetCamType(int* out) const {
    if (!out) return false;
    *out = camType_;
    return true;
}

bool CEmapNodeCam::SetCamType(int type) {
    camType_ = type;
    return true;
}

CEmapNodeDI::CEmapNodeDI(int deviceNo, int x, int y, std::string_view dvrUuid, std::string_view name,
                         std::string_view nodeUuid, std::string_view pictureUuid, char invalid)
    : CEmapNodeEnd(TYPE_DI, deviceNo, x, y, dvrUuid, name, nodeUuid, pictureUuid, invalid) {}

CEmapNodeDO::CEmapNodeDO(int deviceNo, int x, int y, std::string_view dvrUuid, std::string_view name,
                         std::string_view nodeUuid, std::string_view pictureUuid, char invalid)
    : CEmapNodeEnd(TYPE_DO, deviceNo, x, y, dvrUuid, name, nodeUuid, pictureUuid, invalid) {}

CEmapNodeLink::CEmapNodeLink(std::string_view linkMap, int deviceNo, int x, int y, std::string_view dvrUuid,
                             std::string_view name, std::string_view nodeUuid, std::string_view pictureUuid,
                             char invalid)
    : CEmapNodeEnd(TYPE_LINK, deviceNo, x, y, dvrUuid, name, nodeUuid, pictureUuid, invalid),
      linkMap_(Field(linkMap, emap::kLinkMapField)) {}

bool CEmapNodeLink::GetLinkMap(char* buf, unsigned size) const { return emap::CopyToBuffer(linkMap_, buf, size); }

bool CEmapNodeLink::SetLinkMap(const char* uuid) {
    // An empty target is refused, so a link keeps its previous one.
    if (!uuid || !*uuid) return false;
    linkMap_ = Field(uuid, emap::kLinkMapField);
    return true;
}

// ---- CEmapNodeContainer ----

CEmapNodeContainer::CEmapNodeContainer(EmapNodeType type, std::string_view name, std::string_view nodeUuid,
                                       std::string_view pictureUuid, const void* pictureBytes, int pictureSize,
                                       char invalid)
    : CEmapNode(type, name, nodeUuid, pictureUuid, invalid) {
    // Null bytes or a size of zero or less leave the picture empty instead of failing.
    if (pictureBytes && pictureSize > 0) {
        const auto* bytes = static_cast<const unsigned char*>(pictureBytes);
        picture_.assign(bytes, bytes + pictureSize);
    }
}

// The child list is still alive here, because members are destroyed after the destructor's body.
CEmapNodeContainer::~CEmapNodeContainer() { RemoveAllChildren(); }

bool CEmapNodeContainer::GetDvrUuid(char*, unsigned) const { return false; }
bool CEmapNodeContainer::GetPosX(int*) const { return false; }
bool CEmapNodeContainer::GetPosY(int*) const { return false; }
bool CEmapNodeContainer::SetPos(int, int) { return false; }
bool CEmapNodeContainer::GetDeviceNo(int*) const { return false; }
bool CEmapNodeContainer::GetLinkMap(char*, unsigned) const { return false; }
bool CEmapNodeContainer::SetLinkMap(const char*) { return false; }
bool CEmapNodeContainer::GetCamType(int*) const { return false; }
bool CEmapNodeContainer::SetCamType(int) { return false; }

bool CEmapNodeContainer::GetPicture(void* buf, unsigned size) const {
    // The size is checked before the buffer, so an empty picture succeeds even with a null buffer
    // and size 0. A 500-byte picture with a size of 499 fails and copies nothing.
    if (size < picture_.size()) return false;
    if (picture_.empty()) return true;
    if (!buf) return false;
    std::memcpy(buf, picture_.data(), picture_.size());
    return true;
}

bool CEmapNodeContainer::SetPicture(const void* bytes, int size) {
    // Size 0 is valid, with or without bytes, and clears the picture.
    if (size < 0 || (size > 0 && !bytes)) return false;
    const auto* b = static_cast<const unsigned char*>(bytes);
    // The new bytes are copied in full before the swap, so the old picture survives if the
    // allocation throws, and `bytes` may even point into the current picture.
    std::vector<unsigned char> copy(b, b + size);
    picture_.swap(copy);
    return true;
}

bool CEmapNodeContainer::GetPictureSize(int* out) const {
    if (!out) return false;
    *out = static_cast<int>(picture_.size());
    return true;
}

bool CEmapNodeContainer::AddChild(CEmapNode* node) {
    if (!node) return false;
    if (std::find(children_.begin(), children_.end(), node) != children_.end()) return false;
    // Climbs from this container through the first parent of each node. The climb starts at this
    // container, so adding it to itself is refused too. With root > A > B, adding A to B checks B,
    // then A, and stops there. It depends on parent links being set for containers already in the
    // tree.
    for (CEmapNode* up = this; up; up = up->GetParent()) {
        if (up == node) return false;
    }
    children_.push_back(node);
    return true;
}

// A node that is not in the list is neither changed nor deleted. On success the node is freed, so
// the caller must not use the pointer again.
bool CEmapNodeContainer::RemoveChild(CEmapNode* node) {
    if (!node) return false;
    auto it = std::remove(children_.begin(), children_.end(), node);
    if (it == children_.end()) return false;
    // The entry leaves the list before the delete, so the list never holds a freed pointer.
    children_.erase(it, children_.end());
    // A container empties itself first, so its subtree goes depth-first.
    node->RemoveAllChildren();
    delete node;
    return true;
}

EmapChildList* CEmapNodeContainer::GetChildList() { return &children_; }

// Takes children from the front, detaching each one before its own subtree and then the child
// itself are deleted. The false that a leaf returns from the nested call is ignored. An already
// empty container also returns true, so repeating the call from the destructor does no harm.
bool CEmapNodeContainer::RemoveAllChildren() {
    while (!children_.empty()) {
        CEmapNode* first = children_.front();
        children_.erase(children_.begin());
        first->RemoveAllChildren();
        delete first;
    }
    return true;
}

// ---- root and map ----

CEmapNodeRoot::CEmapNodeRoot(std::string_view name, std::string_view nodeUuid)
    : CEmapNodeContainer(TYPE_ROOT, name, nodeUuid, emap::kRootPictureUuid, nullptr, 0, 0) {}

// The root overrides the container's picture methods, so it never takes on picture bytes.
bool CEmapNodeRoot::GetPicture(void*, unsigned) const { return false; }
bool CEmapNodeRoot::SetPicture(const void*, int) { return false; }

bool CEmapNodeRoot::GetPictureSize(int* out) const {
    // Sets the size to 0 although the result is false, so a caller that ignores the result still
    // reads a defined value; a null `out` is accepted.
    if (out) *out = 0;
    return false;
}

CEmapNodeMap::CEmapNodeMap(std::string_view name, std::string_view nodeUuid, std::string_view pictureUuid,
                           const void* pictureBytes, int pictureSize, char invalid)
    : CEmapNodeContainer(TYPE_MAP, name, nodeUuid, pictureUuid, pictureBytes, pictureSize, invalid) {}
