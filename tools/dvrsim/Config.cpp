/*
 * Turns JSON texts into the simulator's fleet, device state, fault and live-action settings, and
 * writes state, live counters, tree documents and the request journal back as JSON.
 * ParseFleetConfig and ApplyStateJson both go through ApplyState, which hands the nested sections
 * to ApplyRecording, ApplyHealth and ApplyConfigTree. State keys that are absent leave their
 * targets as they were, so the same code fills a new device and patches a running one. Parsing
 * stops at the first problem, returns false and describes it in `error`.
 */
#include "Config.h"

#include "LoopbackPort.h"
#include "config/ConfigTree.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

namespace dvrsim {

namespace {

// Returns false so that a caller can report and leave in one statement. A null `error` is allowed
// and just drops the text.
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// A missing key or a value that is not a string gives an empty text, so callers that must tell
// these apart ask isString() themselves.
std::string Text(const QJsonValue& v) { return v.toString().toStdString(); }

// An array at the top level is valid JSON but is refused by the second check. `object` is replaced
// only on success.
bool ParseObject(const std::string& json, QJsonObject& object, std::string* error) {
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError);
    if (parseError.error != QJsonParseError::NoError) return Fail(error, "not JSON: " + parseError.errorString().toStdString());
    if (!document.isObject()) return Fail(error, "not a JSON object");
    object = document.object();
    return true;
}

// Checks a key's type; `error` names the key.
bool Expect(const char* key, bool ok, const char* what, std::string* error) {
    // The || means the error text is written only when the check fails, so an earlier good check
    // never overwrites it.
    return ok || Fail(error, std::string("\"") + key + "\" must be " + what);
}

// A whole number in [low, high] under `key`.
bool Whole(const QJsonObject& o, const char* key, qint64 low, qint64 high, qint64& out, std::string* error) {
    const double value = o[key].toDouble();
    // The floor test refuses fractions: for 1..60, 30 passes and 29.97 does not. The range is
    // tested on the double, so the cast below converts a value that fits.
    const bool ok = o[key].isDouble() && value == std::floor(value) && value >= double(low) && value <= double(high);
    const std::string range = "a number " + std::to_string(low) + ".." + std::to_string(high);
    if (!Expect(key, ok, range.c_str(), error)) return false;
    // `out` is written only on success, which lets callers put a default in it beforehand.
    out = static_cast<qint64>(value);
    return true;
}

// "recording": {"size": "WxH", "frame_rate": n, "grain": bool, "zone_offset": seconds,
//               "codecs": ["mpeg4" | "jpeg" | "h264", ...], "audio": ["none" | "pcm" | "g711u" | ...]}
bool ApplyRecording(const QJsonObject& o, RecordingSetup& r, std::string* error) {
    static const std::set<QString> kKeys = {"size", "frame_rate", "grain", "zone_offset", "codecs", "audio"};
    // Names are checked before any value is applied, so a misspelt key leaves `r` untouched and is
    // reported instead of being silently ignored.
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!kKeys.count(it.key())) return Fail(error, "unknown key \"recording." + it.key().toStdString() + "\"");
    }
    if (o.contains("size")) {
        int w = 0, h = 0;
        const std::string size = Text(o["size"]);
        // Both numbers must be read and both must divide by 4: "704x480" passes, while "350x240"
        // fails because 350 % 4 is 2. The smallest size is 16x16 and the largest 2560x1920.
        const bool ok = std::sscanf(size.c_str(), "%dx%d", &w, &h) == 2 && w >= 16 && h >= 16 && w <= 2560 &&
                        h <= 1920 && w % 4 == 0 && h % 4 == 0;
        if (!Expect("recording.size", ok, "\"WxH\" of 16..2560 x 16..1920, multiples of 4", error)) return false;
        r.width = w;
        r.height = h;
    }
    qint64 n = 0;
    if (o.contains("frame_rate")) {
        if (!Whole(o, "frame_rate", 1, 60, n, error)) return false;
        r.frameRate = static_cast<int>(n);
    }
    if (o.contains("zone_offset")) {
        // The limits are 14 hours either way, 14 * 3600 = 50400 seconds.
        if (!Whole(o, "zone_offset", -50400, 50400, n, error)) return false;
        r.zoneOffsetSeconds = static_cast<int>(n);
    }
    if (o.contains("grain")) {
        if (!Expect("recording.grain", o["grain"].isBool(), "true or false", error)) return false;
        r.grain = o["grain"].toBool();
    }
    static const std::set<std::string> kCodecs = {"mpeg4", "jpeg", "h264"};
    static const std::set<std::string> kAudio = {"none", "pcm", "g711u", "g711a", "g726"};
    // An absent key gives an empty array, so its loop below does not run and the cameras keep what
    // they had.
    const QJsonArray codecs = o["codecs"].toArray(), audio = o["audio"].toArray();
    // The position in the list is the camera index. A list shorter than the camera count leaves
    // the later cameras alone, and entries after the 64th are passed over.
    for (int c = 0; c < codecs.size() && c < 64; ++c) {
        const std::string codec = Text(codecs[c]);
        if (!Expect("recording.codecs", kCodecs.count(codec) != 0, "\"mpeg4\", \"jpeg\" or \"h264\" per camera", error))
            return false;
        // The word is checked before EditCamera is called, so a refused codec never reaches the
        // camera's entry; the entries before it in the list have been applied by then.
        r.EditCamera(c).codec = codec;
    }
    for (int c = 0; c < audio.size() && c < 64; ++c) {
        const std::string kind = Text(audio[c]);
        if (!Expect("recording.audio", kAudio.count(kind) != 0, "\"none\", \"pcm\", \"g711u\", \"g711a\" or \"g726\" per camera",
                    error))
            return false;
        r.EditCamera(c).audio = kind;
    }
    return true;
}

// "health": {"supported": bool, "disks": [{"name", "size_kb", "used_kb", "smart_support", "smart_pass",
//             "gc"}], "bootlog": [text, ...]}
bool ApplyHealth(const QJsonObject& o, HealthSetup& h, std::string* error) {
    static const std::set<QString> kKeys = {"supported", "disks", "bootlog"};
    static const std::set<QString> kDiskKeys = {"name", "size_kb", "used_kb", "smart_support", "smart_pass", "gc"};
    // As in ApplyRecording, all names are checked first, so an unknown one is refused before `h`
    // changes.
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!kKeys.count(it.key())) return Fail(error, "unknown key \"health." + it.key().toStdString() + "\"");
    }
    if (o.contains("supported")) {
        if (!Expect("health.supported", o["supported"].isBool(), "true or false", error)) return false;
        h.supported = o["supported"].toBool();
    }
    if (o.contains("disks")) {
        if (!Expect("health.disks", o["disks"].isArray(), "a list of disks", error)) return false;
        // The given list replaces the old disks as a whole, and an empty list leaves none. The old
        // ones are gone before the new ones are checked, so a refusal leaves `h` half filled;
        // ApplyStateJson works on a copy for this reason among others.
        h.disks.clear();
        for (const QJsonValue& v : o["disks"].toArray()) {
            const QJsonObject d = v.toObject();
            // toObject() gives an empty object for anything else, so the entry's own type is asked
            // here. The name is the one key a disk must have.
            if (!Expect("health.disks", v.isObject() && d["name"].isString(), "disks with a \"name\"", error)) return false;
            for (auto it = d.begin(); it != d.end(); ++it) {
                if (!kDiskKeys.count(it.key())) return Fail(error, "unknown key \"health.disks." + it.key().toStdString() + "\"");
            }
            // A new HealthDisk is made per entry, so keys left out keep the defaults of the
            // struct, not the values of the disk before it.
            HealthDisk disk;
            disk.name = Text(d["name"]);
            qint64 n = 0;
            // Whole kilobytes of today's largest disks, as doubles keep them exactly.
            constexpr qint64 kMaxKb = qint64(1) << 50;
            if (d.contains("size_kb")) {
                if (!Whole(d, "size_kb", 0, kMaxKb, n, error)) return false;
                disk.sizeKb = n;
            }
            if (d.contains("used_kb")) {
                if (!Whole(d, "used_kb", 0, kMaxKb, n, error)) return false;
                disk.usedKb = n;
            }
            // Pairs each key with the flag it sets, so the presence test, type check and
            // assignment are written once. A further flag needs a pair here and its name in
            // kDiskKeys.
            for (auto [key, target] : {std::pair{"smart_support", &disk.smartSupport}, std::pair{"smart_pass", &disk.smartPass},
                                       std::pair{"gc", &disk.recycling}}) {
                if (!d.contains(key)) continue;
                if (!Expect(key, d[key].isBool(), "true or false", error)) return false;
                *target = d[key].toBool();
            }
            h.disks.push_back(std::move(disk));
        }
    }
    if (o.contains("bootlog")) {
        if (!Expect("health.bootlog", o["bootlog"].isArray(), "a list of texts", error)) return false;
        // Replaced as a whole like the disks: an empty list clears the log, while leaving the key
        // out keeps it.
        h.bootlog.clear();
        for (const QJsonValue& v : o["bootlog"].toArray()) {
            if (!Expect("health.bootlog", v.isString(), "a list of texts", error)) return false;
            h.bootlog.push_back(Text(v));
        }
    }
    return true;
}

// "alarm_rules" of "config_tree": the rules in the DVR's order, each with its
// events; the words are those the DVRs list (config::KnownAlarmWord), so a
// misspelt one is refused rather than served.
bool ApplyAlarmRules(const QJsonValue& value, ConfigTreeSetup& c, std::string* error) {
    static const std::set<QString> kRuleKeys = {"no", "desc", "type", "events"};
    static const std::set<QString> kEventKeys = {"source", "source_arg", "action", "action_arg", "mask"};
    // A DVR keeps a few dozen rules of a few events each; far more is a
    // broken fixture.
    constexpr int kMostRules = 256;
    // This limit and the mask's are also spelled out in the error texts below, so changing a
    // number means changing its message.
    constexpr int kMostEvents = 64;
    constexpr int kMostMask = 1024;
    // toArray() on a value that is not an array gives an empty one, which would look like a valid
    // empty list; the isArray() test keeps the two apart.
    const QJsonArray rules = value.toArray();
    if (!Expect("config_tree.alarm_rules", value.isArray() && rules.size() <= kMostRules, "a list of up to 256 rules",
                error))
        return false;
    // Rules are gathered here and moved into `c` at the very end, so a refused list leaves the old
    // rules whole.
    std::vector<ConfigTreeSetup::AlarmRule> out;
    for (const QJsonValue& v : rules) {
        const QJsonObject r = v.toObject();
        if (!Expect("config_tree.alarm_rules", v.isObject(), "{no, desc, type, events} entries", error)) return false;
        for (auto it = r.begin(); it != r.end(); ++it) {
            if (!kRuleKeys.count(it.key()))
                return Fail(error, "unknown key \"config_tree.alarm_rules." + it.key().toStdString() + "\"");
        }
        ConfigTreeSetup::AlarmRule rule;
        // A rule without "no" takes its place in the list: the third one gets 3, whatever numbers
        // the rules before it were given.
        qint64 no = static_cast<qint64>(out.size()) + 1;
        // Whole runs only when the key is there, and would otherwise refuse the rule for lacking
        // it. On success it replaces the default number.
        if (r.contains("no") && !Whole(r, "no", 1, 999, no, error)) return false;
        rule.no = static_cast<int>(no);
        if (!Expect("config_tree.alarm_rules.desc", !r.contains("desc") || r["desc"].isString(), "a text", error))
            return false;
        // A rule without "desc" ends up with an empty text here, which is accepted.
        rule.desc = Text(r["desc"]);
        rule.type = Text(r["type"]);
        // Unlike "no", "desc" and "events", the type must be present: a missing one is not a
        // string and is refused before the word is looked up.
        if (!Expect("config_tree.alarm_rules.type",
                    r["type"].isString() && config::KnownAlarmWord(config::AlarmWord::kType, rule.type),
                    "a rule type the DVRs list (\"di_to_do\", ...)", error))
            return false;
        const QJsonArray events = r["events"].toArray();
        // Events may be left out, which gives a rule with none. When the key is present it must be
        // an array, so null is refused.
        if (!Expect("config_tree.alarm_rules.events",
                    !r.contains("events") || (r["events"].isArray() && events.size() <= kMostEvents),
                    "a list of up to 64 events", error))
            return false;
        for (const QJsonValue& ev : events) {
            const QJsonObject e = ev.toObject();
            if (!Expect("config_tree.alarm_rules.events", ev.isObject(),
                        "{source, source_arg, action, action_arg, mask} entries", error))
                return false;
            for (auto it = e.begin(); it != e.end(); ++it) {
                if (!kEventKeys.count(it.key()))
                    return Fail(error, "unknown key \"config_tree.alarm_rules.events." + it.key().toStdString() + "\"");
            }
            ConfigTreeSetup::AlarmEvent event;
            event.source = Text(e["source"]);
            event.action = Text(e["action"]);
            // The two checks are joined by ||, so when the source is refused the action is not
            // looked at and the error names the source.
            if (!Expect("config_tree.alarm_rules.events.source",
                        e["source"].isString() && config::KnownAlarmWord(config::AlarmWord::kSource, event.source),
                        "a source the DVRs list (\"di\", \"camera_motion\", ...)", error) ||
                !Expect("config_tree.alarm_rules.events.action",
                        e["action"].isString() && config::KnownAlarmWord(config::AlarmWord::kAction, event.action),
                        "an action the DVRs list (\"do\", \"email\", ...)", error))
                return false;
            qint64 n = 0;
            if (e.contains("source_arg")) {
                // Arguments are held to 0..64 whatever the source or action word is. One that is
                // left out keeps the default of the AlarmEvent struct.
                if (!Whole(e, "source_arg", 0, 64, n, error)) return false;
                event.sourceArg = static_cast<int>(n);
            }
            if (e.contains("action_arg")) {
                if (!Whole(e, "action_arg", 0, 64, n, error)) return false;
                event.actionArg = static_cast<int>(n);
            }
            event.mask = Text(e["mask"]);
            // An empty or missing mask passes, since all_of is true for an empty range. The cast
            // matters because isxdigit is undefined for negative char values, which bytes of
            // non-ASCII text can have.
            const bool hex = std::all_of(event.mask.begin(), event.mask.end(),
                                         [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; });
            // The type is asked as well as the digits: a number would turn into an empty text in
            // Text() and so pass the digit test.
            if (!Expect("config_tree.alarm_rules.events.mask",
                        !e.contains("mask") || (e["mask"].isString() && hex && event.mask.size() <= kMostMask),
                        "hex digits, up to 1024", error))
                return false;
            rule.events.push_back(std::move(event));
        }
        out.push_back(std::move(rule));
    }
    // Reached only when all rules are good; an empty list in the JSON removes the rules that were
    // there.
    c.alarmRules = std::move(out);
    return true;
}

// "config_tree": {"results": {kind: number | null, ...}, "tree_version": text,
//                 "audio_channel": number | null, "signal_format": text,
//                 "audio_counts": [onboard, card],
//                 "edits": [{"path": text, "attribute": text, "value": text | null}, ...],
//                 "accounts": [{"name": text, "password": text, "admin": bool, "expire": bool,
//                               "day": number, "time": number}, ...], "user_count": number,
//                 "security": [monitor password on, playback password on], "di_do_count": [di, do],
//                 "alarm_rules": [{"no": number, "desc": text, "type": word,
//                                  "events": [{"source": word, "source_arg": number, "action": word,
//                                              "action_arg": number, "mask": hex text}, ...]}, ...]}
bool ApplyConfigTree(const QJsonObject& o, ConfigTreeSetup& c, std::string* error) {
    static const std::set<QString> kKeys = {"results", "tree_version", "audio_channel", "signal_format", "audio_counts",
                                            "edits", "accounts", "user_count", "security", "di_do_count", "alarm_rules"};
    // The request kinds that can be given a result. They become keys of c.results, so a misspelt
    // kind is refused here instead of being stored under a name nobody asked for.
    static const std::set<std::string> kKinds = {"productinfo", "get_all",   "get_dvr",   "get_user",  "get_alarm",
                                                 "set_all",     "set_dvr",   "set_user",  "set_alarm", "import"};
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!kKeys.count(it.key())) return Fail(error, "unknown key \"config_tree." + it.key().toStdString() + "\"");
    }
    if (o.contains("results")) {
        if (!Expect("config_tree.results", o["results"].isObject(), "an object", error)) return false;
        const QJsonObject results = o["results"].toObject();
        // Kinds are merged into the existing map: one that is not named keeps its earlier result,
        // unlike the lists below, which are replaced.
        for (auto it = results.begin(); it != results.end(); ++it) {
            const std::string kind = it.key().toStdString();
            if (!kKinds.count(kind)) return Fail(error, "unknown request kind \"config_tree.results." + kind + "\"");
            if (it.value().isNull()) {
                // Null is stored as an entry without a number, which differs from a kind that has
                // no entry at all.
                c.results[kind] = std::nullopt;
            } else {
                const double v = it.value().toDouble();
                // Negative codes are allowed. The bound of 1e9 on the absolute value keeps the
                // number inside the range of int for the cast below.
                if (!Expect("config_tree.results", it.value().isDouble() && v == std::floor(v) && std::fabs(v) < 1e9,
                            "numbers or null", error))
                    return false;
                c.results[kind] = static_cast<int>(v);
            }
        }
    }
    if (o.contains("tree_version")) {
        if (!Expect("config_tree.tree_version", o["tree_version"].isString(), "a text", error)) return false;
        c.treeVersion = Text(o["tree_version"]);
    }
    if (o.contains("signal_format")) {
        if (!Expect("config_tree.signal_format", o["signal_format"].isString(), "a text", error)) return false;
        c.signalFormat = Text(o["signal_format"]);
    }
    if (o.contains("audio_channel")) {
        // Three cases are kept apart: a number sets the channel, null clears it, and leaving the
        // key out changes nothing.
        if (o["audio_channel"].isNull()) {
            c.audioChannel.reset();
        } else {
            qint64 n = 0;
            if (!Whole(o, "audio_channel", 0, 64, n, error)) return false;
            c.audioChannel = static_cast<int>(n);
        }
    }
    if (o.contains("audio_counts")) {
        const QJsonArray counts = o["audio_counts"].toArray();
        // toInt(-1) gives -1 for a fraction or a number too large for int, so [1.5, 0] is refused
        // while [0, 0] passes. The size is tested first, before the elements are read.
        const bool ok = o["audio_counts"].isArray() && counts.size() == 2 && counts[0].isDouble() &&
                        counts[1].isDouble() && counts[0].toInt(-1) >= 0 && counts[1].toInt(-1) >= 0;
        if (!Expect("config_tree.audio_counts", ok, "[onboard, card]", error)) return false;
        c.onboardAudio = counts[0].toInt();
        c.cardAudio = counts[1].toInt();
    }
    if (o.contains("edits")) {
        if (!Expect("config_tree.edits", o["edits"].isArray(), "a list", error)) return false;
        // The list is replaced, not extended, and new entries are stored in the order given. An
        // empty list removes all edits, including those a fixture put in.
        c.edits.clear();
        for (const QJsonValue& v : o["edits"].toArray()) {
            const QJsonObject e = v.toObject();
            // A missing "value" is undefined, not null, so it is refused. Together with the three
            // named keys, the size test refuses entries that carry anything more.
            const bool ok = v.isObject() && e["path"].isString() && e["attribute"].isString() &&
                            (e["value"].isString() || e["value"].isNull()) && e.size() == 3;
            if (!Expect("config_tree.edits", ok, "{path, attribute, value} entries", error)) return false;
            // The value starts out empty and stays so for null; a text, even an empty one, is set
            // on the next line. Null and "" are therefore two different edits.
            ConfigTreeSetup::Edit edit{Text(e["path"]), Text(e["attribute"]), std::nullopt};
            if (e["value"].isString()) edit.value = Text(e["value"]);
            // Types are right at this point, but the path may still not be a path. The check is
            // made here, so a bad path is reported when the setting is loaded.
            if (!config::ValidEdit(edit)) {
                return Fail(error, "config_tree.edits: \"" + edit.path + "\" @ \"" + edit.attribute +
                                       "\" names no element or attribute (steps of XML names split by \\)");
            }
            c.edits.push_back(std::move(edit));
        }
    }
    if (o.contains("accounts")) {
        if (!Expect("config_tree.accounts", o["accounts"].isArray(), "a list", error)) return false;
        // Replaced as a whole, like the edits; accounts that should stay must be listed again.
        c.accounts.clear();
        for (const QJsonValue& v : o["accounts"].toArray()) {
            const QJsonObject a = v.toObject();
            // Defaults for "day" and "time"; Whole overwrites them only when the key is there and
            // its value is in range.
            qint64 day = 30, time = 1765000000;
            // Only the name is required, and it must not be empty. The other keys may be left out,
            // but must have the right type when given.
            const bool ok = v.isObject() && a["name"].isString() && !a["name"].toString().isEmpty() &&
                            (!a.contains("password") || a["password"].isString()) &&
                            (!a.contains("admin") || a["admin"].isBool()) && (!a.contains("expire") || a["expire"].isBool());
            if (!Expect("config_tree.accounts", ok, "{name, password, admin, expire, day, time} entries", error))
                return false;
            if (a.contains("day") && !Whole(a, "day", 0, 365, day, error)) return false;
            // The upper limit is the largest signed 32-bit number.
            if (a.contains("time") && !Whole(a, "time", 0, 2147483647, time, error)) return false;
            // A missing password becomes an empty text and missing flags become false.
            c.accounts.push_back({Text(a["name"]), Text(a["password"]), a["admin"].toBool(), a["expire"].toBool(),
                                  static_cast<int>(day), time});
        }
    }
    if (o.contains("user_count")) {
        // The number is stored as given and is not compared with the accounts listed above, so the
        // two can be set to disagree.
        qint64 n = 0;
        if (!Whole(o, "user_count", 0, 1000, n, error)) return false;
        c.userCount = static_cast<int>(n);
    }
    if (o.contains("security")) {
        const QJsonArray on = o["security"].toArray();
        // Exactly two booleans are wanted, monitor first and playback second; numbers such as [1,
        // 0] are refused.
        const bool ok = o["security"].isArray() && on.size() == 2 && on[0].isBool() && on[1].isBool();
        if (!Expect("config_tree.security", ok, "[monitor password on, playback password on]", error)) return false;
        c.monitorPasswd = on[0].toBool();
        c.playbackPasswd = on[1].toBool();
    }
    if (o.contains("di_do_count")) {
        const QJsonArray counts = o["di_do_count"].toArray();
        // No isDouble() test is needed: toInt(-1) gives -1 for texts and fractions, which fails
        // the lower limit.
        const bool ok = o["di_do_count"].isArray() && counts.size() == 2 && counts[0].toInt(-1) >= 0 &&
                        counts[0].toInt(-1) <= 64 && counts[1].toInt(-1) >= 0 && counts[1].toInt(-1) <= 64;
        if (!Expect("config_tree.di_do_count", ok, "[inputs, outputs] of 0..64", error)) return false;
        c.diCount = counts[0].toInt();
        c.doCount = counts[1].toInt();
    }
    // The raw value is passed on because ApplyAlarmRules checks its type itself. By this point the
    // other keys have already been written to `c`.
    if (o.contains("alarm_rules") && !ApplyAlarmRules(o["alarm_rules"], c, error)) return false;
    return true;
}

// Applies the keys that are present, in a fixed order that does not depend on the JSON. A failure
// can leave `s` partly changed, so callers hand in a state they can throw away: a new one in
// ParseFleetConfig, a copy in ApplyStateJson.
bool ApplyState(const QJsonObject& o, DeviceState& s, std::string* error) {
    static const std::set<QString> kKeys = {
        "name", "user", "password", "auth", "api_version", "product", "firmware", "channels", "uptime", "ethernet", "mac",
        "dido", "user_type", "expire_enable", "expire_diff", "expire_spelling", "monitor_option", "setup_option",
        "camera_names", "camera_models", "ptz_cameras", "preset_count", "autopan", "preset_attribute", "result_code",
        "legacy_date_format", "calendar", "recording", "video_size", "frame_rate", "health", "config_tree"};
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!kKeys.count(it.key())) return Fail(error, "unknown key \"" + it.key().toStdString() + "\"");
    }

    // Ties a JSON key to the member it fills. A new text key needs a row in the table below and
    // its name in kKeys; without the latter it is refused as unknown.
    struct TextKey {
        const char* key;
        std::string* target;
    };
    const TextKey texts[] = {{"name", &s.name},
                             {"user", &s.user},
                             {"password", &s.password},
                             {"api_version", &s.apiVersion},
                             {"product", &s.product},
                             {"firmware", &s.firmware},
                             {"mac", &s.mac},
                             {"user_type", &s.userType},
                             {"monitor_option", &s.monitorOption},
                             {"setup_option", &s.setupOption}};
    for (const TextKey& t : texts) {
        if (!o.contains(t.key)) continue;
        if (!Expect(t.key, o[t.key].isString(), "a text", error)) return false;
        *t.target = Text(o[t.key]);
    }

    // Like TextKey, with the words that are accepted, so code that reads these members can rely on
    // one of them when the value came from JSON.
    struct ChoiceKey {
        const char* key;
        std::string* target;
        std::set<std::string> allowed;
    };
    const ChoiceKey choices[] = {{"auth", &s.auth, {"basic", "digest", "both"}},
                                 {"expire_spelling", &s.expireSpelling, {"auto", "numeric", "word"}},
                                 {"preset_attribute", &s.presetAttribute, {"preset", "max_preset"}},
                                 {"legacy_date_format", &s.legacyDateFormat, {"long", "short"}}};
    for (const ChoiceKey& c : choices) {
        if (!o.contains(c.key)) continue;
        // A value that is not a string becomes an empty text, which is in none of the sets, so
        // this one test also covers the type.
        if (!Expect(c.key, c.allowed.count(Text(o[c.key])) > 0, "one of its listed words", error)) return false;
        *c.target = Text(o[c.key]);
    }

    if (o.contains("channels")) {
        qint64 channels = 0;
        // The count is only stored here; Normalize() further down acts on it, and the camera lists
        // are read after that.
        if (!Whole(o, "channels", 1, 64, channels, error)) return false;
        s.channels = static_cast<int>(channels);
    }
    if (o.contains("video_size")) {
        const QJsonArray size = o["video_size"].toArray();
        // Three pairs are accepted, so 352 x 480 is refused although both numbers occur in the
        // list. The size test comes first and guards the two index reads.
        const bool known = size.size() == 2 && ((size[0].toInt() == 352 && size[1].toInt() == 240) ||
                                                (size[0].toInt() == 704 && size[1].toInt() == 240) ||
                                                (size[0].toInt() == 704 && size[1].toInt() == 480));
        if (!Expect("video_size", known, "[352, 240], [704, 240] or [704, 480]", error)) return false;
        s.live.videoWidth = size[0].toInt();
        s.live.videoHeight = size[1].toInt();
    }
    if (o.contains("frame_rate")) {
        qint64 rate = 0;
        if (!Whole(o, "frame_rate", 1, 30, rate, error)) return false;
        s.live.frameRate = static_cast<int>(rate);
    }
    if (o.contains("uptime")) {
        if (!Expect("uptime", o["uptime"].isDouble(), "a number", error)) return false;
        s.uptime = o["uptime"].toDouble();
    }
    // Both flags are checked before either is written; the assignments follow after the loop.
    for (const char* key : {"ethernet", "expire_enable"}) {
        if (!o.contains(key)) continue;
        if (!Expect(key, o[key].isBool(), "true or false", error)) return false;
    }
    if (o.contains("ethernet")) s.ethernet = o["ethernet"].toBool();
    if (o.contains("expire_enable")) s.expireEnabled = o["expire_enable"].toBool();
    if (o.contains("expire_diff")) {
        if (!Expect("expire_diff", o["expire_diff"].isDouble(), "a number", error)) return false;
        s.expireDiff = o["expire_diff"].toInt();
    }
    if (o.contains("dido")) {
        if (!Expect("dido", o["dido"].isArray(), "a list of [di, do] pairs", error)) return false;
        // The list replaces the old pairs, and an empty one leaves none for Normalize() to see.
        // Pairs keep their order.
        s.dido.clear();
        for (const QJsonValue& pair : o["dido"].toArray()) {
            QJsonArray a = pair.toArray();
            if (!Expect("dido", a.size() == 2 && a[0].isDouble() && a[1].isDouble(), "a list of [di, do] pairs", error))
                return false;
            s.dido.emplace_back(a[0].toInt(), a[1].toInt());
        }
    }

    // Camera lists are applied after "channels" so they fit the new count.
    s.Normalize();
    for (const char* key : {"camera_names", "camera_models"}) {
        if (!o.contains(key)) continue;
        if (!Expect(key, o[key].isArray(), "a list of texts", error)) return false;
        QJsonArray list = o[key].toArray();
        // Names and models go to cameras by position. With 4 cameras a list of 6 loses its last
        // two entries, and a list of 2 leaves cameras 3 and 4 as they were.
        for (qsizetype i = 0; i < list.size() && i < static_cast<qsizetype>(s.cameras.size()); ++i) {
            if (!Expect(key, list[i].isString(), "a list of texts", error)) return false;
            // A reference to the member picked by the key, so that the assignment below changes
            // the camera itself.
            std::string& target = std::string(key) == "camera_names" ? s.cameras[static_cast<std::size_t>(i)].name
                                                                     : s.cameras[static_cast<std::size_t>(i)].model;
            target = Text(list[i]);
        }
    }
    if (o.contains("ptz_cameras")) {
        if (!Expect("ptz_cameras", o["ptz_cameras"].isArray(), "a list of camera indexes", error)) return false;
        // The list is the complete set, so the flag is cleared on all cameras first: [0, 2] leaves
        // PTZ on the first and third, and [] on none.
        for (Camera& c : s.cameras) c.ptz.present = false;
        for (const QJsonValue& v : o["ptz_cameras"].toArray()) {
            // Indexes count from 0. Entries that are not whole numbers become -1 and are skipped,
            // as are indexes beyond the last camera.
            int camera = v.toInt(-1);
            if (camera >= 0 && camera < static_cast<int>(s.cameras.size())) s.cameras[static_cast<std::size_t>(camera)].ptz.present = true;
        }
    }
    for (const char* key : {"preset_count", "autopan"}) {
        if (!o.contains(key)) continue;
        if (!Expect(key, o[key].isDouble(), "a number", error)) return false;
        // One number is written to all cameras, with or without PTZ. This runs after Normalize(),
        // so cameras added by a larger "channels" get it as well.
        for (Camera& c : s.cameras) (std::string(key) == "preset_count" ? c.ptz.presetCount : c.ptz.autopan) = o[key].toInt();
    }
    if (o.contains("result_code")) {
        // Null clears the forced code, a number sets it, and an absent key keeps it.
        if (o["result_code"].isNull()) {
            s.resultCode.reset();
        } else {
            if (!Expect("result_code", o["result_code"].isDouble(), "a number or null", error)) return false;
            s.resultCode = o["result_code"].toInt();
        }
    }
    if (o.contains("calendar")) {
        QJsonObject c = o["calendar"].toObject();
        if (c.contains("end")) {
            // The three numbers only receive what ParseIsoDate reads; the text itself is what gets
            // stored. "today" is stored as the word and not turned into a date here.
            int y, m, d;
            std::string end = Text(c["end"]);
            if (!Expect("calendar", end == "today" || ParseIsoDate(end, y, m, d), "{\"end\": \"YYYY-MM-DD\"|\"today\"}", error))
                return false;
            s.calendar.end = end;
        }
        if (c.contains("days")) {
            if (!Expect("calendar", c["days"].isDouble() && c["days"].toInt() >= 0 && c["days"].toInt() <= 3660,
                        "{\"days\": 0..3660}", error))
                return false;
            s.calendar.days = c["days"].toInt();
        }
        // Runs after both settings are in, and also when just one was given, so the calendar is
        // rebuilt from the new value together with the one already there.
        s.BuildCalendar();
    }
    // The sections come last, and the first to fail ends the work; a bad "config_tree" is found
    // after "recording" and "health" have been written.
    if (o.contains("recording") && !ApplyRecording(o["recording"].toObject(), s.recording, error)) return false;
    if (o.contains("health")) {
        if (!Expect("health", o["health"].isObject(), "an object", error)) return false;
        if (!ApplyHealth(o["health"].toObject(), s.health, error)) return false;
    }
    if (o.contains("config_tree")) {
        if (!Expect("config_tree", o["config_tree"].isObject(), "an object", error)) return false;
        if (!ApplyConfigTree(o["config_tree"].toObject(), s.configTree, error)) return false;
    }
    return true;
}

}  // namespace

// Reads the whole fleet. The keys that say where a DVR listens are handled here, and what remains
// of its object goes to ApplyState as device state.
bool ParseFleetConfig(const std::string& json, FleetConfig& config, std::string* error) {
    QJsonObject root;
    if (!ParseObject(json, root, error)) return false;
    // Cleared once the text has parsed. Broken JSON therefore leaves the caller's `config` alone,
    // while a later error leaves it with the DVRs read up to then.
    config = FleetConfig{};
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() != "admin_port" && it.key() != "dvrs") return Fail(error, "unknown key \"" + it.key().toStdString() + "\"");
    }
    if (root.contains("admin_port")) {
        // The default of -2 makes texts and fractions fail the lower limit. 0 is accepted as a
        // port.
        int port = root["admin_port"].toInt(-2);
        if (port < 0 || port > 65535) return Fail(error, "\"admin_port\" must be a port number");
        config.adminPort = port;
    }
    if (!root["dvrs"].isArray() || root["dvrs"].toArray().isEmpty()) return Fail(error, "\"dvrs\" must list at least one DVR");
    int index = 0;
    for (const QJsonValue& value : root["dvrs"].toArray()) {
        // Raised before first use, so error texts count DVRs from 1.
        ++index;
        if (!value.isObject()) return Fail(error, "DVR " + std::to_string(index) + " is not an object");
        QJsonObject object = value.toObject();
        DvrConfig dvr;
        if (object.contains("address")) {
            const std::string address = object["address"].toString().toStdString();
            if (!IsLoopbackAddress(address)) {
                return Fail(error, "DVR " + std::to_string(index) + ": \"address\" must be in 127.0.0.0/8");
            }
            // One address serves for both services unless "voice_address" further down replaces
            // the second. That block must stay below this one, or its value would be overwritten.
            dvr.address = address;
            dvr.voiceAddress = address;
            // Keys handled here are taken out of the object, since ApplyState refuses names it
            // does not know.
            object.remove("address");
        }
        if (object.contains("port")) {
            int port = object["port"].toInt(-1);
            if (port < 0 || port > 65535) return Fail(error, "DVR " + std::to_string(index) + ": \"port\" must be a port number");
            dvr.port = port;
            object.remove("port");
        }
        // Used when the DVR gives no "voice_port"; every DVR starts with the same number.
        dvr.voicePort = 9456;
        if (object.contains("voice_port")) {
            const int port = object["voice_port"].toInt(-1);
            if (port < 0 || port > 65535) {
                return Fail(error, "DVR " + std::to_string(index) + ": \"voice_port\" must be a port number");
            }
            dvr.voicePort = port;
            // Records that the port was written in the JSON, which the number alone cannot show: a
            // file may state 9456 itself.
            dvr.voicePortGiven = true;
            object.remove("voice_port");
        }
        if (object.contains("voice_address")) {
            const std::string address = object["voice_address"].toString().toStdString();
            if (!IsLoopbackAddress(address)) {
                return Fail(error, "DVR " + std::to_string(index) + ": \"voice_address\" must be in 127.0.0.0/8");
            }
            dvr.voiceAddress = address;
            object.remove("voice_address");
        }
        std::string why;
        // The inner text is caught in `why` so the DVR's number can be put in front of it, giving
        // "DVR 2: unknown key ..." for a misspelt key in the second entry.
        if (!ApplyState(object, dvr.state, &why)) return Fail(error, "DVR " + std::to_string(index) + ": " + why);
        config.dvrs.push_back(std::move(dvr));
    }
    return true;
}

bool LoadFleetConfig(const std::string& path, FleetConfig& config, std::string* error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return Fail(error, "cannot read " + path);
    // The size is checked before the file is read into memory. The limit is 1 << 20 = 1048576
    // bytes, and a file of exactly that size is still accepted.
    if (file.size() > (1 << 20)) return Fail(error, path + " is larger than 1 MiB");
    return ParseFleetConfig(file.readAll().toStdString(), config, error);
}

// Works on a copy and moves it back at the end, so a patch is applied completely or not at all.
// Keys missing from the JSON keep the values `state` has.
bool ApplyStateJson(const std::string& json, DeviceState& state, std::string* error) {
    QJsonObject object;
    if (!ParseObject(json, object, error)) return false;
    DeviceState changed = state;
    if (!ApplyState(object, changed, error)) return false;
    state = std::move(changed);
    return true;
}

bool ParseFaultJson(const std::string& json, Fault& fault, std::string* error) {
    QJsonObject o;
    if (!ParseObject(json, o, error)) return false;
    static const std::set<QString> kKeys = {"path", "method", "times", "delay_ms", "status", "not_xml", "body", "headers",
                                            "omit_result_header", "stall_after_bytes", "stall_ms", "close_after_bytes",
                                            "hold", "trickle_ms", "block_bytes", "block_pause_ms"};
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!kKeys.count(it.key())) return Fail(error, "unknown key \"" + it.key().toStdString() + "\"");
    }
    // Starts from a fresh Fault, so nothing of the caller's earlier one survives. Unknown keys
    // were refused before this, leaving that one intact.
    fault = Fault{};
    fault.pathPrefix = Text(o["path"]);
    fault.method = Text(o["method"]);
    // The argument is the value used when the key is absent; -1 sets "no number given" apart from
    // 0 here and in the byte counts below.
    fault.times = o["times"].toInt(-1);
    fault.hold = o["hold"].toBool(false);
    fault.delayBeforeHeaders = std::chrono::milliseconds(o["delay_ms"].toInteger(0));
    fault.status = o["status"].toInt(0);
    fault.notXml = o["not_xml"].toBool(false);
    // Presence of the key decides, not its text, so "body": "" replaces the reply with an empty
    // one.
    if (o.contains("body")) {
        fault.replaceBody = true;
        fault.body = Text(o["body"]);
    }
    QJsonObject headers = o["headers"].toObject();
    // A JSON object holds a name once and Qt walks it in key order, so headers are added sorted by
    // name and not as written.
    for (auto it = headers.begin(); it != headers.end(); ++it) fault.headers.emplace_back(it.key().toStdString(), Text(it.value()));
    fault.omitResultHeader = o["omit_result_header"].toBool(false);
    fault.stallAfterBytes = o["stall_after_bytes"].toInteger(-1);
    fault.stallFor = std::chrono::milliseconds(o["stall_ms"].toInteger(0));
    fault.closeAfterBytes = o["close_after_bytes"].toInteger(-1);
    fault.trickleEvery = std::chrono::milliseconds(o["trickle_ms"].toInteger(0));
    fault.blockBytes = o["block_bytes"].toInteger(-1);
    fault.blockPause = std::chrono::milliseconds(o["block_pause_ms"].toInteger(0));
    return true;
}

// Runs one live action on `live`. All checks on names, presence, ranges and types come before the
// action, and the length checks stand right before their send, so a refused request changes
// nothing.
bool ApplyLiveJson(const std::string& action, const std::string& json, int channels, LiveHub& live, std::string* error) {
    // The keys of each action, used twice: as the names allowed and, apart from "chinese", as the
    // names required. An action added here also needs a branch below, or it would end in the last
    // one.
    static const std::map<std::string, std::set<QString>> kKeys = {
        {"status", {"camera", "word"}},
        {"dido", {"word"}},
        {"notice", {"log_type", "source", "camera", "content"}},
        {"text", {"log_type", "source", "content", "chinese"}},
        {"analytics", {"type", "camera"}},
        {"drop", {}},
        {"stall", {"stalled"}}};
    const auto keys = kKeys.find(action);
    if (keys == kKeys.end()) return Fail(error, "no live action \"" + action + "\"");
    QJsonObject o;
    // An empty body counts as an object without keys. That is enough for "drop"; the other actions
    // then fail on their missing keys.
    if (!json.empty() && !ParseObject(json, o, error)) return false;
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!keys->second.count(it.key())) return Fail(error, "unknown key \"" + it.key().toStdString() + "\"");
    }
    for (const QString& key : keys->second) {
        if (key != "chinese" && !o.contains(key)) return Fail(error, "\"" + key.toStdString() + "\" is missing");
    }

    struct NumberKey {
        const char* key;
        qint64 low;
        qint64 high;
        qint64 value = 0;
    };
    // The order matters, since the values are picked out by position below. With 4 channels
    // "camera" may be 0..3, and "word" may use all 32 bits.
    NumberKey numbers[] = {
        {"camera", 0, channels - 1}, {"word", 0, 0xFFFFFFFF}, {"log_type", 0, 3}, {"source", 0, 7}, {"type", 0, 255}};
    // A number that was not sent stays 0. That is harmless, because the key is then not one the
    // action needs; a needed one was refused above.
    for (NumberKey& n : numbers) {
        if (o.contains(n.key) && !Whole(o, n.key, n.low, n.high, n.value, error)) return false;
    }
    const int camera = static_cast<int>(numbers[0].value);
    const auto word = static_cast<uint32_t>(numbers[1].value);
    const int logType = static_cast<int>(numbers[2].value);
    const int source = static_cast<int>(numbers[3].value);
    // The range 0..255 was checked first, so narrowing to a byte loses nothing.
    const auto type = static_cast<uint8_t>(numbers[4].value);
    static const std::set<uint8_t> kAnalytics = {kPacketLineCrossing, kPacketMissingObject, kPacketUnattendedObject,
                                                 kPacketFlowCounting};
    // Asked only when "type" was sent, since the 0 it holds for the other actions is not among the
    // accepted kinds.
    if (o.contains("type") && !Expect("type", kAnalytics.count(type) > 0, "one of 8, 9, 16, 17", error)) return false;
    for (const char* key : {"chinese", "stalled"}) {
        if (o.contains(key) && !Expect(key, o[key].isBool(), "true or false", error)) return false;
    }
    if (o.contains("content") && !Expect("content", o["content"].isString(), "a text", error)) return false;
    const std::string content = Text(o["content"]);
    const bool chinese = o["chinese"].toBool(false);

    if (action == "status") {
        live.SetStatusWord(camera, word);
    } else if (action == "dido") {
        live.SetDido(word);
    } else if (action == "notice") {
        // The record keeps its last byte zero after the content.
        const std::size_t longest = kEventRecordSize - 5;
        // The length is counted in UTF-8 bytes, not characters, so a text with common Chinese
        // characters, three bytes each, reaches the limit at about a third as many.
        const std::string bound = "a text of at most " + std::to_string(longest) + " bytes";
        if (!Expect("content", content.size() <= longest, bound.c_str(), error)) return false;
        live.SendEventNotice(logType, source, camera, content);
    } else if (action == "text") {
        // A block cut off before its zero padding would carry a broken element.
        const bool fits = EventTextBlock(logType, source, content, chinese).back() == '\0';
        if (!Expect("content", fits, "a text that fits the 512-byte event text", error)) return false;
        live.SendEventText(logType, source, content, chinese);
    } else if (action == "analytics") {
        live.SendAnalytics(type, camera);
    } else if (action == "drop") {
        live.DropFlows();
    } else {
        // The action was found in kKeys and the others are handled above, so this is "stall".
        live.StallFlows(o["stalled"].toBool());
    }
    return true;
}

// Joins counters of the hub with words of the device state. `state.channels` sets how many status
// words are listed, one per channel.
std::string LiveToJson(const LiveHub& live, const DeviceState& state) {
    QJsonArray played;
    for (const LiveHub::PlayedCamera& c : live.PlayedCameras())
        played.append(QJsonObject{{"camera", c.camera}, {"width", c.width}, {"height", c.height}});
    QJsonArray words;
    for (int c = 0; c < state.channels; ++c) words.append(static_cast<qint64>(state.live.StatusWord(c)));
    QJsonObject o;
    // The casts are needed because QJsonValue has no constructor for unsigned types, and such a
    // value would be ambiguous among bool, int, qint64 and double.
    o["open_flows"] = static_cast<qint64>(live.OpenFlowCount());
    o["stalled_flows"] = static_cast<qint64>(live.StalledFlowCount());
    o["played_cameras"] = played;
    o["frames_sent"] = static_cast<qint64>(live.FramesSent());
    o["status_words"] = words;
    o["dido"] = static_cast<qint64>(state.live.dido);
    return QJsonDocument(o).toJson(QJsonDocument::Indented).toStdString();
}

// Writes the state under the key names that ApplyState reads, so these parts can be sent back as a
// patch. The password is not written, and neither are the recording, health and tree sections.
std::string StateToJson(const DeviceState& s) {
    QJsonObject o;
    o["name"] = QString::fromStdString(s.name);
    o["user"] = QString::fromStdString(s.user);
    o["auth"] = QString::fromStdString(s.auth);
    o["api_version"] = QString::fromStdString(s.apiVersion);
    o["product"] = QString::fromStdString(s.product);
    o["firmware"] = QString::fromStdString(s.firmware);
    o["channels"] = s.channels;
    o["uptime"] = s.uptime;
    o["ethernet"] = s.ethernet;
    o["mac"] = QString::fromStdString(s.mac);
    QJsonArray dido;
    for (const auto& [di, out] : s.dido) dido.append(QJsonArray{di, out});
    o["dido"] = dido;
    o["user_type"] = QString::fromStdString(s.userType);
    o["expire_enable"] = s.expireEnabled;
    o["expire_diff"] = s.expireDiff;
    o["expire_spelling"] = QString::fromStdString(s.expireSpelling);
    o["monitor_option"] = QString::fromStdString(s.monitorOption);
    o["setup_option"] = QString::fromStdString(s.setupOption);
    QJsonArray names, models, ptz;
    for (std::size_t c = 0; c < s.cameras.size(); ++c) {
        names.append(QString::fromStdString(s.cameras[c].name));
        models.append(QString::fromStdString(s.cameras[c].model));
        // Indexes from 0, the same form "ptz_cameras" is read in.
        if (s.cameras[c].ptz.present) ptz.append(static_cast<int>(c));
    }
    o["camera_names"] = names;
    o["camera_models"] = models;
    o["ptz_cameras"] = ptz;
    o["preset_attribute"] = QString::fromStdString(s.presetAttribute);
    // A default QJsonValue is null, which ApplyState reads as "no forced code", so the setting
    // survives a round trip.
    o["result_code"] = s.resultCode ? QJsonValue(*s.resultCode) : QJsonValue();
    o["legacy_date_format"] = QString::fromStdString(s.legacyDateFormat);
    o["calendar"] = QJsonObject{{"end", QString::fromStdString(s.calendar.end)}, {"days", s.calendar.days}};
    return QJsonDocument(o).toJson(QJsonDocument::Indented).toStdString();
}

// Shows the tree documents and uploads as plain texts, with the results and two settings beside
// them. The edits, accounts and alarm rules are not listed.
std::string ConfigTreeToJson(const DeviceState& s) {
    QJsonObject parts;
    for (const auto& [part, text] : s.configTree.parts) parts[QString::fromStdString(part)] = QString::fromStdString(text);
    QJsonObject uploads;
    for (const auto& [part, body] : s.configTree.uploads) uploads[QString::fromStdString(part)] = QString::fromStdString(body);
    QJsonObject results;
    // A kind stored without a number is written as null, matching how ApplyConfigTree reads it.
    for (const auto& [kind, code] : s.configTree.results) results[QString::fromStdString(kind)] = code ? QJsonValue(*code) : QJsonValue();
    QJsonObject o{{"parts", parts}, {"uploads", uploads}, {"results", results},
                  {"tree_version", QString::fromStdString(s.configTree.treeVersion)},
                  {"audio_channel", s.configTree.audioChannel ? QJsonValue(*s.configTree.audioChannel) : QJsonValue()}};
    return QJsonDocument(o).toJson(QJsonDocument::Indented).toStdString();
}

// Entries keep the order of the vector. Of a request's body just the size is given, so the listing
// stays short after large uploads.
std::string JournalToJson(const std::vector<JournalEntry>& entries) {
    QJsonArray list;
    for (const JournalEntry& e : entries) {
        QJsonObject headers;
        for (const auto& [name, value] : e.headers) headers[QString::fromStdString(name)] = QString::fromStdString(value);
        list.append(QJsonObject{{"sequence", static_cast<qint64>(e.sequence)},
                                {"method", QString::fromStdString(e.method)},
                                {"path", QString::fromStdString(e.path)},
                                {"query", QString::fromStdString(e.query)},
                                {"headers", headers},
                                {"body_size", static_cast<qint64>(e.bodySize)},
                                {"status", e.status},
                                {"connection", e.connection}});
    }
    return QJsonDocument(list).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace dvrsim
