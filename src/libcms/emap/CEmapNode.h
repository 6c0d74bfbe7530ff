#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The nodes of a profile's e-map graph: the root (the profile), maps with
// their JPEG pictures, and the things placed on a map at a pixel position
// (cameras, digital inputs, digital outputs, links to another map). Plain
// data with consistent parent and child links; no naming rule of its own.
// Texts are UTF-8, each cut to its field's width on a character boundary.
// One thread: the user-interface thread of the editor or the viewer.

enum EmapNodeType : std::uint8_t {
    TYPE_ROOT = 1,
    TYPE_MAP = 2,
    TYPE_CAM = 3,
    TYPE_DI = 4,
    TYPE_DO = 5,
    TYPE_LINK = 6,
};

class CEmapNode;
class CEmapNodeContainer;

// A container's children in display, drawing and file order; owned by it.
using EmapChildList = std::vector<CEmapNode*>;

namespace emap {
// Widths of the text fields, their terminating NUL included.
inline constexpr std::size_t kNameField = 1024;
inline constexpr std::size_t kUuidField = 1024;
inline constexpr std::size_t kDvrUuidField = 64;
inline constexpr std::size_t kLinkMapField = 64;

// The PICTURE_UUID every root carries.
inline constexpr const char* kRootPictureUuid = "6B61E5EA-2A96-4837-9E5C-28E5DD369378";
// The PICTURE_UUID every camera, input, output and link carries.
inline constexpr const char* kLeafPictureUuid = "123";

// Copies `text` and its NUL into a caller's buffer of `size` bytes; false,
// writing nothing, when they do not fit.
bool CopyToBuffer(std::string_view text, char* buf, unsigned size);
}  // namespace emap

// The base of every node. The operations that do not apply to a class answer
// false (or null) and change nothing.
class CEmapNode {
public:
    virtual ~CEmapNode() = default;
    CEmapNode(const CEmapNode&) = delete;
    CEmapNode& operator=(const CEmapNode&) = delete;

    virtual bool GetDvrUuid(char* buf, unsigned size) const = 0;
    virtual bool GetPosX(int* out) const = 0;
    virtual bool GetPosY(int* out) const = 0;
    virtual bool SetPos(int x, int y) = 0;
    virtual bool GetDeviceNo(int* out) const = 0;
    virtual bool GetLinkMap(char* buf, unsigned size) const = 0;
    virtual bool SetLinkMap(const char* uuid) = 0;
    virtual bool GetPicture(void* buf, unsigned size) const = 0;
    virtual bool SetPicture(const void* bytes, int size) = 0;
    virtual bool GetPictureSize(int* out) const = 0;
    virtual bool GetCamType(int* out) const = 0;
    virtual bool SetCamType(int type) = 0;
    virtual bool AddChild(CEmapNode* node) = 0;
    virtual bool RemoveChild(CEmapNode* node) = 0;
    virtual EmapChildList* GetChildList() = 0;
    virtual bool RemoveAllChildren() = 0;

    EmapNodeType GetType() const { return type_; }
    bool GetName(char* buf, unsigned size) const;
    bool SetName(const char* name);
    bool GetNodeUuid(char* buf, unsigned size) const;
    bool GetPictureUuid(char* buf, unsigned size) const;
    bool GetInvalid(char* out) const;
    bool AddParent(CEmapNodeContainer* container);
    bool RemoveParent(CEmapNodeContainer* container);
    CEmapNodeContainer* GetParent() const { return parents_.empty() ? nullptr : parents_.front(); }

    // The same texts without a buffer, for this system's own callers.
    const std::string& Name() const { return name_; }
    const std::string& NodeUuid() const { return nodeUuid_; }
    const std::string& PictureUuid() const { return pictureUuid_; }
    bool Invalid() const { return invalid_ != 0; }
    const EmapChildList* Children() const { return const_cast<CEmapNode*>(this)->GetChildList(); }
    bool IsContainer() const { return type_ == TYPE_ROOT || type_ == TYPE_MAP; }

protected:
    CEmapNode(EmapNodeType type, std::string_view name, std::string_view nodeUuid, std::string_view pictureUuid,
              char invalid);

private:
    const EmapNodeType type_;
    std::string name_;
    std::vector<CEmapNodeContainer*> parents_;
    std::string nodeUuid_;
    std::string pictureUuid_;
    char invalid_ = 0;
};

// A node placed on a map: its icon's top-left corner in the map picture's
// pixels, and the device of the profile it stands for.
class CEmapNodeEnd : public CEmapNode {
public:
    bool GetDvrUuid(char* buf, unsigned size) const override;
    bool GetPosX(int* out) const override;
    bool GetPosY(int* out) const override;
    bool SetPos(int x, int y) override;
    bool GetDeviceNo(int* out) const override;
    bool GetLinkMap(char* buf, unsigned size) const override;
    bool SetLinkMap(const char* uuid) override;
    bool GetPicture(void* buf, unsigned size) const override;
    bool SetPicture(const void* bytes, int size) override;
    bool GetPictureSize(int* out) const override;
    bool GetCamType(int* out) const override;
    bool SetCamType(int type) override;
    bool AddChild(CEmapNode* node) override;
    bool RemoveChild(CEmapNode* node) override;
    EmapChildList* GetChildList() override;
    bool RemoveAllChildren() override;

    int PosX() const { return posX_; }
    int PosY() const { return posY_; }
    int DeviceNo() const { return deviceNo_; }
    const std::string& DvrUuid() const { return dvrUuid_; }

protected:
    CEmapNodeEnd(EmapNodeType type, int deviceNo, int x, int y, std::string_view dvrUuid, std::string_view name,
                 std::string_view nodeUuid, std::string_view pictureUuid, char invalid);

private:
    int posX_ = 0;
    int posY_ = 0;
    std::string dvrUuid_;
    int deviceNo_ = 0;
};

class CEmapNodeCam : public CEmapNodeEnd {
public:
    CEmapNodeCam(int deviceNo, int x, int y, std::string_view dvrUuid, std::string_view name,
                 std::string_view nodeUuid, std::string_view pictureUuid, int camType, char invalid);
    bool GetCamType(int* out) const override;
    bool SetCamType(int type) override;

private:
    int camType_ = 0;
};

class CEmapNodeDI : public CEmapNodeEnd {
public:
    CEmapNodeDI(int deviceNo, int x, int y, std::string_view dvrUuid, std::string_view name,
                std::string_view nodeUuid, std::string_view pictureUuid, char invalid);
};

class CEmapNodeDO : public CEmapNodeEnd {
public:
    CEmapNodeDO(int deviceNo, int x, int y, std::string_view dvrUuid, std::string_view name,
                std::string_view nodeUuid, std::string_view pictureUuid, char invalid);
};

// A link to another map: LINK_MAP is that map's NODE_UUID.
class CEmapNodeLink : public CEmapNodeEnd {
public:
    CEmapNodeLink(std::string_view linkMap, int deviceNo, int x, int y, std::string_view dvrUuid,
                  std::string_view name, std::string_view nodeUuid, std::string_view pictureUuid, char invalid);
    bool GetLinkMap(char* buf, unsigned size) const override;
    bool SetLinkMap(const char* uuid) override;

    const std::string& LinkMap() const { return linkMap_; }

private:
    std::string linkMap_;
};

// A node with children and, for a map, a picture: the bytes of a whole JPEG
// file. It owns its children and deletes them with it.
class CEmapNodeContainer : public CEmapNode {
public:
    ~CEmapNodeContainer() override;

    bool GetDvrUuid(char* buf, unsigned size) const override;
    bool GetPosX(int* out) const override;
    bool GetPosY(int* out) const override;
    bool SetPos(int x, int y) override;
    bool GetDeviceNo(int* out) const override;
    bool GetLinkMap(char* buf, unsigned size) const override;
    bool SetLinkMap(const char* uuid) override;
    bool GetPicture(void* buf, unsigned size) const override;
    bool SetPicture(const void* bytes, int size) override;
    bool GetPictureSize(int* out) const override;
    bool GetCamType(int* out) const override;
    bool SetCamType(int type) override;
    // Refuses, besides null, a node that is a child already and a node that
    // would contain this container: either would free a node twice.
    bool AddChild(CEmapNode* node) override;
    bool RemoveChild(CEmapNode* node) override;
    EmapChildList* GetChildList() override;
    bool RemoveAllChildren() override;

    const std::vector<unsigned char>& Picture() const { return picture_; }

protected:
    CEmapNodeContainer(EmapNodeType type, std::string_view name, std::string_view nodeUuid,
                       std::string_view pictureUuid, const void* pictureBytes, int pictureSize, char invalid);

private:
    EmapChildList children_;
    std::vector<unsigned char> picture_;
};

class CEmapNodeRoot : public CEmapNodeContainer {
public:
    CEmapNodeRoot(std::string_view name, std::string_view nodeUuid);
    bool GetPicture(void* buf, unsigned size) const override;
    bool SetPicture(const void* bytes, int size) override;
    bool GetPictureSize(int* out) const override;
};

class CEmapNodeMap : public CEmapNodeContainer {
public:
    CEmapNodeMap(std::string_view name, std::string_view nodeUuid, std::string_view pictureUuid,
                 const void* pictureBytes, int pictureSize, char invalid);
};

// A node's map: the node itself for the root and for maps, else its parent.
CEmapNode* EmapMapOf(CEmapNode* node);
