#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "libcms/config/CmsConfig.h"
#include "libcms/config/ConfigError.h"

class CXMLParser;

// The older server list: a server.xml whose root (named "CMS") holds one
// "DVR" element per DVR with every setting as an attribute, numbered ones
// ("cameraname_00" .. "cameraname_15") for the first 16 cameras, inputs and
// outputs, and no profile passwords. The first 64 "DVR" elements fill the
// slots in document order; each slot takes the attributes of the first
// element carrying its "UUID". A missing number reads 0, one that is no
// decimal number fails the read; "cameras", "DiCount" and "DoCount" read 0
// when they are no number and are cut to 0..64. Main thread.
class CConfigData {
public:
    // Reads folder + subPath + "/server.xml" (Load).
    CConfigData(std::filesystem::path folder, std::string subPath);
    ~CConfigData();
    CConfigData(const CConfigData&) = delete;
    CConfigData& operator=(const CConfigData&) = delete;

    // Reads the file and fills the slots; 0, or E_FAIL (0x80004005) when
    // the file is missing or unreadable or a value does not convert (see
    // Error()); the slots are then all free.
    long Load();
    long ParseDvrList();
    // The 64 slots into the DVR slots of a record, in slot order.
    void CopyDvrConfigs(CMS_CONFIG& destination) const;

    const cms::ConfigError& Error() const { return error_; }
    const std::filesystem::path& Path() const { return path_; }
    // The root element of the file read; empty when none was.
    const std::string& RootName() const { return rootName_; }

private:
    std::array<DVR_CONFIG, MAX_SERVERS> dvr_;
    std::filesystem::path folder_;
    std::string subPath_;
    std::unique_ptr<CXMLParser> parser_;
    std::array<std::string, MAX_SERVERS> uuids_;
    std::filesystem::path path_;
    cms::ConfigError error_;
    std::string rootName_;
};

namespace cms {

// The slots that an older server list's document describes; false (the slots
// all free) when a value does not convert.
bool ReadLegacyDvrList(const CXMLParser& parser, std::array<DVR_CONFIG, MAX_SERVERS>& dvrSlots,
                       std::array<std::string, MAX_SERVERS>& uuids, ConfigError* error);

}  // namespace cms

// Rewrites the folder's older server.xml as a current one (no passwords, an
// empty VERSION; the DVR passwords sealed as SaveDataToXml seals them). True
// when the new file was written. False, leaving the file as it was, when it
// is missing or unreadable, is already a current one (root "PROFILE"), or
// holds a value that does not convert; `error` says which.
bool ConvertLegacyServerList(const std::filesystem::path& folder, cms::ConfigError* error = nullptr);
