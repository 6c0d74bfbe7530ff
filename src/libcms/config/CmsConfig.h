#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "libcms/config/ProfileInfo.h"

// A profile's whole configuration as server.xml carries it, shared by
// velmora, fennick and quillet. Texts are UTF-8; a field with a width keeps
// at most that many bytes (the file readers and the writer cut on a character
// boundary). A default-constructed record is the cleared record.

constexpr int MAX_SERVERS = 64;

namespace cms {

constexpr int kMaxChannels = 64;   // cameras, digital inputs, digital outputs per DVR
constexpr int kSourceKinds = 3;    // first index of the per-source arrays: 0 camera, 1 input, 2 output
constexpr std::size_t kDvrTextMax = 99;
constexpr std::size_t kUuidMax = 103;
constexpr std::size_t kExtMsgMax = 999;

template <typename T>
using PerChannel = std::array<T, kMaxChannels>;
template <typename T>
using PerSource = std::array<PerChannel<T>, kSourceKinds>;

}  // namespace cms

// One DVR slot. The slot is in use when its UUID is not empty.
struct DVR_CONFIG {
    std::string NAME;         // at most 99 bytes
    std::string IP;           // host name or address, at most 99 bytes
    std::string USER_NAME;    // at most 99 bytes
    std::string USER_PASSWD;  // the login password in the clear, at most 99 bytes (sealed in the file)
    int32_t PORT = 0;
    int32_t STREAM_MODE = 0;
    int32_t NETWORK = 0;
    int32_t NETWORK_SAVING_MODE = 0;
    int32_t QUALITY = 0;
    int32_t ENABLED_ALIAS = 0;
    int32_t ENABLED = 0;
    cms::PerChannel<std::string> ALIAS_NAME;  // camera alias names, at most 99 bytes each
    int32_t CAM_COUNT = 0;                    // 0 to 64
    int32_t DI_COUNT = 0;                     // 0 to 64
    int32_t DO_COUNT = 0;                     // 0 to 64
    cms::PerChannel<int32_t> MOTION_ALARM{};
    std::string UUID;  // at most 103 bytes; empty marks a free slot
    // Seconds since 1970 of the last store by the DVR setup; not in the file.
    int32_t CHANGE_TIME = 0;
    cms::PerChannel<std::string> DI_ALIAS_NAME;  // at most 99 bytes each
    cms::PerChannel<std::string> DO_ALIAS_NAME;  // at most 99 bytes each
    cms::PerSource<int32_t> ALARM_POPUP{};
    cms::PerSource<int32_t> ALARM_AUDIO{};
    cms::PerSource<int32_t> SAVE_LOG{};
    cms::PerSource<std::string> EXT_MSG;      // at most 999 bytes each
    cms::PerChannel<std::string> CAM_NAME;    // the DVR's own camera names, at most 99 bytes each

    // The stored form of a password that this user's key cannot open
    // (another user's or machine's file, a lost key file), as server.xml
    // held it; empty otherwise. USER_PASSWD is then empty, and while it
    // stays empty SaveDataToXml writes this value back unchanged, so the
    // password is not lost. A password the operator enters goes in with
    // SetPassword, which drops the old value (also when the new one is empty).
    std::string SEALED_PASSWD;

    bool InUse() const { return !UUID.empty(); }
    bool PasswordUnreadable() const { return !SEALED_PASSWD.empty(); }
    void SetPassword(std::string clear) {
        USER_PASSWD = std::move(clear);
        SEALED_PASSWD.clear();
    }
    bool operator==(const DVR_CONFIG&) const = default;
};

// One camera's backup task; the formats of the texts belong to fennick.
struct Camera_Backup_Setting {
    int32_t TASK_TYPE = 0;
    int32_t TIME_RANGE = 0;
    std::string START_DATE_TIME;
    std::string FROM_DATE_TIME;
    std::string TO_DATE_TIME;
    std::string INTERVAL;

    bool operator==(const Camera_Backup_Setting&) const = default;
};

// The backup settings of one DVR slot (same index). The run* fields and
// connectState belong to fennick's run time: the file never carries them and
// a read leaves them cleared.
struct REMOTE_BACKUP_SCHEDULE {
    std::string BACKUP_ENABLE;  // "1": the DVR takes part in scheduled backup
    int32_t LAST_UPDATE = 0;
    std::string BACKUP_CAM;  // one character per camera, "1" when backed up
    int32_t runNumber1 = 0;
    std::vector<Camera_Backup_Setting> CAMERA_SETTINGS;  // the n-th for camera n, at most 64
    std::string DIR;
    int32_t BAND_WIDTH = 0;
    int32_t runNumber2 = 0;
    std::string connectState;  // "OK" or "FAIL" after fennick's connection check
    std::string runText;
    std::string GetList;  // decimal count of finished file-list runs
    std::string BACKUP_ORDER;
    int32_t runNumber3 = 0;

    bool operator==(const REMOTE_BACKUP_SCHEDULE&) const = default;
};

// The profile's global backup settings, texts as the file carries them.
struct REMOTE_BACKUP_GLOBAL {
    std::string BACKUP_MAX_TASK;
    std::string BACKUP_BW;
    std::string KEEP_DATE_RANGE;
    std::string GC_ENABLE;
    std::string GC_START_SIZE;
    std::string GC_TYPE;
    std::string ALARM_AUDIO_FILE;
    std::string ALARM_AUDIO_ALARM_SIZE;
    std::string ALARM_AUDIO_ENABLE;

    bool operator==(const REMOTE_BACKUP_GLOBAL&) const = default;
};

// About 1.3 MB: keep it on the heap (std::make_unique<CMS_CONFIG>()) or in an
// object that lives there, never in a local variable of a worker thread.
struct CMS_CONFIG {
    PROFILE_INFO HEADER;
    std::array<DVR_CONFIG, MAX_SERVERS> DVR;
    std::array<REMOTE_BACKUP_SCHEDULE, MAX_SERVERS> BACKUP_SCHEDULE;
    REMOTE_BACKUP_GLOBAL BACKUP_GLOBAL;
    int32_t DVR_COUNT = 0;  // slots filled by the last read (0 to 64)

    bool operator==(const CMS_CONFIG&) const = default;
};

using DVR_LIST = std::array<DVR_CONFIG, MAX_SERVERS>;

// 0 when every field of every slot is equal, E_FAIL (0x80004005) otherwise.
// The header, the schedules, the global settings and the count are not
// compared.
int32_t CompareDvrList(const DVR_LIST& first, const DVR_LIST& second);

// The number of a configuration VERSION text: what follows the first hyphen,
// split at full stops, as major * 100 + minor ("Velmora-2.30" 230,
// "Velmora-2.3" 203, "1.83" 183); -1 when no piece is left.
int32_t ParseConfigVersion(std::string_view version);

namespace cms {
// Makes the slot a free one, as a new DVR_CONFIG is.
void ClearDvrSlot(DVR_CONFIG& slot);
// Clears the record in place: every number 0, every text and list empty.
void ClearCmsConfig(CMS_CONFIG& config);

constexpr int32_t kDvrListDiffers = static_cast<int32_t>(0x80004005u);  // E_FAIL
}
