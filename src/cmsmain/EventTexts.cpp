/*
 * Builds the list texts of an event row by narrowing down its codes: param1 picks the source,
 * param2 the kind of event, and param3, param4, value1 or start the variant. The text id found
 * this way is formatted with one-based numbers and with names that Names looks up in the DVR
 * slots. TextsForRow drives this, using one message builder per source, and cuts the results to
 * length as its last step. A code without a text gives an empty message, not an error, so the rest
 * of the row can still be shown.
 */
#include "cmsmain/EventTexts.h"

#include "platform/TextTable.h"

namespace cmsmain {

namespace {

// The limits count characters, not bytes: a message of 1000 three-byte characters passes uncut and
// takes 3000 bytes.
constexpr std::size_t kEventMax = 20;
constexpr std::size_t kMessageMax = 1000;
constexpr std::size_t kMemoMax = 2000;

// Cuts a UTF-8 text to at most `max` characters.
std::string Cut(std::string text, std::size_t max) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only lead bytes are counted and the
        // cut falls before a whole character. With max 2, "aéb" (bytes 61 C3 A9 62) exceeds the
        // limit at index 3 and becomes "aé".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++characters > max) {
            text.resize(i);
            break;
        }
    }
    return text;
}

std::string LobbyMessage(const cms::EventRow& row, const platform::FormTexts& t) {
    const std::string& v = row.value3;
    switch (row.param2) {
        case 1: {
            // The finished login text becomes the argument of an outer text chosen by param3, so
            // param3 2 gives IDS_45 wrapped around IDS_43. An unknown param3 still shows the plain
            // login text.
            std::string login = t.Format("IDS_43", {v});
            switch (row.param3) {
                case 1: return t.Format("IDS_44", {login});
                case 2: return t.Format("IDS_45", {login});
                case 3: return t.Format("IDS_46", {login});
                case 4: return t.Format("IDS_47", {login});
                default: return login;
            }
        }
        case 2: return t.Format("IDS_48", {v});
        case 3:
            switch (row.param3) {
                case 1: return t.Format("IDS_49", {v});
                case 2: return t.Format("IDS_50", {v});
                case 3: return t.Format("IDS_51", {v});
                // There is no general text to fall back on here, unlike for param2 1, so the
                // message stays empty.
                default: return {};
            }
        case 4: return t.Format("IDS_52", {v});
        case 5: return t.Format("IDS_53", {v});
        case 6: return t.Format("IDS_54", {v});
        case 7: return t.Format("IDS_55", {v});
        case 8: return t("IDS_56");
        case 9: return t.Format("IDS_57", {v});
        case 10: return t("IDS_58");
        default: return {};
    }
}

// The names a row's codes refer to; empty where the row names no slot.
class Names {
public:
    // The server index is checked before it is used, and a null list or an index outside
    // 0..MAX_SERVERS-1 leaves slot_ null. The object keeps a pointer into the list, so it must not
    // outlive it; TextsForRow creates it for a single call.
    Names(const cms::EventRow& row, const DVR_LIST* dvrs)
        : slot_(dvrs && row.server >= 0 && row.server < MAX_SERVERS ? &(*dvrs)[row.server] : nullptr),
          camera_(row.camera) {}

    std::string Dvr() const { return slot_ ? slot_->NAME : std::string(); }
    std::string Camera() const { return Port(slot_ ? &slot_->ALIAS_NAME : nullptr, camera_); }
    std::string Input(int n) const { return Port(slot_ ? &slot_->DI_ALIAS_NAME : nullptr, n); }
    std::string Output(int n) const { return Port(slot_ ? &slot_->DO_ALIAS_NAME : nullptr, n); }

private:
    // Takes a zero-based index. The null test comes first because callers pass null when there is
    // no slot, and a camera of -1 ends up as an empty name.
    static std::string Port(const cms::PerChannel<std::string>* names, int n) {
        return names && n >= 0 && n < cms::kMaxChannels ? (*names)[n] : std::string();
    }
    const DVR_CONFIG* slot_;
    int camera_;
};

// Inputs or outputs 1..16: those in `changed` that went off win over those
// that went on; each item "[n]name " in ascending order.
std::string PortMessage(const cms::EventRow& row, const platform::FormTexts& t, const Names& names, bool inputs) {
    std::string on;
    std::string off;
    for (int n = 1; n <= 16; ++n) {
        // param3 marks the ports that changed and param4 their new state. With param3 5 and param4
        // 1, ports 1 and 3 changed, 1 is on and 3 is off; the message then lists only "[3]name ",
        // because off wins.
        const int bit = 1 << (n - 1);
        if (!(row.param3 & bit)) continue;
        const std::string item =
            "[" + std::to_string(n) + "]" + (inputs ? names.Input(n - 1) : names.Output(n - 1)) + " ";
        (row.param4 & bit ? on : off) += item;
    }
    // No bit among the lowest 16 of param3 was set, so there is nothing to report.
    if (on.empty() && off.empty()) return {};
    const int number = row.server + 1;
    if (!off.empty()) return t.Format(inputs ? "IDS_8" : "IDS_12", {number, off});
    return t.Format(inputs ? "IDS_7" : "IDS_11", {number, on});
}

// Rows store server and camera from zero while the texts show them from one. The names are looked
// up with the stored index, so adding one must stay limited to the displayed numbers.
std::string DvrMessage(const cms::EventRow& row, const platform::FormTexts& t, const Names& names) {
    const int number = row.server + 1;
    const int camera = row.camera + 1;
    const bool started = row.start != 0;
    switch (row.param2) {
        case 1: return t.Format(started ? "IDS_3" : "IDS_4", {number, camera, names.Camera()});
        case 2: return PortMessage(row, t, names, true);
        case 3: return PortMessage(row, t, names, false);
        case 4: {
            const char* id = nullptr;
            // The value is compared as a whole, not bit by bit: 12288, which is 4096 and 8192
            // together, matches no case and gives an empty message.
            switch (row.value1) {
                case 4096: id = "IDS_160"; break;
                case 8192: id = "IDS_161"; break;
                case 16384: id = "IDS_162"; break;
                case 32768: id = "IDS_163"; break;
                case 65536: id = "IDS_164"; break;
                case 131072: id = "IDS_165"; break;
                default: return {};
            }
            return t.Format(id, {number, names.Dvr(), camera, names.Camera()});
        }
        case 5: return t.Format("IDS_13", {number, camera, names.Camera()});
        case 6: return t.Format("IDS_14", {number, camera, names.Camera()});
        case 7:
            if (started) return t.Format("IDS_15", {number, camera});
            return t.Format("IDS_16", {number, camera, names.Camera()});
        case 9: return t.Format(started ? "IDS_17" : "IDS_18", {number, camera, names.Camera()});
        case 11: return t.Format("IDS_19", {number, camera, names.Camera()});
        default: return {};
    }
}

// Finds the text for a param3 and param4 pair, or null when the pair has none. The caller formats
// each id from here with the DVR number and name, so a text that needs other arguments has to be
// handled in StationMessage instead.
const char* ConnectionTextId(int param3, int param4) {
    switch (param3) {
        case 1: return param4 == 1 ? "IDS_20" : param4 == 3 ? "IDS_21" : nullptr;
        case 2: return "IDS_22";
        case 3:
            switch (param4) {
                case 1: return "IDS_23";
                case 2: return "IDS_24";
                case 3:
                case 9: return "IDS_26";
                case 4: return "IDS_27";
                case 6: return "IDS_28";
                case 7: return "IDS_29";
                case 8: return "IDS_30";
                case 10: return "IDS_31";
                case 12: return "IDS_32";
                case 13: return "IDS_33";
                case 14: return "IDS_34";
                default: return nullptr;
            }
        case 4: return param4 == 2 ? "IDS_36" : param4 == 3 ? "IDS_37" : nullptr;
        default: return nullptr;
    }
}

std::string StationMessage(const cms::EventRow& row, const platform::FormTexts& t, const Names& names) {
    const int number = row.server + 1;
    switch (row.param2) {
        case 1:
            // This pair and the two below take other arguments than the DVR number and name.
            // ConnectionTextId has no entry for them, so without these lines their messages would
            // be empty.
            if (row.param3 == 4 && row.param4 == 1) return t.Format("IDS_35", {number, names.Dvr(), row.value1});
            if (row.param3 == 5 && row.param4 == 1) return t("IDS_38");
            if (row.param3 == 5 && row.param4 == 2) return t("IDS_39");
            if (const char* id = ConnectionTextId(row.param3, row.param4)) return t.Format(id, {number, names.Dvr()});
            return {};
        case 2:
            if (row.param3 == 1 && (row.param4 == 1 || row.param4 == 2)) return t("IDS_40");
            if (row.param3 == 2) return t("IDS_41");
            if (row.param3 == 11) return t("IDS_42");
            if (row.param3 == 12) return t("IDS_LeaveSetup");
            return {};
        case 3:
            // The operator's motion switch names the camera it was set for.
            if (row.param3 != 3) return {};
            // IDS_68 needs both param4 1 and a nonzero start; every other combination gets IDS_69.
            return t.Format(row.param4 == 1 && row.start != 0 ? "IDS_68" : "IDS_69", {number, names.Camera()});
        default:
            return {};
    }
}

}  // namespace

// An unknown param1 leaves event and message empty, but the memo is still filled. Without a DVR
// list the messages are still built, only with empty names.
EventRowTexts TextsForRow(const cms::EventRow& row, const platform::FormTexts& texts, const DVR_LIST* dvrs) {
    EventRowTexts out;
    switch (row.param1) {
        case cms::kEventClassDvr:
            out.event = "DVR";
            out.message = DvrMessage(row, texts, Names(row, dvrs));
            break;
        case cms::kEventClassCms:
            out.event = "CMS";
            out.message = StationMessage(row, texts, Names(row, dvrs));
            break;
        case cms::kEventClassLobby:
            out.event = texts("IDS_59");
            out.message = LobbyMessage(row, texts);
            break;
        default: break;
    }
    // A stored memo can be the literal text "(null)", which is shown as no memo; only an exact
    // match is replaced.
    out.memo = row.Value4 == "(null)" ? std::string() : row.Value4;
    out.event = Cut(std::move(out.event), kEventMax);
    out.message = Cut(std::move(out.message), kMessageMax);
    out.memo = Cut(std::move(out.memo), kMemoMax);
    return out;
}

}  // namespace cmsmain
