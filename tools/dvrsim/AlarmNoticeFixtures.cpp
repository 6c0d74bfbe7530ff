/*
 * Builds three ready-made device states for trying alarm notices, each in two steps:
 * AlarmNoticeDvr makes the plain device, then AlarmNoticeEdits appends the sender and notice
 * settings to its list of tree edits. The caller passes the root element, because the same
 * settings sit below "alarm" in one document layout and below "alarminfo" in the other. The states
 * come back by value and share nothing.
 */
#include "AlarmNoticeFixtures.h"

#include <string>
#include <vector>

namespace dvrsim::fixtures {
namespace {

// The three notices and the senders, as edits of the tree below `part`
// ("alarm" of the split documents, "alarminfo" of the whole one).
void AlarmNoticeEdits(DeviceState& s, const std::string& part, const std::string& baud) {
    auto& edits = s.configTree.edits;
    const std::string email = part + "\\email";
    edits.push_back({email, "passwd", std::string("pa!ss")});
    edits.push_back({part + "\\sms", "baudrate", baud});
    struct Notice {
        const char* duration;
        const char* cam;
        const char* di;
        const char* syserr;
        const char* syswarn;
        const char* mail;
        const char* ftp;
        const char* sms;
        const char* mailto1;
        const char* smsto1;
    };
    const Notice notices[] = {
        {"10", "0010000000000000", "1000000000000000", "0", "0", "1", "0", "0", "guard@dvr.test", ""},
        {"30", "0100000000000001", "0000100000000000", "1", "0", "0", "0", "1", "", "+886912345678"},
        {"5", "0000000000000000", "0000000000000000", "0", "1", "0", "1", "0", "", ""},
    };
    // Paths count from 0 while "no" counts from 1, so the second notice is part\alarm#1 with "no"
    // 2. The loop adds 3 x 12 = 36 edits to the two made above.
    for (int n = 0; n < 3; ++n) {
        const Notice& v = notices[n];
        const std::string path = part + "\\alarm#" + std::to_string(n);
        const std::pair<const char*, const char*> values[] = {
            {"no", n == 0 ? "1" : n == 1 ? "2" : "3"}, {"duration", v.duration}, {"cam", v.cam}, {"di", v.di},
            {"syserr", v.syserr}, {"syswarn", v.syswarn}, {"mail", v.mail}, {"ftp", v.ftp}, {"sms", v.sms},
            {"voicedialer", "0"}, {"mailto1", v.mailto1}, {"smsto1", v.smsto1}};
        for (const auto& [attr, value] : values) edits.push_back({path, attr, std::string(value)});
    }
}

// `di` fills both numbers of the second pair, so 4 gives {0, 0}, {4, 4}.
DeviceState AlarmNoticeDvr(const char* api, const char* firmware, std::vector<std::string> models, int di) {
    DeviceState s;
    s.apiVersion = api;
    s.product = "kp";
    s.firmware = firmware;
    s.channels = static_cast<int>(models.size());
    s.dido = {{0, 0}, {di, di}};
    // The channel count has to be set before this call and the models after it, since the loop
    // below indexes s.cameras up to that count.
    s.Normalize();
    for (std::size_t c = 0; c < models.size(); ++c) s.cameras[c].model = models[c];
    return s;
}

}  // namespace

DeviceState AlarmNotices125() {
    DeviceState s = AlarmNoticeDvr("1.25", "3612.01", {"HX31", "HX31", "HX31", "HX31"}, 4);
    AlarmNoticeEdits(s, "alarm", "19200");
    return s;
}

DeviceState AlarmNotices131() {
    DeviceState s = AlarmNoticeDvr("1.31", "3805.02", std::vector<std::string>(8, "HX31"), 8);
    AlarmNoticeEdits(s, "alarminfo", "38400");
    s.configTree.edits.push_back({"alarminfo\\ftp", "passive_mode", std::string("1")});
    return s;
}

DeviceState AlarmNotices142() {
    std::vector<std::string> models(16, "HX31");
    // Indexes count from 0, so 4 and 8 are the channels 5 and 9.
    models[4] = "Null Camera";
    models[8] = "Null Camera";
    DeviceState s = AlarmNoticeDvr("1.42", "4031.20", models, 16);
    AlarmNoticeEdits(s, "alarminfo", "115200");
    return s;
}

}  // namespace dvrsim::fixtures
