#pragma once

#include <memory>

#include <tinyxml.h>

#include "tovik/typelib/SetupTypes.h"

// The generation-4 alarm model: the object's _ALARM record with the DVR's
// sender settings and its rules and events, read from the "alarm" elements
// under "supervision\dvrinfo" of a loaded configuration and written back
// into them before a Save. RemoteSetup4 reaches it only through Load (a new
// model for every successful Load; a failed one keeps the old) and Rebuild,
// so the model grows here without touching the object.
//
// Until the model is built, Load gives none: AlarmConfig reads 0 and a Save
// leaves the document's alarm elements exactly as the device sent them, so
// an empty model never wipes a DVR's rules.
namespace tovik::setup {

class AlarmModel {
public:
    // The model of a loaded document of the given API version; null when
    // there is none to give.
    static std::unique_ptr<AlarmModel> Load(TiXmlDocument& document, int apiVersion);

    AlarmModel(const AlarmModel&) = delete;
    AlarmModel& operator=(const AlarmModel&) = delete;
    ~AlarmModel();

    // The root record, whose address AlarmConfig hands out; valid until the
    // model is dropped.
    _ALARM* Record() { return &record_; }

    // Writes the model back into the document's alarm elements.
    void Rebuild(TiXmlDocument& document, int apiVersion) const;

private:
    AlarmModel();

    _ALARM record_{};
};

}  // namespace tovik::setup
