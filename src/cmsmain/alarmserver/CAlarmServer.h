#pragma once

#include <filesystem>
#include <string>

#include "cmsmain/alarmserver/AlarmServerTypes.h"
#include "platform/ConnectionPoint.h"

// The system's own alarm server, standing in for the outside one: it keeps
// the set-up strings and writes every set-up call and notice as one line to
// "alarmserver.log" (0600) in the folder it is given. It fires no events.
//
// It is created by class identifier through the COM layer once
// RegisterAlarmServer has run. The setting "Enabled" = "N" of the key
// kAlarmServerKey makes every creation fail, as an alarm server that is not
// installed would. GUI thread.
namespace cmsmain {

inline constexpr const char* kAlarmServerKey = "SOFTWARE\\DVR\\DVR\\AlarmServer";
inline constexpr const char* kAlarmServerLogName = "alarmserver.log";
// The log is cut to its newer half when it grows beyond this.
inline constexpr std::size_t kAlarmServerLogLimit = 1u << 20;

class CAlarmServer final
    : public platform::ComObject<CAlarmServer, CAlarmServerInterface, IAlarmServerLog,
                                 platform::ConnectionPointContainerImpl> {
public:
    CAlarmServer();

    HRESULT ConfigureAlarmServer(const std::string& phone1, const std::string& phone2, const std::string& phone3,
                                 const std::string& comPort, const std::string& baudRate,
                                 const std::string& duration) override;
    HRESULT SendAlarmNotice(const std::string& text, int64_t kind, int64_t dvr, int64_t channel) override;
    HRESULT SetLogFolder(const std::string& folder) override;

private:
    void Append(const std::string& fields);

    std::string phone1_, phone2_, phone3_, comPort_, baudRate_, duration_;
    std::filesystem::path folder_;
};

HRESULT CreateAlarmServer(IUnknown* outer, const IID& iid, void** ppv);

// Makes the class creatable by CLSID_CAlarmServer; harmless when repeated.
void RegisterAlarmServer();

}  // namespace cmsmain
