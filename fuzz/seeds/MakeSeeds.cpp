// Writes the generated seeds of every fuzz target: device replies and a live
// data flow as the simulator sends them, and files as the system's own
// writers make them. Usage: velmora_fuzz_seeds OUTPUT-FOLDER
//
// The committed corpus (fuzz/corpus) holds the hand-made and regression
// inputs; these seeds add what is easier to make than to keep.
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "DvrServer.h"
#include "FuzzKeys.h"
#include "FuzzSupport.h"
#include "LiveHub.h"
#include "RecordingMedia.h"
#include "qenodvr-client/libqenodvr/PositionTable.h"
#include "dorvex/vq5/CVQ5WriteFile.h"
#include "dorvex/vq5/CVideoCodec.h"
#include "libcms/config/ProfileInfo.h"
#include "libcms/config/ServerXml.h"
#include "libcms/config/VelmoraXml.h"

namespace fs = std::filesystem;

namespace {

// Collects seeds from two sources: replies fetched over HTTP from simulated DVRs started in this
// process, and files saved to a scratch folder and read back. Each generator starts the devices or
// writers it needs, so they share no state but the output root g_out, which main must set before
// the first of them runs. All seeds end in Write, which gives each target its own folder below
// that root. For targets with several parsers, WriteSelected puts a selector byte in front, and
// its value has to match the target's switch.
fs::path g_out;

// Tries the target's own name and the name with "_memory" added, and skips the second unless the
// set lists the target. So "arranged" for fuzz_pos_cfg lands in fuzz_pos_cfg and in
// fuzz_pos_cfg_memory, while a fuzz_event_log seed is written once. A seed of the same name is
// replaced.
void Write(const std::string& target, const std::string& name, const std::string& bytes) {
    // A file target's parser also has a target reading from memory; both
    // start from the same files.
    static const std::set<std::string> kWithMemoryTwin = {"fuzz_server_xml", "fuzz_profiles_xml",
                                                          "fuzz_profile_package", "fuzz_pos_cfg",
                                                          "fuzz_legacy_server_list"};
    for (const std::string& t : {target, target + "_memory"}) {
        if (t != target && !kWithMemoryTwin.count(target)) continue;
        fs::path dir = g_out / t;
        fs::create_directories(dir);
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
}

// A seed of a target that picks its parser with the first byte.
void WriteSelected(const std::string& target, const std::string& name, char selector, const std::string& body) {
    Write(target, name, std::string(1, selector) + body);
}

// Ends the whole run on a transport error or any status but 200, so that an error page is never
// stored as a seed.
std::string Get(httplib::Client& client, const std::string& path) {
    httplib::Result r = client.Get(path);
    if (!r || r->status != 200) {
        std::fprintf(stderr, "seed request failed: %s\n", path.c_str());
        std::exit(1);
    }
    return r->body;
}

// Gives a running device with four cameras, three calendar days ending on 2024-03-10 and six event
// records. The queries below ask for ymd=240310, the last of those days, so the date here and
// there must change together. The caller has to keep the returned pointer for as long as its
// client sends requests.
std::unique_ptr<dvrsim::DvrServer> StartDvr(const std::string& api) {
    dvrsim::DeviceState state;
    state.apiVersion = api;
    state.channels = 4;
    state.calendar.end = "2024-03-10";
    state.calendar.days = 3;
    state.eventLog.records = 6;
    state.Normalize();
    auto dvr = std::make_unique<dvrsim::DvrServer>(state);
    std::string error;
    if (!dvr->Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        std::exit(1);
    }
    return dvr;
}

// The port is asked from the running server, so several simulators can be up at once. The read
// timeout turns a silent server into a failed request after ten seconds instead of a hang.
httplib::Client Connect(const dvrsim::DvrServer& dvr) {
    httplib::Client client("127.0.0.1", dvr.Port());
    client.set_basic_auth("admin", "admin");
    client.set_read_timeout(std::chrono::seconds(10));
    return client;
}

// Frame replies of both recording generations, with each kind of INFO
// record, a masked frame, audio and the end.
void PlaybackReplies() {
    for (const char* api : {"5.61", "7.43"}) {
        dvrsim::DeviceState state;
        state.apiVersion = api;
        state.channels = 4;
        state.calendar.end = "2024-03-10";
        state.calendar.days = 1;
        // Cameras 0 to 2 get INFO kinds 0 to 2 and camera 3 gets kind 3 along with the mask and
        // audio, so one request per camera covers the four kinds.
        for (int camera = 0; camera < 3; ++camera) state.recording.EditCamera(camera).info = camera;
        state.recording.EditCamera(3) = dvrsim::RecordingCamera{.info = 3, .mask = true, .audio = "g726", .status = 0x1011};
        state.Normalize();
        dvrsim::DvrServer dvr(state);
        std::string error;
        if (!dvr.Start(&error)) {
            std::fprintf(stderr, "simulator: %s\n", error.c_str());
            std::exit(1);
        }
        httplib::Client client = Connect(dvr);
        // The first generation's queries separate with a literal '+'.
        client.set_url_encode(false);
        // Decides both the query form and the selector: 5.61 is asked through crp with '+' between
        // the fields and stored for ParseCrpReply (0), 7.43 through crp2 with '&' and stored for
        // ParseCrp2Reply (2).
        const bool second = std::string(api) == "7.43";
        for (int camera = 0; camera < 4; ++camera) {
            const std::string cam = std::to_string(camera);
            if (!second) {
                WriteSelected("fuzz_playback_replies", "crp-info" + cam, 0,
                              Get(client, "/qaxil/crp/seek?dir=NEXT+cam=00" + cam + "+ymd=240310+hms=00-00-00+daylight=out"));
            } else {
                const std::string first =
                    Get(client, "/qaxil/crp2?control=seek&dir=NEXT&cam=00" + cam + "&ymd=240310&hms=00-00-00&daylight=out&cap=3");
                WriteSelected("fuzz_playback_replies", "crp2-cam" + cam, 2, first);
            }
        }
        // The only recorded day is 2024-03-10, so seeking forward from 2030-01-01 finds no frame
        // and brings the end reply.
        if (second) {
            WriteSelected("fuzz_playback_replies", "crp2-end", 2,
                          Get(client, "/qaxil/crp2?control=seek&dir=NEXT&cam=000&ymd=300101&hms=00-00-00&daylight=out&cap=3"));
        }
    }
}

// The file list of a day and key frames whose sequence headers give sizes.
void RecordReplies() {
    auto dvr = StartDvr("7.43");
    httplib::Client client = Connect(*dvr);
    // These queries separate their fields with '+' too, which has to go out unescaped.
    client.set_url_encode(false);
    WriteSelected("fuzz_record_replies", "filelist-day", 0,
                  Get(client, "/qaxil/crp/listfile?cam=000+ymd=240310+from=00-00-00+to=23-59-59"));
    // Camera 1 and a single hour, against camera 0 and the whole day above, give a second list
    // with other bounds.
    WriteSelected("fuzz_record_replies", "filelist-hour", 0,
                  Get(client, "/qaxil/crp/listfile?cam=001+ymd=240310+from=08-00-00+to=08-59-59"));
    for (auto [w, h] : {std::pair{176, 120}, std::pair{704, 480}}) {
        // A size for which no frame comes back is left out without failing the run, so a mpeg4-key
        // seed can be absent.
        auto key = dvrsim::RecordingMedia::Video("mpeg4", 0, w, h, 10, 0);
        if (!key) continue;
        WriteSelected("fuzz_record_replies", "mpeg4-key-" + std::to_string(w), 1,
                      std::string(key->begin(), key->end()));
    }
}

// Fetches everything first, from a 7.43 and a 1.31 device running side by side, and then hands the
// same replies to several targets. The selectors follow the case labels of each target and differ
// between them: the 7.43 dates are 2 for fuzz_dvr_replies but 3 for fuzz_info_replies. Whoever
// renumbers a switch there must renumber the calls here.
void DeviceReplies() {
    auto dvr = StartDvr("7.43");
    httplib::Client client = Connect(*dvr);
    std::string product = Get(client, "/qaxil/info/productinfo.php");
    std::string dates = Get(client, "/qaxil/device/storage?type=timemap&control=date-query");
    std::string hours = Get(client, "/qaxil/device/storage?type=timemap&control=hour-query&camera=0&ymd=240310");
    std::string ptz = Get(client, "/qaxil/misc/ptz?channel=0&command=status");
    std::string config = Get(client, "/qaxil/config/get-config.php?config=all");
    std::string names = Get(client, "/class/fun_camname.php");
    std::string log = Get(client, "/qaxil/device/storage?type=log&control=log-view-all&ymd=240310&language=eng");
    // The query's body is a record of 128 zero bytes, built with an explicit length because the
    // text would otherwise end at its first zero.
    httplib::Result message = client.Post("/qaxil/device/storage?type=log&control=message-query&language=eng",
                                           std::string(128, '\0'), "application/octet-stream");
    // Unlike Get, a refused message query does not stop the run; the seed then holds the selector
    // byte alone.
    std::string messageText = message && message->status == 200 ? message->body : std::string();

    auto legacy = StartDvr("1.31");
    httplib::Client old = Connect(*legacy);
    std::string legacyDates = Get(old, "/lib/php/fun_date.php");
    std::string legacyHours = Get(old, "/lib/php/fun_hour.php?camno=000&ymd=240310");
    std::string legacyMinutes = Get(old, "/lib/php/fun_scanmap.php?camno=000&ymd=240310&hour=10");
    std::string legacyConfig = Get(old, "/qaxil/config/get-config.php?config=all");

    WriteSelected("fuzz_dvr_replies", "product", 0, product);
    WriteSelected("fuzz_dvr_replies", "legacy-dates", 1, legacyDates);
    WriteSelected("fuzz_dvr_replies", "dates", 2, dates);
    WriteSelected("fuzz_dvr_replies", "legacy-hours", 3, legacyHours);
    WriteSelected("fuzz_dvr_replies", "hours", 4, hours);
    WriteSelected("fuzz_dvr_replies", "legacy-minutes", 5, legacyMinutes);
    WriteSelected("fuzz_dvr_replies", "ptz", 6, ptz);
    WriteSelected("fuzz_dvr_replies", "message", 7, messageText);
    WriteSelected("fuzz_dvr_replies", "camera-model", 8, config);
    WriteSelected("fuzz_dvr_replies", "date-text", 9, "2024-03-10");

    // The whole configuration read as 7.43 (0xE0) and as 1.41 (0x40).
    WriteSelected("fuzz_setup_replies", "tree-743", static_cast<char>(0xE0), config);
    WriteSelected("fuzz_setup_replies", "tree-141", static_cast<char>(0x40), legacyConfig);
    // The 7.43 tree through the record members, as 7.43 (7) and as 6.20 (2).
    WriteSelected("fuzz_setup_records", "tree-743", 7, config);
    WriteSelected("fuzz_setup_records", "tree-743-as-620", 2, config);
    std::string rules;
    // The rule sets are numbered 1 to 10000 without gaps, each with one rule, to show the readers
    // a list far longer than the simulator's own.
    for (int i = 1; i <= 10000; ++i) {
        rules += "<rule_set_list no=\"" + std::to_string(i) +
                 "\" type=\"anything_to_email\"><rule_list><rule no=\"1\" source_type=\"di\"/></rule_list>"
                 "</rule_set_list>";
    }
    WriteSelected("fuzz_setup_records", "ten-thousand-rules", 7,
                  "<supervision version=\"7.43\"><dvrinfo><alarm>" + rules + "</alarm></dvrinfo></supervision>");

    // Generation 2 and 3 trees through RemoteSetup's members: the 1.31 tree
    // as 1.31 (4) and as 1.42 (8), and a 1.20 device's parts in the
    // three-part layout (16).
    WriteSelected("fuzz_setup_records3", "tree-131", 4, legacyConfig);
    WriteSelected("fuzz_setup_records3", "tree-131-as-142", 8, legacyConfig);
    {
        // Inside this block, client means the 1.20 device and hides the 7.43 one outside.
        auto split = StartDvr("1.20");
        httplib::Client client = Connect(*split);
        for (const char* part : {"dvr", "user", "alarm"})
            WriteSelected("fuzz_setup_records3", std::string("part-120-") + part, 16,
                          Get(client, std::string("/qaxil/config/get-config.php?config=") + part));
        auto tree142 = StartDvr("1.42");
        httplib::Client client142 = Connect(*tree142);
        WriteSelected("fuzz_setup_records3", "tree-142", 8, Get(client142, "/qaxil/config/get-config.php?config=all"));
    }

    WriteSelected("fuzz_info_replies", "product", 0, product);
    WriteSelected("fuzz_info_replies", "camera-names", 1, names);
    WriteSelected("fuzz_info_replies", "legacy-dates", 2, legacyDates);
    WriteSelected("fuzz_info_replies", "dates", 3, dates);
    WriteSelected("fuzz_info_replies", "legacy-hours", 4, legacyHours);
    WriteSelected("fuzz_info_replies", "hours", 5, hours);

    // The first line is the path to look up, with backslashes between its steps; the document
    // starts after the line break.
    Write("fuzz_xml_path", "product", "supervision\\dvr\\dido\\pair\n" + product);
    Write("fuzz_xml_path", "hours", "supervision\\hour\n" + hours);
    // The first byte sets the piece size in that target: 0x10 is 16, so the log is fed in pieces
    // of 1 + 16 * 16 = 257 bytes.
    Write("fuzz_event_log", "log", std::string(1, '\x10') + log);
}

// A data flow with no camera played: the status packet, then an event text
// in each language, a notice, the four analytics packets and a new status.
void LiveFlow() {
    auto dvr = StartDvr("7.43");
    httplib::Client client = Connect(*dvr);
    // The hello comes first because its reply header holds the value that the open request must
    // send back as HX-Auth.
    httplib::Result hello = client.Get("/qaxil/crm/hello");
    if (!hello) std::exit(1);
    // The flow's parameters as clients send them.
    httplib::Headers headers = {{"HX-Auth", hello->get_header_value("CRM-Hello-Auth")},
                                {"Quality", "0"},
                                {"Bandwidth", "512000"},
                                {"Language", "eng"},
                                {"Stream-Mode", "bandwidth"},
                                {"HX-KeepAlive", "1"}};
    std::string flow;
    bool queued = false;
    auto started = std::chrono::steady_clock::now();
    httplib::Request request;
    request.method = "POST";
    request.path = "/qaxil/crm/dataflow/open";
    request.headers = headers;
    // Runs for each part of the body as it arrives, and returning false ends the otherwise
    // open-ended request.
    request.content_receiver = [&](const char* data, std::size_t size, uint64_t, uint64_t) {
        flow.append(data, size);
        // The events are sent once, after the first bytes have come in. By then the flow is known
        // to be open, so they arrive behind the opening status packet.
        if (!queued) {
            queued = true;
            dvrsim::LiveHub& live = dvr->Live();
            live.SendEventText(0, 5, "Alarm input 1");
            live.SendEventText(2, 4, "Disk full", true);
            live.SendEventNotice(1, 3, 2, "Video loss");
            for (uint8_t type : {8, 9, 16, 17}) live.SendAnalytics(type, 1);
            live.SetStatusWord(1, 0x5);
        }
        // Stops at 6000 bytes or after three seconds, whichever comes first. The time is looked at
        // only when data arrives; on a silent flow the client's read timeout ends the wait.
        return flow.size() < 6000 && std::chrono::steady_clock::now() - started < std::chrono::seconds(3);
    };
    // The result is not checked, since a receiver that stops the flow makes the request count as
    // cancelled even when all went well.
    client.send(request);
    // Chunk sizes 0x0010 and 0x4000: packets split in many pieces, and whole.
    Write("fuzz_live_flow", "flow-small-chunks", std::string("\x00\x0f", 2) + flow);
    // 0x3fff is 16383, and the target adds one, so a flow of up to 16384 bytes is fed in a single
    // piece.
    Write("fuzz_live_flow", "flow-whole", std::string("\x3f\xff", 2) + flow);
}

// A file that cannot be opened gives an empty string, so callers check the save before they read.
std::string ReadBack(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes three small recordings in turn to one scratch path: signed, unsigned, and signed with
// scrambling. Each is stored for both vq5 targets, whole and cut to two thirds of its length, so
// 900 bytes would leave 600.
void Recordings() {
    struct Kind {
        const char* name;
        bool sign;
        int scramble;  // -1: a plain video stream
    };
    for (Kind kind : {Kind{"signed", true, -1}, Kind{"unsigned", false, -1}, Kind{"scrambled", true, 2}}) {
        fs::path path = fuzz::ScratchDir() / "seed.vq5";
        {
            // The writer gets a fixed clock instead of the real one, set 5000 below the first
            // frame's time, so its times do not depend on when the seeds are made.
            CVQ5WriteFile writer(path.c_str(), [] { return 1700000035000ull; });
            writer.SetKeys(fuzz::Vq5FuzzKeys());
            if (kind.sign && !writer.SetDS(17, 2000)) std::exit(1);
            auto* codec = new CVideoCodec(9);
            codec->Init(352, 240);
            bool opened = kind.scramble < 0 ? writer.video_stream_open(0, codec)
                                            : writer.scrambled_video_stream_open(0, codec, kind.scramble, nullptr);
            if (!opened) std::exit(1);
            writer.SetCameraName("Gate");
            writer.WriteHeader();
            // Twelve frames, 500 apart in time, with the flag from i % 4 set on frames 0, 4 and 8.
            // Payloads grow from 40 to 51 bytes and are filled with 'a' to 'l', so each frame can
            // be told from the others by length and content.
            for (int i = 0; i < 12; ++i) {
                std::string payload(40 + i, static_cast<char>('a' + i));
                writer.PushFrame(1700000040000ull + static_cast<uint64_t>(i) * 500, 0, i % 4 == 0, 0,
                                 reinterpret_cast<const uint8_t*>(payload.data()), static_cast<int>(payload.size()));
            }
            writer.WriteClose();
        }
        // The writer is closed and out of scope here, so this reads the finished file before the
        // next kind reuses the path.
        std::string bytes = ReadBack(path);
        for (const char* target : {"fuzz_vq5_read", "fuzz_vq5_check"}) {
            Write(target, kind.name, bytes);
            // A copy cut in the middle of its data, as of a recording in progress.
            Write(target, std::string(kind.name) + "-cut", bytes.substr(0, bytes.size() * 2 / 3));
        }
    }
}

// Saves filled-in settings with the system's own writers and reads the results back, so that the
// seeds follow the format those writers produce. The profile image needs no file, and the profile
// list is spelled out as text.
void ConfigurationFiles() {
    auto config = std::make_unique<CMS_CONFIG>();
    config->HEADER.VERSION = "Velmora-2.30";
    for (int k = 0; k < 2; ++k) {
        DVR_CONFIG& d = config->DVR[static_cast<std::size_t>(k)];
        d.UUID = "uuid-" + std::to_string(k);
        d.NAME = "Lobby " + std::to_string(k);
        d.IP = "127.0.0.1";
        d.PORT = 18081 + k;
        d.USER_NAME = "admin";
        d.CAM_COUNT = 2;
        d.DI_COUNT = 1;
        d.DO_COUNT = 1;
        d.CAM_NAME[0] = "Gate";
        d.EXT_MSG[0][1] = "call the guard";
    }
    // One entry, so that the first backup schedule has camera settings to write.
    config->BACKUP_SCHEDULE[0].CAMERA_SETTINGS.resize(1);
    fs::path server = fuzz::ScratchDir() / "server.xml";
    if (!SaveDataToXml(server.string(), config.get())) std::exit(1);
    Write("fuzz_server_xml", "two-dvrs", ReadBack(server));

    auto set = std::make_unique<CMS_CONFIG_SET>();
    fs::path velmora = fuzz::ScratchDir() / "Velmora.xml";
    if (SaveConfigSetToXml(velmora.string(), set.get()) != cms::ConfigSetSave::Written) std::exit(1);
    Write("fuzz_velmora_xml", "default", ReadBack(velmora));

    PROFILE_INFO info;
    info.VERSION = "Velmora-2.30";
    info.PROFILE_NAME = "Front desk";
    info.AUTO_LOGIN = 1;
    cms::ProfileInfoImage image = cms::ProfileInfoToImage(info);
    Write("fuzz_list_file", "front-desk", std::string(image.begin(), image.end()));

    // The autologin element names the first profile and stands between the two, so a reader meets
    // it before the list is complete. The second name contains a path step instead of a plain
    // folder name.
    Write("fuzz_profiles_xml", "autologin",
          "<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/><PROFILE NAME=\"Front desk\"/>"
          "<autologin profile=\"Front desk\" type=\"1\"/><PROFILE NAME=\"../x\"/></EMAP>");

    qenodvr::PositionTable table;
    // Two entries are set so that the seed is more than a freshly made table.
    table.SetSplitType(3, 9);
    table.SetArrangement(3, 0, 5);
    fs::path pos = fuzz::ScratchDir() / "pos.cfg";
    if (!table.Save(pos)) std::exit(1);
    Write("fuzz_pos_cfg", "arranged", ReadBack(pos));
}

}  // namespace

// Returns 2 on wrong usage, whereas a generator that cannot go on exits with 1.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora_fuzz_seeds OUTPUT-FOLDER\n");
        return 2;
    }
    g_out = argv[1];
    // Set before any generator runs, and over an existing value, so that code which looks up the
    // user's configuration folder finds the scratch folder instead.
    setenv("XDG_CONFIG_HOME", fuzz::ScratchDir().c_str(), 1);
    DeviceReplies();
    PlaybackReplies();
    RecordReplies();
    LiveFlow();
    Recordings();
    ConfigurationFiles();
    std::printf("seeds written to %s\n", g_out.c_str());
    return 0;
}
