/*
 * Decides what one logged event leads to: text lines, table rows, notices and popup flags. It
 * carries out none of it; everything is collected in the returned decision. DecideLogEvent builds
 * a Decider for the one call, and Run hands the event to Device or Station by its kind. Those fill
 * out_ through the small helpers Row, ConnectRow, CameraRow, Notice and Write, and Run works out
 * popupDue at the end from what they left there.
 */
#include "qenodvr-client/libqenodvr/events/LogEventDecision.h"

#include "qenodvr-client/libqenodvr/events/StatusDiff.h"

namespace qenodvr {

namespace {

constexpr int kPopupOn = 1;        // ALARM_POPUP of an input or output: popup
constexpr int kPopupAttach = 2;    // ... and attach the extension message
constexpr int kCameraAttach = 8;   // ALARM_POPUP of a camera: attach the extension message

// Guards the per-channel arrays of a slot. Through the helpers below, a number out of range reads
// as switches off or an empty text.
bool IsChannel(int n) { return n >= 0 && n < cms::kMaxChannels; }

// Holds references to the call and the context, so it must not outlive them; DecideLogEvent uses
// it as a temporary within one expression.
class Decider {
public:
    Decider(const LogEventCall& call, const LogEventContext& context) : c_(call), x_(context) {
        // Without a slot the name stays empty, and lines and rows are still produced.
        if (x_.slot) name_ = x_.slot->NAME;
    }

    LogEventDecision Run() {
        switch (c_.kind) {
            case kLogDevice:
                Device();
                break;
            case kLogStation:
                Station();
                break;
            default:
                // Kind 2 is written nowhere; any other kind records nothing.
                return out_;
        }
        // Has to follow the handlers, which set popupFlag. Range option 0 asks for a nonzero value
        // and option 1 for a shown event; under any other option no popup is due.
        out_.popupDue = x_.popupsEnabled && out_.popupFlag == 1 &&
                        ((x_.rangeOption == 0 && c_.value != 0) || (x_.rangeOption == 1 && c_.shown != 0));
        return out_;
    }

private:
    // ALARM_POPUP and EXT_MSG of camera (source 0), input (1) or output (2) n.
    int32_t PopupSwitch(int source, int n) const {
        return x_.slot && IsChannel(n) ? x_.slot->ALARM_POPUP[source][n] : 0;
    }
    std::string ExtMsg(int source, int n) const {
        return x_.slot && IsChannel(n) ? x_.slot->EXT_MSG[source][n] : std::string();
    }
    std::string Alias(int n) const { return x_.slot && IsChannel(n) ? x_.slot->ALIAS_NAME[n] : std::string(); }
    // Range option 0 lets every event through; under the others only shown events count.
    bool InRange() const { return c_.shown != 0 || x_.rangeOption == 0; }

    void Row(int camera, int type, const char* id, std::vector<platform::TextArg> args) {
        out_.lines.push_back({false, c_.dvr, camera, type, id, std::move(args)});
    }
    // The leading true sets these lines apart from those of Row. They carry camera -1 and type 0.
    void ConnectRow(const char* id, std::vector<platform::TextArg> args) {
        out_.lines.push_back({true, c_.dvr, -1, 0, id, std::move(args)});
    }
    // A kind-1 line about camera (input, output) n: DVR number, name, n + 1, alias.
    void CameraRow(int type, const char* id, int n, const std::string& alias) {
        // Inputs and outputs belong to no camera, so their lines carry -1. Numbers are stored from
        // 0 and shown from 1: input 2 of DVR 0 reads as input 3 of DVR 1.
        Row(type == kRowInput || type == kRowOutput ? -1 : c_.camera, type, id,
            {c_.dvr + 1, name_, n + 1, alias});
    }
    void Notice(int kind, int channel, const std::string& what) {
        out_.notices.push_back({NoticeText(x_.profileName, name_, what), kind, c_.dvr, channel});
    }
    // The parameters are what differs between rows; the DVR, camera, value, clock and remaining
    // texts are taken from the call.
    void Write(int eventClass, int param3, int param4, int start, int value2, const std::string& Value4, int popup) {
        out_.rows.push_back({eventClass, c_.code, param3, param4, start, c_.dvr, c_.camera, c_.value, value2, c_.text3,
                             Value4, c_.text1, c_.dvrClock, popup});
    }

    // Handles the events of a DVR's cameras, inputs and outputs. Apart from inputs and outputs,
    // each code ends in the one Write at the bottom, so a row is recorded even when no line is
    // shown.
    void Device() {
        const int cam = c_.camera;
        std::string Value4 = c_.text2;
        int popup = 0;
        // The popup switch of the camera for this event, with its extension
        // message when that is to be attached.
        const auto cameraPopup = [&](int32_t bit) {
            // Works on popup and Value4 by reference, so its result reaches that Write. With the
            // event's bit and kCameraAttach both set, the extension message replaces text2; with
            // the event's bit alone, text2 stays.
            const int32_t sw = PopupSwitch(0, cam);
            if (!(sw & bit)) return;
            popup = 1;
            if (sw & kCameraAttach) Value4 = ExtMsg(0, cam);
        };
        // With this switch off, or no slot, a motion event gives no popup, line or notice, only
        // its row.
        const bool motionSwitch = x_.slot && IsChannel(cam) && x_.slot->MOTION_ALARM[cam] != 0;

        switch (c_.code) {
            case kEventMotion:
                if (c_.on) {
                    // Not tied to InRange: the popup is flagged for the row here, and the range
                    // option is weighed for popupDue in Run.
                    if (motionSwitch) cameraPopup(kSwitchMotion);
                    if (motionSwitch && InRange()) {
                        CameraRow(kRowMotion, "IDS_119", cam, Alias(cam));
                        if (x_.alarmServer.ENABLE && x_.alarmServer.MOTION) {
                            Notice(kNoticeMotion, cam, "Motion Event Detected on " + Alias(cam));
                        }
                    }
                } else if (motionSwitch && InRange()) {
                    // The end of motion gives a line but neither a popup nor a notice.
                    CameraRow(kRowMotion, "IDS_120", cam, Alias(cam));
                }
                break;
            case kEventInput:
            case kEventOutput:
                Bits();
                // Bits writes a row for each changed bit, so returning here keeps the common Write
                // from adding another.
                return;
            case kEventAnalytics: {
                const char* id = AnalyticsTextId(c_.value);
                // A value without a text gives no line. The range option is not asked here, unlike
                // for the other camera events.
                if (id) CameraRow(kRowDetection, id, cam, Alias(cam));
                break;
            }
            case kEventNoSignal:
                // No motion switch is involved: the camera's popup switch alone decides.
                cameraPopup(kSwitchNoSignal);
                if (InRange()) {
                    CameraRow(kRowSignal, "IDS_125", cam, Alias(cam));
                    if (x_.alarmServer.ENABLE && x_.alarmServer.NO_SIGNAL) {
                        Notice(kNoticeNoSignal, cam, "No Signal on " + Alias(cam));
                    }
                }
                break;
            case kEventCaptureFail:
                cameraPopup(kSwitchCaptureFail);
                if (InRange()) CameraRow(kRowSignal, "IDS_126", cam, Alias(cam));
                break;
            case kEventCameraEnable:
                if (InRange()) CameraRow(kRowCamera, c_.on ? "IDS_129" : "IDS_130", cam, Alias(cam));
                break;
            case kEventSignalBack:
                if (InRange()) CameraRow(kRowSignalBack, "IDS_131", cam, Alias(cam));
                break;
            default:
                break;
        }
        // Bits sets this flag itself, since it never gets here.
        out_.popupFlag = popup;
        Write(kLogDevice, c_.subKind, c_.detail, c_.on, c_.shown, Value4, popup);
    }

    static const char* AnalyticsTextId(int value) {
        switch (value) {
            case 0x1000: return "IDS_160";
            case 0x2000: return "IDS_161";
            case 0x4000: return "IDS_162";
            case 0x8000: return "IDS_163";
            case 0x10000: return "IDS_164";
            case 0x20000: return "IDS_165";
            default: return nullptr;
        }
    }

    // Inputs (code 2) or outputs (code 3): one line and one row per changed bit.
    void Bits() {
        const bool inputs = c_.code == kEventInput;
        const int source = inputs ? 1 : 2;
        const cms::PerChannel<std::string>* aliases =
            x_.slot ? (inputs ? &x_.slot->DI_ALIAS_NAME : &x_.slot->DO_ALIAS_NAME) : nullptr;
        // Unsigned, so that the masks can be tested bit by bit without a sign getting in the way.
        const uint32_t changed = static_cast<uint32_t>(c_.subKind);
        const uint32_t now = static_cast<uint32_t>(c_.detail);
        for (int j = 0; j < 16; ++j) {
            const uint32_t bit = 1u << j;
            if (!(changed & bit)) continue;
            const std::string alias = aliases ? (*aliases)[j] : std::string();
            if (now & bit) {
                const int32_t sw = PopupSwitch(source, j);
                const int popup = (sw & kPopupOn) ? 1 : 0;
                // The extension message goes along only when the popup switch is on as well; the
                // attach bit alone does nothing.
                const std::string Value4 = popup && (sw & kPopupAttach) ? ExtMsg(source, j) : "";
                // Only ever raised, so one input with a popup is enough for the whole event,
                // whatever the later bits do.
                if (popup) out_.popupFlag = 1;
                CameraRow(inputs ? kRowInput : kRowOutput, inputs ? "IDS_121" : "IDS_123", j, alias);
                // A bit that came on is written with itself in both parameters, 4 and 4 for bit 2;
                // one that went off has 0 in the second, 4 and 0.
                Write(kLogDevice, static_cast<int>(bit), static_cast<int>(bit), c_.on, c_.shown, Value4, popup);
                // Outputs give no notice, nor does an input going off.
                if (inputs && x_.alarmServer.ENABLE && x_.alarmServer.DI) Notice(kNoticeInput, j, alias + " alarm on");
            } else {
                CameraRow(inputs ? kRowInput : kRowOutput, inputs ? "IDS_122" : "IDS_124", j, alias);
                Write(kLogDevice, static_cast<int>(bit), 0, c_.on, c_.shown, "", 0);
            }
        }
    }

    // Handles station events by code, subKind and detail. A combination with no text adds no line,
    // but the Write at the end still records its row. No popup is raised here.
    void Station() {
        // Arguments for texts that name a DVR; the others get an empty list.
        const std::vector<platform::TextArg> dvr = {c_.dvr + 1, name_};
        const int sub = c_.subKind;
        const int detail = c_.detail;
        switch (c_.code) {
            case 1:
                if (sub == 1 && detail == 1) ConnectRow("IDS_132", dvr);
                if (sub == 1 && detail == 3) ConnectRow("IDS_133", dvr);
                if (sub == 2) ConnectRow("IDS_134", dvr);
                if (sub == 3) {
                    switch (detail) {
                        case 1: ConnectRow("IDS_135", dvr); break;
                        case 2: ConnectRow("IDS_136", dvr); break;
                        case 3:
                            // This detail gives two lines; detail 9 gives the second of them
                            // alone.
                            ConnectRow("IDS_137", dvr);
                            ConnectRow("IDS_138", dvr);
                            break;
                        case 4: ConnectRow("IDS_139", dvr); break;
                        case 6: ConnectRow("IDS_140", dvr); break;
                        case 7: ConnectRow("IDS_141", dvr); break;
                        case 8: ConnectRow("IDS_142", dvr); break;
                        case 9: ConnectRow("IDS_138", dvr); break;
                        case 10: ConnectRow("IDS_143", dvr); break;
                        case 12: ConnectRow("IDS_144", dvr); break;
                        case 13: ConnectRow("IDS_145", dvr); break;
                        case 14: ConnectRow("IDS_146", dvr); break;
                        default: break;
                    }
                }
                if (sub == 4 && detail == 3) ConnectRow("IDS_149", dvr);
                if (sub == 5 && detail == 1) ConnectRow("IDS_150", {});
                if (sub == 5 && detail == 2) ConnectRow("IDS_151", {});
                break;
            case 2:
                if (sub == 1 && detail == 1) {
                    // Clearing is only requested by the flag. The line that goes with it names no
                    // DVR or camera, hence -1 for both.
                    out_.clearEventList = true;
                    out_.lines.push_back({false, -1, -1, kRowClear, "IDS_152", {}});
                }
                if (sub == 1 && detail == 2) {
                    out_.clearConnectLog = true;
                    ConnectRow("IDS_152", {});
                }
                if (sub == 2) ConnectRow("IDS_153", {});
                if (sub == 11) ConnectRow("IDS_69", {});
                if (sub == 12) ConnectRow("IDS_70", {});
                break;
            case 3:
                if (sub == 3) {
                    // The first text needs both detail 1 and the on state; any other mix gets the
                    // second.
                    Row(c_.camera, kRowSet, detail == 1 && c_.on ? "IDS_154" : "IDS_155",
                        {c_.dvr + 1, name_, Alias(c_.camera)});
                }
                break;
            default:
                break;
        }
        // Station events always count as shown, so "Only monitored" finds them.
        Write(kLogStation, sub, detail, c_.on, 1, c_.text2, 0);
    }

    const LogEventCall& c_;
    const LogEventContext& x_;
    std::string name_;
    LogEventDecision out_;
};

}  // namespace

const char* RowTypeTextId(int type) {
    // Indexed by row type, so the order matters. Type 0 has no text, and types 5, 6 and 11 share
    // one.
    static constexpr const char* kIds[16] = {nullptr,  "IDS_38", "IDS_39", "IDS_40", "IDS_41",  "IDS_42",
                                             "IDS_42", "IDS_43", "IDS_44", "IDS_45", "IDS_46",  "IDS_42",
                                             "IDS_47", "IDS_48", "IDS_167", "IDS_166"};
    return type >= 0 && type < 16 ? kIds[type] : nullptr;
}

std::string NoticeText(const std::string& profile, const std::string& dvrName, const std::string& what) {
    // Profile "Main", DVR "Gate" and "No Signal on Door" give "CMS:Main, DVR:Gate, No Signal on
    // Door".
    return "CMS:" + profile + ", DVR:" + dvrName + ", " + what;
}

LogEventDecision DecideLogEvent(const LogEventCall& call, const LogEventContext& context) {
    return Decider(call, context).Run();
}

}  // namespace qenodvr
