#pragma once

#include <string>

#include <tinyxml.h>

#include "platform/HResult.h"
#include "tovik/typelib/SetupTypes.h"

// The camera members of the generation-4 object as plain functions over a
// loaded tree, so they are tested and fuzzed without an object or a device.
// RemoteSetup4 answers its camera members with these (RemoteSetup4.h has the
// contract of each).
namespace tovik::setup {

// A loaded configuration tree and the API version Load read for it.
struct Tree4 {
    TiXmlDocument* doc;
    int version;
};

HRESULT GetCameras4(const Tree4& tree, const std::string& attr, std::string* pVal);
HRESULT GetCam4(const Tree4& tree, long No, const std::string& attr, std::string* pVal);
HRESULT SetCam4(const Tree4& tree, long No, const std::string& attr, const std::string& value);
HRESULT GetCamRecordConfig4(const Tree4& tree, long CamIndex, CAMERA_RECORD_CONFIG* CamRecordConfig);

// The attribute names GetCam4 and SetCam4 know, for those that try them all.
extern const char* const kCameraAttributes4[];
extern const std::size_t kCameraAttributeCount4;

}  // namespace tovik::setup
