#pragma once

// The plain rules of the generation-3 record page: which fill steps a DVR's
// API version takes, how the page's lists read the DVR's values, and what a
// write-back sends, in its order. No widgets.

#include <optional>
#include <string>
#include <vector>

namespace remotesetup3::record {

// The fill step after the recording settings, by API version.
enum class Step {
    kOldQuality,      // below 130: the percentage quality, an editable signal
    kSignalEditable,  // 130 and 131: recording enhancement, an editable signal
    kSignalReadOnly,  // 132 to 139: recording enhancement, the signal as text
    kCameraControls,  // from 140: by camera type and model
};
Step StepOf(int apiVersion);

// The signal format is one setting of the whole DVR, written to every
// camera, below this version; from it the DVR keeps it and the page only
// shows it.
inline constexpr int kSignalKeptFromApi = 132;
// Camera types and models are known from this version.
inline constexpr int kCameraTypesFromApi = 140;

// The quality in percent of the DVRs below 130: "10" to "100".
std::vector<std::string> PercentQualities();

// The recording resolutions of a "resxylist": the pieces between ",", all
// of them (a list longer than the ten the DVRs send is listed whole).
std::vector<std::string> Resolutions(const std::string& list);

// The list position a stored decimal value names in a list of `count`
// items; nullopt for a value not read, no number, or outside the list.
std::optional<int> Position(const std::string& value, int count);

// "save_disk_space" as the enhancement list shows it: 1 "enable", 0
// "disable", nullopt for anything else.
std::optional<int> EnhancementItem(const std::string& value);

// A camera of this model records with the enhancement always on (from API
// 140, where models are known).
bool EnhancementForced(int apiVersion, const std::string& model);
// The enhancement list is shown for an analog camera of this model.
bool EnhancementShown(const std::string& model);

// What the page's controls hold of one camera for its write-back: a value
// is nullopt when the page could not read it and the operator did not set
// it, and is then not written.
struct Controls {
    int camera = 0;
    int apiVersion = 0;
    std::string model;
    // The name box's text; an empty one is saved as the camera number.
    std::optional<std::string> name;
    std::optional<int> status;
    std::optional<std::string> resolution;
    std::optional<int> format;
    // The five-level list carries the quality (from 130), else the
    // percentage list's text.
    bool newQuality = false;
    std::optional<int> quality;
    std::optional<std::string> percentQuality;
    std::optional<int> enhancement;
    std::optional<int> signature;
    std::optional<int> timePosition;
    std::optional<int> namePosition;
};

struct Write {
    int camera;
    std::string attr;
    std::string value;
    bool operator==(const Write&) const = default;
};

// The camera's writes in the order the DVR's setup object takes them:
// "name", "enable", "resxy", "format" (to cameras 0 to 15, below 132),
// "quality", "save_disk_space", "sign", "osdtime", "osdname".
std::vector<Write> SaveWrites(const Controls& c);

}  // namespace remotesetup3::record
