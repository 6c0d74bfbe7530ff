// The DVR's model, video signal and audio counts, and its cameras in the
// three layouts: one flat "cam" element per camera below 1.40 (in the "dvr"
// part below 1.30, under "dvrinfo" from 1.30), and from 1.40 one "cam" under
// "dvrinfo\camera" with its recording, schedule, motion, mask and on-screen
// display settings.
#include <string>

#include "config/ConfigTree.h"

namespace dvrsim::config {

namespace {

// A motion area with every cell of the left half in use: 300 hexadecimal
// characters, as the motion editor reads them.
std::string MotionMask() {
    std::string mask;
    for (int row = 0; row < 15; ++row) mask += "FF00FF00FF00FF00FF00";
    return mask;
}

// Every hour of the week on.
std::string WeekHours() { return std::string(7 * 24, '1'); }

std::string Number(std::size_t camera) { return std::to_string(camera + 1); }

void FlatCamera(pugi::xml_node cam, const TreeParts& parts, std::size_t index, const Camera& camera) {
    const bool events = parts.Api() >= 130;
    Set(cam, "no", Number(index));
    Set(cam, "name", camera.name);
    Set(cam, "model", camera.model);
    Set(cam, "enable", "1");
    // Below 1.40 the resolution is stored as its index in the product's list.
    Set(cam, "resxy", "1");
    Set(cam, "quality", events ? "3" : "80");
    Set(cam, "frate", "30");
    if (events) {
        Set(cam, "motion", "1");
        Set(cam, "di", "0");
        Set(cam, "event_rec_mode", "frate_no_rec");
        Set(cam, "event_high_frate", "0.0");
        Set(cam, "event_low_frate", "5");
        Set(cam, "save_disk_space", "disable");
    }
    Set(cam, "srate", "5");
    Set(cam, "prerec", "5");
    Set(cam, "postrec", "10");
    Set(cam, "sign", "0");
    Set(cam, "osdtime", "0");
    Set(cam, "osdname", "2");
    Set(cam, "week_hour", WeekHours());
    Set(cam, "sensor", MotionMask());
}

void TreeCamera(pugi::xml_node cam, const TreeParts& parts, std::size_t index, const Camera& camera) {
    const int api = parts.Api();
    const std::string cls = CameraClass(camera.model);
    Set(cam, "no", Number(index));
    Set(cam, "name", camera.name);
    Set(cam, "model", camera.model);
    Set(cam, "stat", cls == "Null Camera" ? "disable" : "enable");

    pugi::xml_node recording = Child(cam, "recording");
    Set(Child(recording, "quality"), "level", "high");
    pugi::xml_node resolution = Child(recording, "resolution");
    Set(resolution, "resxy", "704*480");
    if (api >= 141) Set(resolution, "list", "352*240,704*240,704*480");
    if (parts.Generation4()) {
        Set(Child(recording, "codec"), "type", "H.264");
        // The second codec names no default: devices leave it out where the
        // codec has one resolution to speak of.
        pugi::xml_node list = Child(recording, "codec_list");
        pugi::xml_node h264 = Child(list, "codec");
        Set(h264, "name", "H.264");
        Set(h264, "res_list", "352*240,704*240,704*480");
        Set(h264, "default", "704*480");
        pugi::xml_node mpeg4 = Child(list, "codec");
        Set(mpeg4, "name", "MPEG4");
        Set(mpeg4, "res_list", "352*240,704*240");
        pugi::xml_node mjpeg = Child(list, "codec");
        Set(mjpeg, "name", "MJPEG");
        Set(mjpeg, "res_list", "352*240");
        Set(mjpeg, "default", "352*240");
    }
    Set(Child(recording, "signature"), "stat", "disable");
    Set(Child(recording, "save_disk_space"), "stat", "disable");

    pugi::xml_node schedule = Child(cam, "schedule");
    Set(Child(schedule, "week"), "hour", WeekHours());
    pugi::xml_node rates = Child(schedule, "frame_rate");
    Set(Child(rates, "fully"), "frate", "max");
    pugi::xml_node event = Child(rates, "event");
    Set(event, "motion", "enable");
    Set(event, "di", "disable");
    Set(Child(event, "occur"), "frate", "max");
    pugi::xml_node quiet = Child(event, "not_occur");
    Set(quiet, "frate", "5");
    Set(quiet, "mode", "pre_post_rec");
    Set(quiet, "prerec", "5");
    Set(quiet, "postrec", "10");

    pugi::xml_node motion = Child(cam, "motion");
    Set(Child(motion, "sensitive"), "level", "5");
    Set(Child(motion, "sensor"), "mask", MotionMask());
    pugi::xml_node mask = Child(cam, "mask");
    Set(mask, "status", "disable");
    Set(mask, "sensitive", "3");
    pugi::xml_node osd = Child(cam, "osd");
    Set(osd, "time", "top-left");
    Set(osd, "name", "bottom-left");
    if (cls != "Analog" && cls != "Null Camera") Set(Child(cam, "ip"), "addr", "192.168.1." + std::to_string(100 + index));

    if (parts.Generation4()) {
        pugi::xml_node fps = Child(cam, "fps");
        Set(fps, "list", "0,30,15,10,5,1");
        Set(fps, "occur_def", "0");
        Set(fps, "not_occur_def", "5");
    }
    if (api >= 740) {
        pugi::xml_node preSeconds = Child(cam, "pre_rec_sec");
        Set(preSeconds, "list", "0,1,2,3,4,5");
        Set(preSeconds, "def", "5");
        pugi::xml_node preRates = Child(cam, "pre_rec_fps");
        Set(preRates, "list", "0,1,5,10");
        Set(preRates, "def", "1");
        pugi::xml_node postSeconds = Child(cam, "post_rec_sec");
        Set(postSeconds, "list", "0,5,10,30,60");
        Set(postSeconds, "def", "10");
        Set(Child(cam, "no_event_pre_record"), "format", "muti-select");
    }
}

}  // namespace

void ModelSection(TreeParts& parts) {
    const DeviceState& s = parts.State();
    // The leading number of the model text is the DVR's camera count.
    pugi::xml_node model = parts.Dvr().append_child("model");
    Set(model, "model", std::to_string(s.channels) + "CH");
    Set(model, "product", s.product);
    if (parts.Whole()) Set(parts.Dvr().append_child("signal"), "format", s.configTree.signalFormat);
    if (parts.Api() >= 141) {
        pugi::xml_node audio = parts.Dvr().append_child("audio");
        Set(audio, "onboard_count", std::to_string(s.configTree.onboardAudio));
        Set(audio, "card_count", std::to_string(s.configTree.cardAudio));
    }
}

void CameraSection(TreeParts& parts) {
    const DeviceState& s = parts.State();
    if (parts.Api() < 140) {
        for (std::size_t c = 0; c < s.cameras.size(); ++c)
            FlatCamera(parts.Dvr().append_child("cam"), parts, c, s.cameras[c]);
        return;
    }
    pugi::xml_node camera = parts.Dvr().append_child("camera");
    for (std::size_t c = 0; c < s.cameras.size(); ++c) TreeCamera(camera.append_child("cam"), parts, c, s.cameras[c]);
}

}  // namespace dvrsim::config
