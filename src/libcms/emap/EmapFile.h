#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "libcms/emap/CEmapGraph.h"

// emap.xml, the file form of a profile's e-map graph, in the profile's folder
// beside server.xml. quillet writes it; quillet and velmora's viewer read it.
//
//   <EMAP NAME NODE_UUID>                      the root
//     <MAP NAME NODE_UUID PICTURE_UUID IMAGE_SIZE IMAGE> ... </MAP>
//     <CAM NAME NODE_UUID DEVICE_NO POS_X POS_Y DVR_UUID PICTURE_UUID CAM_TYPE/>
//     <DI .../> <DO .../>                      as CAM without CAM_TYPE
//     <LINK NAME NODE_UUID LINK_MAP DEVICE_NO POS_X POS_Y DVR_UUID PICTURE_UUID/>
//
// Elements nest as the graph does, in child order; attributes in this order,
// each only where the node has the value. IMAGE is the picture as hexadecimal
// text, two upper-case digits per byte. The invalid flag of a device is not
// stored: a reader sets it from the profile's DVR list. A reader takes
// IMAGE_SIZE bytes from IMAGE as far as the text goes and ignores digits
// beyond; a map whose picture is short or spoilt loads with what it holds
// (the viewers show it empty, with its icons), and the rest of the file loads.
//
// What a reader takes from a file is bounded: the file at 512 MiB, a picture
// at 64 MiB (a larger IMAGE_SIZE spoils the file) and nesting at 256 levels. Diagnostics go to the logging category
// "velmora.cms.emap". One thread.

namespace emap {

inline constexpr std::uintmax_t kMaxFileBytes = 512u << 20;
inline constexpr std::int64_t kMaxPictureBytes = 64 << 20;
inline constexpr int kMaxDepth = 256;

enum class LoadResult {
    kRead,        // the graph is the file's
    kNoFile,      // nothing at the path, not even a link
    kUnreadable,  // it could not be looked at or read whole (access, I/O, a link
                  // that leads nowhere, a folder, size, memory); left as it is
    kBroken,      // read whole, but it is no e-map: not XML, a bad number or size, too deep
};

struct LoadReport {
    LoadResult result = LoadResult::kNoFile;
    std::string problem;  // why, for kUnreadable and kBroken
};

// The graph of an e-map document held in `text` (parsed in place); null, with
// the reason in `report`, when it is no e-map.
std::unique_ptr<CEmapGraph> LoadEmapText(std::string text, const std::vector<std::string>& dvrUuids,
                                         LoadReport* report = nullptr);

// Sets a file that was read whole and is no e-map aside as "<file>.bad" (or
// "<file>.N.bad" when that exists), never replacing another kept copy; the
// new name, or nullopt when it could not be renamed (with the reason).
std::optional<std::filesystem::path> KeepBrokenFile(const std::filesystem::path& file,
                                                    std::string* error = nullptr);

}  // namespace emap

// Writes the whole graph to path, replacing the file atomically (0600). On
// failure the old file stays whole and `error` says why.
bool SaveEmapFile(const std::filesystem::path& path, const CEmapGraph& graph, std::string* error = nullptr);

// Reads path into a new graph; null on any failure, a partly built graph
// being discarded. The invalid flag of a camera, input or output is 0 when
// its DVR_UUID is one of dvrUuids (exactly), else 1.
std::unique_ptr<CEmapGraph> LoadEmapFile(const std::filesystem::path& path, const std::vector<std::string>& dvrUuids,
                                         emap::LoadReport* report = nullptr);

// Reads one element and everything below it into new nodes under parent (no
// parent: the nodes are read and dropped, as below a camera). `depth` is the
// element's nesting level, the document element being 1. False, with the
// reason in `problem`, when the whole load must fail.
bool LoadFromXml(CEmapNodeContainer* parent, const pugi::xml_node& element, CEmapGraph& graph,
                 const std::vector<std::string>& dvrUuids, int depth, std::string* problem);

// Writes the children as sub-elements of element, recursively.
void SaveToXml(const EmapChildList& children, pugi::xml_node element);

// The bytes as upper-case hexadecimal text, two characters per byte.
std::string StreamToHexText(std::span<const unsigned char> bytes);
