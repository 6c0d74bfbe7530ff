#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "LiveState.h"
#include "RecordingSetup.h"

namespace dvrsim {

// How the simulated device answers the request for a camera's PTZ state.
struct PtzState {
    bool present = true;  // without PTZ the status says enable="0"
    int presetCount = 16;
    int autopan = 1;
};

struct Camera {
    std::string name;
    std::string model;
    PtzState ptz;
};

// One recorded day of one camera: a minute map per hour, minute 0 first.
// '0' nothing recorded, '1' event recording, '2' continuous recording.
struct RecordedDay {
    int year = 0;
    int month = 0;
    int day = 0;
    std::array<std::string, 24> minutes;
    std::string daylight = "out";

    bool HasHour(int hour) const;
    bool HasRecording() const;
};

// The synthetic recording calendar: `days` days ending with `end`.
struct CalendarSpec {
    std::string end = "today";  // "YYYY-MM-DD" or "today"
    int days = 7;
};

// The event log the list query streams: the same `records` entries for any
// day, one a minute from midnight UTC, sent as chunks of `chunkRecords`.
// The switches make the reply misbehave the ways devices do.
struct EventLogSetup {
    int records = 120;
    int chunkRecords = 16;
    int pauseMs = 0;              // between chunks
    int holdAfter = -1;           // after this many records wait until released
    int unknownAttributeAt = -1;  // this record carries an attribute clients do not know
    bool upperCase = false;       // `log` element and attribute names in capitals
    bool fractionalTime = false;  // time stamps with milliseconds
    int truncateAfter = -1;       // the XML breaks off inside the next record
    // The cameras of record i are cameraLists[i % size] ("1,3", "" for none)
    // in place of the one camera i % channels + 1.
    std::vector<std::string> cameraLists;
};

// One hard disk of the health report; sizes in kilobytes.
struct HealthDisk {
    std::string name;
    long long sizeKb = 0;
    long long usedKb = 0;
    bool smartSupport = true;
    bool smartPass = true;
    bool recycling = false;  // "gc": old recordings are being removed
};

// What the health report tells besides the cameras, whose states come from
// the live status words.
struct HealthSetup {
    bool supported = true;  // false: the report's page answers 404
    // The system disk comes first, as on the devices; clients leave it out.
    std::vector<HealthDisk> disks = {{"/dev/hda", 512000, 203000, false, false, false},
                                     {"/dev/sda", 976762584, 412345678, true, true, true},
                                     {"/dev/sdb", 1953514584, 1000000, true, false, false}};
    // Start-up times, oldest first, as the device writes them.
    std::vector<std::string> bootlog = {"2024-03-01 08:00:12", "2024-03-05 17:42:03", "2024-03-09 06:15:47"};
};

// The configuration tree the setup objects load and save
// ("/qaxil/config/get-config.php", "set-config.php"). Its documents are built
// from the rest of the model on the first request (config/ConfigTree.h) and
// kept; an accepted upload replaces its part.
struct ConfigTreeSetup {
    // "RIZOD-Result" of each request kind: "productinfo", "get_all",
    // "get_dvr", "get_user", "get_alarm", "set_all", "set_dvr", "set_user",
    // "set_alarm" and "import" (a forced "all"). A kind not listed answers
    // 200; none leaves the header out.
    std::map<std::string, std::optional<int>> results;
    std::optional<int> Result(const std::string& kind) const;

    // "supervision@version" of a generation-4 tree; empty: the API version.
    std::string treeVersion;
    // The product information's "audio_channel"; none: not sent.
    std::optional<int> audioChannel;
    // "supervision\dvrinfo\signal@format" and the audio counts of the tree.
    std::string signalFormat = "ntsc";
    int onboardAudio = 1;
    int cardAudio = 0;

    // Changes to the built documents, in order, after every section wrote:
    // the attribute of the element at `path` below the root of the part
    // (a whole document's "all", else the one named first: "dvr\\watchdog"
    // in split mode, "dvrinfo\\watchdog" in the whole one) set to the value,
    // or removed when there is none. A step "name#k" is the k-th element of
    // that name (from 0); missing elements are made. A DVR's settings that
    // the sections do not vary (a watchdog of 17 s, a share password, rules
    // numbered 3, 5 and 7) come from here.
    struct Edit {
        std::string path;
        std::string attribute;
        std::optional<std::string> value;
    };
    std::vector<Edit> edits;

    // The generation-4 accounts after "admin" (always first, with every
    // camera); none: one "operator". `userCount` above the list's size adds
    // accounts "user<n>" up to that many in all.
    struct Account {
        std::string name;
        std::string password;
        bool admin = false;
        bool expire = false;
        int day = 30;
        long long time = 1765000000;
    };
    std::vector<Account> accounts;
    int userCount = 0;
    // The security switches "monitor\\passwd" and "playback\\passwd".
    bool monitorPasswd = true;
    bool playbackPasswd = true;
    // The alarm configuration's input and output counts.
    int diCount = 4;
    int doCount = 2;
    // The alarm rules, numbered as listed; none: a rule of each event form.
    struct AlarmEvent {
        std::string source;  // a source word ("di", "camera_motion", "system_all")
        int sourceArg = 0;
        std::string action;  // an action word ("do", "camera_zoomin")
        int actionArg = 0;
        std::string mask;  // "Camera Motion -> Camera PTZ" events
    };
    struct AlarmRule {
        int no = 0;
        std::string desc;
        std::string type;  // a type word ("di_to_do")
        std::vector<AlarmEvent> events;
    };
    std::vector<AlarmRule> alarmRules;

    // The documents as the device keeps them, by part ("all", or "dvr",
    // "user" and "alarm"), and what they were built from: a change of the
    // model they depend on builds them anew.
    std::map<std::string, std::string> parts;
    std::string builtFrom;
    // The last well-formed upload of each part, the whole request body.
    std::map<std::string, std::string> uploads;
};

// Everything one simulated DVR knows about itself. Route files read and
// change it under the server's lock; tests and the admin port change it to
// steer the device.
struct DeviceState {
    std::string name = "DVR";
    // Credentials the device accepts; "basic", "digest" or "both" challenges.
    std::string user = "admin";
    std::string password = "admin";
    std::string auth = "basic";

    std::string apiVersion = "7.43";  // "a.b" as the device tells it
    std::string product = "hx1600";
    std::string firmware = "3.10.00";
    int channels = 16;
    double uptime = 86400.5;
    bool ethernet = true;
    std::string mac = "00:1C:4A:00:00:01";
    // The DI/DO counts the DVR may be set to, "none" first; the last pair is
    // what it has.
    std::vector<std::pair<int, int>> dido = {{0, 0}, {4, 4}};
    std::string userType = "admin";
    bool expireEnabled = false;
    int expireDiff = 30;
    // "auto": "1"/"0" below API 5.61 and "enable"/"disable" from it on;
    // "numeric" or "word" force one spelling.
    std::string expireSpelling = "auto";
    std::string monitorOption = "mpeg-4";
    std::string setupOption = "enable";

    std::vector<Camera> cameras;
    // "preset" or "max_preset": how the PTZ status names the preset count.
    std::string presetAttribute = "preset";
    // The "RIZOD-Result" of control commands; none: the header is left out.
    std::optional<int> resultCode = 0;
    // Dates of the plain-text date list: "long" YYYY-MM-DD or "short" YYMMDD.
    std::string legacyDateFormat = "long";

    // Snapshots served so far; each picture carries the count before it as
    // its frame counter, so every request gets a new picture.
    int snapshots = 0;

    CalendarSpec calendar;
    EventLogSetup eventLog;
    HealthSetup health;
    std::vector<std::vector<RecordedDay>> recordings;  // per camera

    LiveSettings live;
    RecordingSetup recording;
    ConfigTreeSetup configTree;

    // The API version as a number, "a.b" read as a x 100 + b.
    int ApiNumber() const;
    // Devices below 1.32 serve the plain-text time-map pages, the others the
    // XML time map.
    bool LegacyTimemap() const { return ApiNumber() < 132; }

    // Fills missing camera names and models and rebuilds the calendar.
    void Normalize();
    void BuildCalendar();
    const RecordedDay* FindDay(int camera, int year, int month, int day) const;
};

// Event records (128 bytes) as this simulator writes them into the data flow
// and reads them back in the message query: byte 0 log type (0 Info,
// 1 Warn, 2 Error, 3 Timestamp Error), byte 1 event source (0 None,
// 1 Extended, 2 System, 3 Device, 4 Disk, 5 Alarm, 6 Recording file, 7 POS),
// byte 2 camera, byte 3 reserved, bytes 4..127 the content text (UTF-8,
// padded with zeros).
constexpr std::size_t kEventRecordSize = 128;
std::array<unsigned char, kEventRecordSize> MakeEventRecord(int logType, int source, int camera, const std::string& content);

// The words a device uses for log types and event sources.
const char* LogTypeWord(int logType, bool chinese);
const char* EventSourceWord(int source, bool chinese);

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
long DaysFromCivil(int y, int m, int d);
void CivilFromDays(long z, int& y, int& m, int& d);

// "YYYY-MM-DD" into its parts; false when it is no such date.
bool ParseIsoDate(const std::string& text, int& year, int& month, int& day);

}  // namespace dvrsim
