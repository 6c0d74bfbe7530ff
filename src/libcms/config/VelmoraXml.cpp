/*
 * Reads the Velmora.xml settings (screens with their saved views, the SMS alarm settings and the
 * alarm rules) into a CMS_CONFIG_SET and writes them back. Both load functions run through Load,
 * which resets the set, picks the reader for the screens by layout and shares the alarm readers
 * between the two. Windows, sequencer groups and window orders are matched by position, so the
 * writer puts out every one of them, even when empty, to hold the places. Excess entries are
 * logged and dropped, while a child of the other layout ends a current read through the
 * UnknownLayout exception.
 */
#include "libcms/config/VelmoraXml.h"

#include <cstring>

#include "libcms/config/ConfigLog.h"
#include "libcms/config/ConfigText.h"
#include "libcms/config/ConfigXml.h"

using namespace cms::xml;
using cms::ConfigError;
using cms::ConfigSetLoad;

namespace {

// Compares the characters, since names from the document and literals in the code are different
// pointers. A null node has an empty name and so matches no element name.
bool Is(pugi::xml_node n, const char* name) { return std::strcmp(n.name(), name) == 0; }

// Unwinds a read that met a child of the other layout.
struct UnknownLayout {};

// Carried through one load. The counter lives here, and not in a screen, because the limit on
// saved views covers the whole file.
struct ReadState {
    CMS_CONFIG_SET& set;
    std::size_t views = 0;  // views appended so far, over all screens
};

// Moves a finished view into its screen unless the file's limit is reached. Beyond it views are
// dropped, but the callers go on, so later screens are still read and kept, just without views.
void AppendView(ReadState& st, USER_MONITOR_DATA& screen, POS_SET_DATA&& view) {
    if (st.views >= cms::kMaxSavedViews) {
        qCDebug(lcConfig) << "Velmora.xml: more than" << cms::kMaxSavedViews << "saved views, the rest is skipped";
        return;
    }
    ++st.views;
    screen.POS_SET_LIST.push_back(std::move(view));
}

// Reads the attributes that both layouts give a screen. NAME and SCREEN_ID are required, and a
// screen lacking one fails the load.
USER_MONITOR_DATA ReadScreenHead(pugi::xml_node ap) {
    USER_MONITOR_DATA m;
    // The writer leaves TYPE out for a type other than main and monitor, so
    // its absence means exactly that.
    std::optional<std::string> type = OptText(ap, "TYPE");
    // Three outcomes: no attribute gives kScreenOther, "Monitor" gives kScreenMonitor, and any
    // other text, "Main" included, gives kScreenMain.
    m.TYPE = !type ? cms::kScreenOther : *type == "Monitor" ? cms::kScreenMonitor : cms::kScreenMain;
    m.NAME = Text(ap, "NAME");
    m.SCREEN_ID = Int(ap, "SCREEN_ID");
    return m;
}

// Window k is the k-th child; in the older layout both attributes are required.
void ReadWindows(pugi::xml_node pos_set, POS_SET_DATA& view, bool required) {
    std::size_t k = 0;
    for (pugi::xml_node pos : Elements(pos_set)) {
        if (k >= view.POS.size()) {
            qCDebug(lcConfig) << "Velmora.xml: more than" << cms::kViewWindows << "windows, the rest is skipped";
            break;
        }
        // The slot is taken before the name is checked, so a foreign child leaves its window at
        // the defaults and the following ones keep their places. The NO attribute the writer adds
        // is not consulted.
        POS_DATA& w = view.POS[k++];
        if (!Is(pos, "POS")) continue;
        if (required) {
            w.DVR = Text(pos, "DVR");
            w.CAM = Int(pos, "CAM");
        } else {
            // An absent attribute leaves the default of the freshly built view in place.
            if (auto v = OptText(pos, "DVR")) w.DVR = *v;
            if (auto v = OptInt(pos, "CAM")) w.CAM = *v;
        }
    }
}

// Fills groups and their steps by position, with the same rule at both levels: a child of another
// name uses up its place without setting anything. Too many steps end only the current group, and
// the next group is still read.
void ReadSequencer(pugi::xml_node seq_set, POS_SET_DATA& view) {
    std::size_t g = 0;
    for (pugi::xml_node group : Elements(seq_set)) {
        if (g >= view.SEQUENCER_GROUP.size()) {
            qCDebug(lcConfig) << "Velmora.xml: more than" << cms::kSeqGroups << "sequencer groups";
            break;
        }
        SEQUENCER_GROUP& events = view.SEQUENCER_GROUP[g++];
        if (!Is(group, "SEQ_GROUP")) continue;
        std::size_t e = 0;
        for (pugi::xml_node rule : Elements(group)) {
            if (e >= events.size()) {
                qCDebug(lcConfig) << "Velmora.xml: more than" << cms::kSeqEvents << "sequencer steps";
                break;
            }
            SEQUENCER_EVENT& ev = events[e++];
            if (!Is(rule, "RULE")) continue;
            if (auto v = OptText(rule, "DVR")) ev.DVR = *v;
            if (auto v = OptInt(rule, "CAM")) ev.CAM = *v;
            if (auto v = OptInt(rule, "DURATION")) ev.DURATION = *v;
        }
    }
}

// "1,2,,4" sets values 0 to 3 as 1, 2, 0, 4; a trailing comma adds nothing.
void ReadDrawerValues(std::string_view value, std::array<int32_t, cms::kViewWindows>& row) {
    // Needed before back(), which may not be called on an empty view; the row keeps its defaults.
    if (value.empty()) return;
    // Takes off one comma only: "1,2," gives two values, but "1,2,," still gives a third one,
    // which is 0.
    if (value.back() == ',') value.remove_suffix(1);
    std::size_t m = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = value.find(',', start);
        std::string_view piece = value.substr(start, comma == std::string_view::npos ? value.npos : comma - start);
        // Checked before the write, so the values that fit are kept and the surplus is ignored.
        if (m >= row.size()) {
            qCDebug(lcConfig) << "Velmora.xml: a window order longer than" << cms::kViewWindows << "values";
            return;
        }
        row[m++] = cms::LeadingDecimal(piece);
        if (comma == std::string_view::npos) return;
        // May equal the length of the text when it still ends in a comma. substr allows that and
        // gives an empty last piece, which sets a 0.
        start = comma + 1;
    }
}

// Row r comes from the r-th child. The SPLIT_MODE that WriteView puts on each DRAWER repeats that
// position and is not read, so reordering the elements by hand changes which row they set.
void ReadDrawers(pugi::xml_node drawer_split, POS_SET_DATA& view) {
    std::size_t r = 0;
    for (pugi::xml_node drawer : Elements(drawer_split)) {
        if (r >= view.DRAWER_SPLIT.size()) {
            qCDebug(lcConfig) << "Velmora.xml: more than" << cms::kDrawerRows << "window orders";
            break;
        }
        auto& row = view.DRAWER_SPLIT[r++];
        if (!Is(drawer, "DRAWER")) continue;
        if (auto v = OptText(drawer, "VALUE")) ReadDrawerValues(*v, row);
    }
}

// Reads the layout in which each view is a QUICK_SELECT_TAG with its parts beneath it. Being
// strict below AP is what detects the older layout, whose POS_SET elements sit directly under AP.
// A file whose screens have no children passes as current.
void ReadScreensCurrent(pugi::xml_node multi, ReadState& st) {
    st.set.CONFIG_DATA.DEF_POS = Text(multi, "DEF_POS");
    for (pugi::xml_node ap : Elements(multi)) {
        if (!Is(ap, "AP")) continue;
        USER_MONITOR_DATA screen = ReadScreenHead(ap);
        for (pugi::xml_node tag : Elements(ap)) {
            // Leaves the function with `screen` not yet appended. Screens finished earlier, and
            // whatever Load had read before them, remain in the set, so a caller should not use
            // its content after UnknownLayout.
            if (!Is(tag, "QUICK_SELECT_TAG")) throw UnknownLayout{};
            POS_SET_DATA view;
            if (auto v = OptText(tag, "NAME")) view.NAME = *v;
            if (auto v = OptInt(tag, "SPLIT_MODE")) view.SPLIT_MODE = *v;
            if (auto v = OptInt(tag, "SEQ_MODE")) view.SEQ_MODE = *v;
            if (auto v = OptInt(tag, "ZOOM_MODE")) view.ZOOM_MODE = *v;
            if (auto v = OptInt(tag, "SEQ_SPLIT")) view.SEQ_SPLIT = *v;
            for (pugi::xml_node part : Elements(tag)) {
                if (Is(part, "POS_SET")) {
                    ReadWindows(part, view, false);
                } else if (Is(part, "SEQ_SET")) {
                    ReadSequencer(part, view);
                } else if (Is(part, "DRAWER_SPLIT")) {
                    ReadDrawers(part, view);
                } else {
                    throw UnknownLayout{};
                }
            }
            AppendView(st, screen, std::move(view));
        }
        // Appended once all its views are in, so the list never holds a half-read screen.
        st.set.CONFIG_DATA.MONITOR_LIST.push_back(std::move(screen));
    }
}

// Reads the older layout, where each POS_SET under AP is a whole view with required attributes.
// ZOOM_MODE, SEQ_SPLIT, the sequencer and the window orders keep their defaults. Unknown children
// are skipped and not reported, so only the current reader can tell the two layouts apart.
void ReadScreensV1(pugi::xml_node multi, ReadState& st) {
    st.set.CONFIG_DATA.DEF_POS = Text(multi, "DEF_POS");
    for (pugi::xml_node ap : Elements(multi)) {
        if (!Is(ap, "AP")) continue;
        USER_MONITOR_DATA screen = ReadScreenHead(ap);
        for (pugi::xml_node pos_set : Elements(ap)) {
            if (!Is(pos_set, "POS_SET")) continue;
            POS_SET_DATA view;
            view.NAME = Text(pos_set, "NAME");
            view.SPLIT_MODE = Int(pos_set, "SPLIT_MODE");
            view.SEQ_MODE = Int(pos_set, "SEQ_MODE");
            // The flag makes DVR and CAM required for each POS, in contrast to the current layout.
            ReadWindows(pos_set, view, true);
            AppendView(st, screen, std::move(view));
        }
        st.set.CONFIG_DATA.MONITOR_LIST.push_back(std::move(screen));
    }
}

// Collects the SMS settings from three nested places: the serial port under DEV_CONFIG, the
// triggers under SOURCE and the phone numbers under ACTION. Everything is optional and keeps its
// default when absent. If an element is repeated, the later attribute wins.
void ReadAlarmServer(pugi::xml_node server, CMS_GSM_DATA& gsm) {
    if (auto v = OptFlag(server, "ENABLE")) gsm.ENABLE = *v;
    for (pugi::xml_node child : Elements(server)) {
        if (Is(child, "DEV_CONFIG")) {
            for (pugi::xml_node sms : Elements(child)) {
                if (!Is(sms, "SMS")) continue;
                if (auto v = OptText(sms, "COM_PORT")) gsm.COM_PORT = *v;
                if (auto v = OptText(sms, "BAUDRATE")) gsm.BAUDRATE = *v;
            }
        } else if (Is(child, "RULE_SET_LIST")) {
            for (pugi::xml_node part : Elements(child)) {
                // SOURCE and ACTION both hold an element named SMS, so the parent has to be
                // remembered to know which set of attributes to look for.
                bool source = Is(part, "SOURCE");
                if (!source && !Is(part, "ACTION")) continue;
                for (pugi::xml_node sms : Elements(part)) {
                    if (!Is(sms, "SMS")) continue;
                    if (source) {
                        if (auto v = OptFlag(sms, "MOTION")) gsm.MOTION = *v;
                        if (auto v = OptFlag(sms, "NO_SIGNAL")) gsm.NO_SIGNAL = *v;
                        if (auto v = OptFlag(sms, "SYS_WARN")) gsm.SYS_WARN = *v;
                        if (auto v = OptFlag(sms, "SYS_ERROR")) gsm.SYS_ERROR = *v;
                        if (auto v = OptFlag(sms, "DI")) gsm.DI = *v;
                        if (auto v = OptInt(sms, "DURATION")) gsm.DURATION = *v;
                    } else {
                        if (auto v = OptText(sms, "PHONE1")) gsm.PHONE1 = *v;
                        if (auto v = OptText(sms, "PHONE2")) gsm.PHONE2 = *v;
                        if (auto v = OptText(sms, "PHONE3")) gsm.PHONE3 = *v;
                    }
                }
            }
        }
    }
}

// Builds one alarm rule from a RULE_SET_LIST element below ALARM. The element of the same name
// below ALARM_SERVER has another structure and belongs to ReadAlarmServer.
CMS_ALARM_RULE ReadRule(pugi::xml_node node) {
    CMS_ALARM_RULE rule;
    CMS_RULE_INFO& info = rule.RULE_INFO;
    if (auto v = OptInt(node, "NO")) info.NO = *v;
    if (auto v = OptText(node, "NAME")) info.NAME = *v;
    // Only the exact text "Enable" switches the rule on; any other text gives 0, and a missing
    // attribute keeps the default.
    if (auto v = OptText(node, "STAT")) info.STAT = *v == "Enable" ? 1 : 0;
    if (auto v = OptText(node, "TYPE")) {
        // An unknown type text matches neither name and leaves the default type, without failing
        // the load.
        if (*v == "cam_motion_to_cam_zoom_in") info.TYPE = 0;
        else if (*v == "di_to_cam_zoom_in") info.TYPE = 1;
    }
    if (auto v = OptText(node, "MONITOR")) info.MONITOR = *v;
    for (pugi::xml_node child : Elements(node)) {
        if (Is(child, "TRIGGER")) {
            if (auto v = OptInt(child, "INTERVAL")) rule.INTERVAL = *v;
        } else if (Is(child, "RULE_LIST")) {
            for (pugi::xml_node e : Elements(child)) {
                // Counts the rule's events and not the children of this list, so several RULE_LIST
                // elements share one limit. The children's names are not checked: each of them
                // becomes an event.
                if (rule.EVENT_LIST.size() >= cms::kMaxRuleEvents) {
                    qCDebug(lcConfig) << "Velmora.xml: more than" << cms::kMaxRuleEvents << "events in a rule";
                    break;
                }
                CMS_ALARM_EVENT ev;
                if (auto v = OptInt(e, "NO")) ev.NO = *v;
                if (auto v = OptInt(e, "SOURCE_TYPE")) ev.SOURCE_TYPE = *v;
                if (auto v = OptInt(e, "SOURCE_ARG")) ev.SOURCE_ARG = *v;
                if (auto v = OptInt(e, "ACTION_TYPE")) ev.ACTION_TYPE = *v;
                if (auto v = OptInt(e, "ACTION_ARG")) ev.ACTION_ARG = *v;
                if (auto v = OptText(e, "DVR_UUID")) ev.DVR_UUID = cms::CutUtf8(*v, cms::kDvrUuidMax);
                if (auto v = OptInt(e, "DURATION")) ev.DURATION = *v;
                rule.EVENT_LIST.push_back(std::move(ev));
            }
        } else {
            qCDebug(lcConfig) << "Velmora.xml: a rule child" << child.name() << "is skipped";
        }
    }
    return rule;
}

// Each RULE_SET_LIST is one complete rule. The limit is tested against the output list, so it also
// holds when a file has more than one ALARM element.
void ReadAlarm(pugi::xml_node alarm, CMS_ALARM& out) {
    for (pugi::xml_node child : Elements(alarm)) {
        if (!Is(child, "RULE_SET_LIST")) continue;
        if (out.RULE_LIST.size() >= cms::kMaxAlarmRules) {
            qCDebug(lcConfig) << "Velmora.xml: more than" << cms::kMaxAlarmRules << "alarm rules";
            break;
        }
        out.RULE_LIST.push_back(ReadRule(child));
    }
}

// Common body of both load functions; `current` selects the screen reader. The set is reset before
// the arguments are checked, so old settings do not outlive a failed call. Parts the file lacks
// then simply keep their defaults.
ConfigSetLoad Load(const std::string& path, CMS_CONFIG_SET* set, ConfigError* error, bool current) {
    if (error) *error = ConfigError{};
    if (set) *set = CMS_CONFIG_SET{};
    if (path.empty() || !set) {
        if (error) error->kind = ConfigError::Kind::BadArguments;
        return ConfigSetLoad::BadArguments;
    }
    // Remains in force if an exception reaches Guard, as no later assignment is then made.
    ConfigSetLoad result = ConfigSetLoad::Failed;
    Guard(path, error, ConfigError::Kind::CannotRead, [&] {
        pugi::xml_document doc;
        Loaded loaded = LoadDocument(path, doc);
        if (loaded != Loaded::Document) {
            result = loaded == Loaded::NoFile ? ConfigSetLoad::NoFile : ConfigSetLoad::NoRoot;
            return;
        }
        // Made once per load, so the count of views runs on even if the file has several
        // MULTI_SCREEN elements.
        ReadState st{*set};
        try {
            // Goes by the names of the children alone: the root's own name and its CONFIG_VERSION
            // are not looked at here, and unknown children are skipped.
            for (pugi::xml_node child : Elements(doc.document_element())) {
                if (Is(child, "MULTI_SCREEN")) {
                    if (current) ReadScreensCurrent(child, st);
                    else ReadScreensV1(child, st);
                } else if (Is(child, "ALARM_SERVER")) {
                    ReadAlarmServer(child, set->GSM_DATA);
                } else if (Is(child, "ALARM")) {
                    ReadAlarm(child, set->ALARM);
                }
            }
            // Set only after all children are read, so neither a conversion error nor the other
            // layout can be reported as Read.
            result = ConfigSetLoad::Read;
        } catch (const UnknownLayout&) {
            // Caught inside the lambda so that the other layout gets a result of its own and does
            // not reach Guard, which would have to treat it as a read error.
            result = ConfigSetLoad::UnknownLayout;
        }
    });
    return result;
}

// Writes one view in the current layout. The element names and their nesting must match
// ReadScreensCurrent exactly, because an unexpected name there rejects the whole file.
void WriteView(pugi::xml_node ap, const POS_SET_DATA& view) {
    pugi::xml_node tag = ap.append_child("QUICK_SELECT_TAG");
    Put(tag, "NAME", view.NAME);
    Put(tag, "SPLIT_MODE", view.SPLIT_MODE);
    Put(tag, "SEQ_MODE", view.SEQ_MODE);
    Put(tag, "ZOOM_MODE", view.ZOOM_MODE);
    Put(tag, "SEQ_SPLIT", view.SEQ_SPLIT);

    pugi::xml_node pos_set = tag.append_child("POS_SET");
    // Windows without a DVR are written too; leaving one out would move all the later ones forward
    // on the next load.
    for (int k = 0; k < cms::kViewWindows; ++k) {
        const POS_DATA& w = view.POS[static_cast<std::size_t>(k)];
        pugi::xml_node pos = pos_set.append_child("POS");
        Put(pos, "NO", k);
        Put(pos, "DVR", w.DVR);
        Put(pos, "CAM", w.CAM);
    }

    pugi::xml_node seq_set = tag.append_child("SEQ_SET");
    for (int g = 0; g < cms::kSeqGroups; ++g) {
        // Created even if it gets no steps, so that group g is again the g-th child when read.
        pugi::xml_node group = seq_set.append_child("SEQ_GROUP");
        Put(group, "NO", g);
        for (const SEQUENCER_EVENT& ev : view.SEQUENCER_GROUP[static_cast<std::size_t>(g)]) {
            // Steps without a DVR are left out, so the remaining ones close up: steps 0 and 2 come
            // back as steps 0 and 1 in the same order.
            if (ev.DVR.empty()) continue;
            pugi::xml_node rule = group.append_child("RULE");
            Put(rule, "DVR", ev.DVR);
            Put(rule, "CAM", ev.CAM);
            Put(rule, "DURATION", ev.DURATION);
        }
    }

    pugi::xml_node drawer_split = tag.append_child("DRAWER_SPLIT");
    for (int r = 0; r < cms::kDrawerRows; ++r) {
        std::string value;
        for (int32_t v : view.DRAWER_SPLIT[static_cast<std::size_t>(r)]) {
            // Empty only before the first number, so commas fall between values and none trails:
            // 3, 0, 1 becomes "3,0,1".
            if (!value.empty()) value += ',';
            value += std::to_string(v);
        }
        pugi::xml_node drawer = drawer_split.append_child("DRAWER");
        Put(drawer, "SPLIT_MODE", r);
        Put(drawer, "VALUE", value);
    }
}

// Writes what ReadRule reads back, one RULE_SET_LIST element per rule directly under ALARM.
void WriteRule(pugi::xml_node alarm, const CMS_ALARM_RULE& rule) {
    const CMS_RULE_INFO& info = rule.RULE_INFO;
    pugi::xml_node node = alarm.append_child("RULE_SET_LIST");
    Put(node, "NO", info.NO);
    Put(node, "NAME", info.NAME);
    // Any STAT other than 1 is written as "Disable" and comes back as 0.
    Put(node, "STAT", std::string(info.STAT == 1 ? "Enable" : "Disable"));
    // A type other than 0 or 1 has no name in the file, so the attribute is omitted and the next
    // load gives the rule the default type.
    if (info.TYPE == 0) Put(node, "TYPE", std::string("cam_motion_to_cam_zoom_in"));
    if (info.TYPE == 1) Put(node, "TYPE", std::string("di_to_cam_zoom_in"));
    Put(node, "MONITOR", info.MONITOR);
    Put(node.append_child("TRIGGER"), "INTERVAL", rule.INTERVAL);
    pugi::xml_node list = node.append_child("RULE_LIST");
    for (const CMS_ALARM_EVENT& ev : rule.EVENT_LIST) {
        pugi::xml_node e = list.append_child("RULE");
        Put(e, "NO", ev.NO);
        Put(e, "SOURCE_TYPE", ev.SOURCE_TYPE);
        Put(e, "SOURCE_ARG", ev.SOURCE_ARG);
        Put(e, "ACTION_TYPE", ev.ACTION_TYPE);
        Put(e, "ACTION_ARG", ev.ACTION_ARG);
        Put(e, "DVR_UUID", cms::CutUtf8(ev.DVR_UUID, cms::kDvrUuidMax));
        Put(e, "DURATION", ev.DURATION);
    }
}

}  // namespace

// Returns UnknownLayout when a screen holds elements of another layout, a case that
// LoadConfigSetFromXmlV1 does not report.
ConfigSetLoad LoadConfigSetFromXml(const std::string& path, CMS_CONFIG_SET* set, ConfigError* error) {
    return Load(path, set, error, true);
}

ConfigSetLoad LoadConfigSetFromXmlV1(const std::string& path, CMS_CONFIG_SET* set, ConfigError* error) {
    return Load(path, set, error, false);
}

// Builds the whole document in memory and saves it at the end. Output is in the current layout
// whichever function loaded the set, so saving a set read by LoadConfigSetFromXmlV1 converts it.
cms::ConfigSetSave SaveConfigSetToXml(const std::string& path, const CMS_CONFIG_SET* set, ConfigError* error) {
    if (error) *error = ConfigError{};
    if (path.empty() || !set) {
        if (error) error->kind = ConfigError::Kind::BadArguments;
        return cms::ConfigSetSave::BadArguments;
    }
    bool written = Guard(path, error, ConfigError::Kind::CannotWrite, [&] {
        pugi::xml_document doc;
        StartDocument(doc);
        pugi::xml_node root = doc.append_child("Velmora");
        Put(root, "CONFIG_VERSION", std::string("1.00"));

        pugi::xml_node multi = root.append_child("MULTI_SCREEN");
        Put(multi, "DEF_POS", set->CONFIG_DATA.DEF_POS);
        for (const USER_MONITOR_DATA& screen : set->CONFIG_DATA.MONITOR_LIST) {
            pugi::xml_node ap = multi.append_child("AP");
            // For any other screen type both conditions fail and TYPE is left out, which
            // ReadScreenHead turns back into kScreenOther.
            if (screen.TYPE == cms::kScreenMain) Put(ap, "TYPE", std::string("Main"));
            if (screen.TYPE == cms::kScreenMonitor) Put(ap, "TYPE", std::string("Monitor"));
            Put(ap, "NAME", screen.NAME);
            Put(ap, "SCREEN_ID", screen.SCREEN_ID);
            for (const POS_SET_DATA& view : screen.POS_SET_LIST) WriteView(ap, view);
        }

        const CMS_GSM_DATA& gsm = set->GSM_DATA;
        pugi::xml_node server = root.append_child("ALARM_SERVER");
        PutFlag(server, "ENABLE", gsm.ENABLE);
        pugi::xml_node dev_sms = server.append_child("DEV_CONFIG").append_child("SMS");
        Put(dev_sms, "COM_PORT", gsm.COM_PORT);
        Put(dev_sms, "BAUDRATE", gsm.BAUDRATE);
        // Has the same name as the elements WriteRule creates but a different parent; the reader
        // tells them apart by whether they lie under ALARM_SERVER or ALARM.
        pugi::xml_node rules = server.append_child("RULE_SET_LIST");
        pugi::xml_node source = rules.append_child("SOURCE").append_child("SMS");
        PutFlag(source, "MOTION", gsm.MOTION);
        PutFlag(source, "NO_SIGNAL", gsm.NO_SIGNAL);
        PutFlag(source, "SYS_WARN", gsm.SYS_WARN);
        PutFlag(source, "SYS_ERROR", gsm.SYS_ERROR);
        PutFlag(source, "DI", gsm.DI);
        Put(source, "DURATION", gsm.DURATION);
        pugi::xml_node action = rules.append_child("ACTION").append_child("SMS");
        Put(action, "PHONE1", gsm.PHONE1);
        Put(action, "PHONE2", gsm.PHONE2);
        Put(action, "PHONE3", gsm.PHONE3);

        // Without rules the element is omitted. Load starts from a reset set, so its absence reads
        // back as an empty list.
        if (!set->ALARM.RULE_LIST.empty()) {
            pugi::xml_node alarm = root.append_child("ALARM");
            for (const CMS_ALARM_RULE& rule : set->ALARM.RULE_LIST) WriteRule(alarm, rule);
        }
        // Comes last, so an exception while the document is being built leaves the file at `path`
        // untouched.
        SaveDocument(path, doc);
    });
    return written ? cms::ConfigSetSave::Written : cms::ConfigSetSave::Failed;
}
