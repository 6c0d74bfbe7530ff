/*
 * Converts between the server.xml document and a CMS_CONFIG record in both directions. The file
 * and text entry points differ only in the callback they pass: loads go through ReadServerDocument
 * and saves through WriteServerDocument, each running its work inside Guard so that a thrown
 * conversion error becomes a result. On a load the root's header comes first, because
 * GetCmsConfigData takes the version from it to decide which backup attributes must be present.
 * One DvrSecretBox serves all the DVR passwords of a pass, while profile passwords go through the
 * hash functions instead. Both sides share the kind numbers 0 for CAM, 1 for DI and 2 for DO.
 */
#include "libcms/config/ServerXml.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "libcms/config/ConfigLog.h"
#include "libcms/config/ConfigText.h"
#include "libcms/config/ConfigXml.h"
#include "libcms/config/DvrSecretBox.h"
#include "libcms/config/ProfilePassword.h"

using namespace cms::xml;
using cms::ConfigError;
using cms::CutUtf8;

namespace {

// Bounds both the channel numbers accepted from a file, 0 to kChannels - 1, and the counts kept in
// a record.
constexpr int kChannels = cms::kMaxChannels;

// The version from which every backup attribute is required.
constexpr int32_t kBackupRequiredFrom = 300;

// One CAM/DI/DO child of a DVR: what every kind carries.
struct ChannelRow {
    // Holds the number as the file gives it, possibly negative or too large. ReadChannels checks
    // it before it serves as an index.
    int32_t no = 0;
    std::string alias;
    int32_t popup = 0;
    int32_t audio = 0;
    int32_t save = 0;
    std::string ext;
};

// Reads with the required accessors, so a child lacking one of these attributes fails the whole
// load. Texts are held to their field widths here, which lets StoreRow copy them as they are.
ChannelRow ReadChannelRow(pugi::xml_node e) {
    ChannelRow r;
    r.no = Int(e, "NO");
    r.alias = CutUtf8(Text(e, "ALIAS_NAME"), cms::kDvrTextMax);
    r.popup = Int(e, "ALARM_POPUP");
    r.audio = Int(e, "ALARM_AUDIO");
    r.save = Int(e, "SAVE_LOG");
    r.ext = CutUtf8(Text(e, "EXT_MSG"), cms::kExtMsgMax);
    return r;
}

// Files the row under [kind][channel] in the four tables shared by the three kinds. The caller
// must have checked r.no, since it is cast to an unsigned index with no test here. The alias is
// left to the caller because each kind keeps its aliases in a table of its own.
void StoreRow(DVR_CONFIG& d, int kind, const ChannelRow& r) {
    auto n = static_cast<std::size_t>(r.no);
    auto k = static_cast<std::size_t>(kind);
    d.ALARM_POPUP[k][n] = r.popup;
    d.ALARM_AUDIO[k][n] = r.audio;
    d.SAVE_LOG[k][n] = r.save;
    d.EXT_MSG[k][n] = r.ext;
}

// Stops at kChannels, because a file may repeat a NO: with 64 channels, a 65th accepted row
// overwrites an earlier one and the count stays 64.
void Bump(int32_t& count) { count = std::min(count + 1, kChannels); }

// Three cases by version. At 0 or below nothing is read and the schedule stays as cleared; from 1
// to 299 a missing attribute gets an empty or zero value; from 300 on a missing one fails the
// load. A DVR without BAND_WIDTH therefore reads as 0 at version 299 and is an error at 300.
void ReadDvrBackup(pugi::xml_node dvr, int32_t v, REMOTE_BACKUP_SCHEDULE& s) {
    if (v <= 0) return;
    if (v < kBackupRequiredFrom) {
        s.BACKUP_ENABLE = OptText(dvr, "BACKUP_ENABLE").value_or("");
        s.BACKUP_CAM = OptText(dvr, "BACKUP_CAM").value_or("");
        s.DIR = OptText(dvr, "DIR").value_or("");
        s.BAND_WIDTH = OptInt(dvr, "BAND_WIDTH").value_or(0);
        s.GetList = OptText(dvr, "GetList").value_or("");
        s.BACKUP_ORDER = OptText(dvr, "BACKUP_ORDER").value_or("");
        s.LAST_UPDATE = OptInt(dvr, "LAST_UPDATE").value_or(0);
        return;
    }
    s.BACKUP_ENABLE = Text(dvr, "BACKUP_ENABLE");
    s.BACKUP_CAM = Text(dvr, "BACKUP_CAM");
    s.DIR = Text(dvr, "DIR");
    s.BAND_WIDTH = Int(dvr, "BAND_WIDTH");
    s.GetList = Text(dvr, "GetList");
    s.BACKUP_ORDER = Text(dvr, "BACKUP_ORDER");
    s.LAST_UPDATE = Int(dvr, "LAST_UPDATE");
}

// The writer gives a camera without a backup setting six empty attributes, so
// an empty task type or time range reads as 0 at every version.
Camera_Backup_Setting ReadCameraBackup(pugi::xml_node cam, int32_t v) {
    Camera_Backup_Setting c;
    // The same version split as in ReadDvrBackup. ReadChannels does not call this for versions at
    // or below 0, so that case needs no branch here.
    if (v < kBackupRequiredFrom) {
        c.TASK_TYPE = OptIntOrZero(cam, "TASK_TYPE").value_or(0);
        c.TIME_RANGE = OptIntOrZero(cam, "TIME_RANGE").value_or(0);
        c.START_DATE_TIME = OptText(cam, "START_DATE_TIME").value_or("");
        c.FROM_DATE_TIME = OptText(cam, "FROM_DATE_TIME").value_or("");
        c.TO_DATE_TIME = OptText(cam, "TO_DATE_TIME").value_or("");
        c.INTERVAL = OptText(cam, "INTERVAL").value_or("");
        return c;
    }
    c.TASK_TYPE = IntOrZero(cam, "TASK_TYPE");
    c.TIME_RANGE = IntOrZero(cam, "TIME_RANGE");
    c.START_DATE_TIME = Text(cam, "START_DATE_TIME");
    c.FROM_DATE_TIME = Text(cam, "FROM_DATE_TIME");
    c.TO_DATE_TIME = Text(cam, "TO_DATE_TIME");
    c.INTERVAL = Text(cam, "INTERVAL");
    return c;
}

// Fills one slot from the attributes of its DVR element. A password that does not open is no
// error: USER_PASSWD stays empty from the earlier clearing, the sealed text is kept, and the name
// joins `unreadable` for the warning given once the whole file is read.
void ReadDvrAttributes(pugi::xml_node dvr, DVR_CONFIG& d, cms::DvrSecretBox& box,
                       std::vector<std::string>& unreadable) {
    d.UUID = CutUtf8(Text(dvr, "UUID"), cms::kUuidMax);
    // Must be read before the password, since the list of unreadable passwords takes the name from
    // the record.
    d.NAME = CutUtf8(Text(dvr, "NAME"), cms::kDvrTextMax);
    d.IP = CutUtf8(Text(dvr, "IP"), cms::kDvrTextMax);
    d.PORT = Int(dvr, "PORT");
    d.USER_NAME = CutUtf8(Text(dvr, "USER_NAME"), cms::kDvrTextMax);
    std::string stored = Text(dvr, "USER_PASSWD");
    if (std::optional<std::string> clear = box.Open(stored)) {
        d.USER_PASSWD = CutUtf8(*clear, cms::kDvrTextMax);
    } else {
        // Kept whole: the next save writes it back as it was, so the key
        // that can open it (another user's, a restored key file) still can.
        d.SEALED_PASSWD = std::move(stored);
        unreadable.push_back("\"" + d.NAME + "\"");
    }
    // This attribute and NETWORK_SAVING_MODE may be absent and then read as 0; the others around
    // them are required.
    d.STREAM_MODE = OptInt(dvr, "STREAM_MODE").value_or(0);
    d.NETWORK = Int(dvr, "NETWORK");
    d.NETWORK_SAVING_MODE = OptInt(dvr, "NETWORK_SAVING_MODE").value_or(0);
    d.QUALITY = Int(dvr, "QUALITY");
    d.ENABLED_ALIAS = Int(dvr, "ENABLED_ALIAS");
    d.ENABLED = Int(dvr, "ENABLED");
}

// Sorts the children of one DVR into the tables of their kind, using NO and not the position as
// the index. A row with a bad NO is logged and dropped, and the rest of the DVR is still read.
void ReadChannels(pugi::xml_node dvr, int32_t v, DVR_CONFIG& d, REMOTE_BACKUP_SCHEDULE& s) {
    for (pugi::xml_node e : Elements(dvr)) {
        // Runs before the element's name is looked at, so even a child of an unknown kind must
        // carry the common attributes or the load fails.
        ChannelRow r = ReadChannelRow(e);
        bool in_range = r.no >= 0 && r.no < kChannels;
        // Meaningful only when in_range holds: a NO of -1 turns into a huge index here. Each
        // branch therefore tests in_range before it touches a table.
        auto n = static_cast<std::size_t>(r.no);
        if (std::strcmp(e.name(), "CAM") == 0) {
            // Both attributes are read ahead of the range test, so a camera that is going to be
            // skipped still fails the load when one of them is missing.
            std::string name = CutUtf8(Text(e, "NAME"), cms::kDvrTextMax);
            int32_t motion = Int(e, "MOTION_ALARM");
            if (!in_range) {
                qCDebug(lcConfig) << "GetCmsConfigData: CAM NO out of range:" << r.no;
                continue;
            }
            d.ALIAS_NAME[n] = r.alias;
            StoreRow(d, 0, r);
            d.CAM_NAME[n] = std::move(name);
            d.MOTION_ALARM[n] = motion;
            Bump(d.CAM_COUNT);
            // The size test is needed beside the range test: cameras repeating a NO pass the range
            // test each time and would otherwise grow the list past kChannels.
            if (v > 0 && s.CAMERA_SETTINGS.size() < static_cast<std::size_t>(kChannels)) {
                s.CAMERA_SETTINGS.push_back(ReadCameraBackup(e, v));
            }
        } else if (std::strcmp(e.name(), "DI") == 0 || std::strcmp(e.name(), "DO") == 0) {
            // The second letter is enough to tell DI from DO, as the condition above has admitted
            // only these two names.
            bool di = e.name()[1] == 'I';
            if (!in_range) {
                qCDebug(lcConfig) << "GetCmsConfigData:" << e.name() << "NO out of range:" << r.no;
                continue;
            }
            (di ? d.DI_ALIAS_NAME : d.DO_ALIAS_NAME)[n] = r.alias;
            StoreRow(d, di ? 1 : 2, r);
            Bump(di ? d.DI_COUNT : d.DO_COUNT);
        } else {
            qCDebug(lcConfig) << "GetCmsConfigData:Type out of range";
        }
    }
}

}  // namespace

// The k-th child of DVR_LIST fills slot k; a child of another name still
// takes its slot and counts, only its DVR attributes are not read.
void GetCmsConfigData(pugi::xml_node dvr_list, CMS_CONFIG& config, cms::DvrSecretBox& box,
                      std::vector<std::string>& unreadable) {
    // Taken from the record and not from the document, so HEADER.VERSION has to be filled before
    // this function is called.
    int32_t v = ParseConfigVersion(config.HEADER.VERSION);
    int k = 0;
    for (pugi::xml_node child : Elements(dvr_list)) {
        // Tested before the slot is addressed: the DVR and schedule arrays have MAX_SERVERS
        // entries, and k equal to that would lie past their end.
        if (k >= MAX_SERVERS) {
            qCDebug(lcConfig) << "GetCmsConfigData: more than" << MAX_SERVERS << "DVRs, the rest is skipped";
            break;
        }
        DVR_CONFIG& d = config.DVR[static_cast<std::size_t>(k)];
        REMOTE_BACKUP_SCHEDULE& s = config.BACKUP_SCHEDULE[static_cast<std::size_t>(k)];
        if (std::strcmp(child.name(), "DVR") == 0) {
            ReadDvrAttributes(child, d, box, unreadable);
            ReadDvrBackup(child, v, s);
        }
        ReadChannels(child, v, d, s);
        config.DVR_COUNT = std::min(config.DVR_COUNT + 1, MAX_SERVERS);
        ++k;
    }
}

namespace {

// The counterpart of StoreRow: `kind` must be the same number there, or the settings of one kind
// would be written under another.
void PutRow(pugi::xml_node e, const DVR_CONFIG& d, int kind, int n) {
    auto k = static_cast<std::size_t>(kind);
    auto i = static_cast<std::size_t>(n);
    Put(e, "ALARM_POPUP", d.ALARM_POPUP[k][i]);
    Put(e, "ALARM_AUDIO", d.ALARM_AUDIO[k][i]);
    Put(e, "SAVE_LOG", d.SAVE_LOG[k][i]);
    Put(e, "EXT_MSG", CutUtf8(d.EXT_MSG[k][i], cms::kExtMsgMax));
}

// Guards the writer's loops against a count set by other code: -1 becomes 0 and 70 becomes 64, so
// no loop runs past the channel tables.
int Bounded(int32_t count) { return std::clamp(count, 0, kChannels); }

// A hash is taken whole: cut, it would open nothing. Only an older clear
// text is held to the field's width.
std::string StoredProfilePassword(std::string value) {
    if (cms::HasProfilePasswordHashForm(value)) return value;
    return CutUtf8(value, cms::kProfileTextMax);
}

// Returns the stored form of a clear DVR password. A failure to seal is thrown, not returned,
// which abandons the whole save instead of writing a DVR with a lost password. Callers therefore
// need Guard or a handler of their own around it.
std::string Sealed(cms::DvrSecretBox& box, const std::string& clear) {
    std::string why;
    std::optional<std::string> sealed = box.Seal(CutUtf8(clear, cms::kDvrTextMax), &why);
    if (!sealed) {
        ConfigError e;
        e.kind = ConfigError::Kind::SecretKey;
        e.detail = why;
        throw ConfigException(std::move(e));
    }
    return *sealed;
}

}  // namespace

// Appends one DVR element for each slot in use, looking at all the slots and ignoring DVR_COUNT.
// Gaps close on the way: with slots 0 and 2 in use the file gets two DVRs, and the next load puts
// them in slots 0 and 1. Throws when a password cannot be sealed.
void SetCmsConfigData(pugi::xml_node dvr_list, const CMS_CONFIG& config, cms::DvrSecretBox& box) {
    for (int k = 0; k < MAX_SERVERS; ++k) {
        const DVR_CONFIG& d = config.DVR[static_cast<std::size_t>(k)];
        const REMOTE_BACKUP_SCHEDULE& s = config.BACKUP_SCHEDULE[static_cast<std::size_t>(k)];
        if (!d.InUse()) continue;
        pugi::xml_node dvr = dvr_list.append_child("DVR");
        Put(dvr, "NAME", CutUtf8(d.NAME, cms::kDvrTextMax));
        Put(dvr, "IP", CutUtf8(d.IP, cms::kDvrTextMax));
        Put(dvr, "PORT", d.PORT);
        Put(dvr, "USER_NAME", CutUtf8(d.USER_NAME, cms::kDvrTextMax));
        // A password entered since (even one assigned without SetPassword)
        // takes the place of the one that could not be opened.
        bool keep = d.PasswordUnreadable() && d.USER_PASSWD.empty();
        // The kept text goes out without CutUtf8 or a second sealing, since either would change
        // what the right key has to open.
        Put(dvr, "USER_PASSWD", keep ? d.SEALED_PASSWD : Sealed(box, d.USER_PASSWD));
        Put(dvr, "UUID", CutUtf8(d.UUID, cms::kUuidMax));
        Put(dvr, "STREAM_MODE", d.STREAM_MODE);
        Put(dvr, "NETWORK", d.NETWORK);
        Put(dvr, "NETWORK_SAVING_MODE", d.NETWORK_SAVING_MODE);
        Put(dvr, "QUALITY", d.QUALITY);
        Put(dvr, "ENABLED_ALIAS", d.ENABLED_ALIAS);
        Put(dvr, "ENABLED", d.ENABLED);
        Put(dvr, "BACKUP_ENABLE", s.BACKUP_ENABLE);
        Put(dvr, "LAST_UPDATE", s.LAST_UPDATE);
        Put(dvr, "BACKUP_CAM", s.BACKUP_CAM);
        Put(dvr, "BAND_WIDTH", s.BAND_WIDTH);
        Put(dvr, "GetList", s.GetList);
        Put(dvr, "BACKUP_ORDER", s.BACKUP_ORDER);
        Put(dvr, "DIR", s.DIR);

        // The loop index becomes NO, so on the next load each camera returns to the table position
        // it was written from.
        for (int n = 0; n < Bounded(d.CAM_COUNT); ++n) {
            auto i = static_cast<std::size_t>(n);
            pugi::xml_node cam = dvr.append_child("CAM");
            Put(cam, "NO", n);
            Put(cam, "NAME", CutUtf8(d.CAM_NAME[i], cms::kDvrTextMax));
            PutRow(cam, d, 0, n);
            Put(cam, "ALIAS_NAME", CutUtf8(d.ALIAS_NAME[i], cms::kDvrTextMax));
            Put(cam, "MOTION_ALARM", d.MOTION_ALARM[i]);
            if (i < s.CAMERA_SETTINGS.size()) {
                const Camera_Backup_Setting& c = s.CAMERA_SETTINGS[i];
                Put(cam, "TASK_TYPE", c.TASK_TYPE);
                Put(cam, "TIME_RANGE", c.TIME_RANGE);
                Put(cam, "START_DATE_TIME", c.START_DATE_TIME);
                Put(cam, "FROM_DATE_TIME", c.FROM_DATE_TIME);
                Put(cam, "TO_DATE_TIME", c.TO_DATE_TIME);
                Put(cam, "INTERVAL", c.INTERVAL);
            } else {
                // The attributes are written even when there is nothing to say, because from
                // version 300 on the reader fails on a missing one. Read back, the empty TASK_TYPE
                // and TIME_RANGE give 0.
                for (const char* a :
                     {"TASK_TYPE", "TIME_RANGE", "START_DATE_TIME", "FROM_DATE_TIME", "TO_DATE_TIME", "INTERVAL"}) {
                    Put(cam, a, std::string());
                }
            }
        }
        // The kinds 1 and 2 are the rows that ReadChannels fills for DI and DO, and PutRow uses
        // them as the table index.
        for (int kind = 1; kind <= 2; ++kind) {
            const auto& aliases = kind == 1 ? d.DI_ALIAS_NAME : d.DO_ALIAS_NAME;
            for (int n = 0; n < Bounded(kind == 1 ? d.DI_COUNT : d.DO_COUNT); ++n) {
                pugi::xml_node e = dvr.append_child(kind == 1 ? "DI" : "DO");
                Put(e, "NO", n);
                Put(e, "ALIAS_NAME", CutUtf8(aliases[static_cast<std::size_t>(n)], cms::kDvrTextMax));
                PutRow(e, d, kind, n);
            }
        }
    }
}

namespace {

// Reads the record from the document `load` gives (LoadDocument or
// ParseDocument); `where` names the source in errors.
cms::ServerLoad ReadServerDocument(const std::string& where, const std::function<Loaded(pugi::xml_document&)>& load,
                                   CMS_CONFIG* config, ConfigError* error) {
    // Stays Failed unless the lambda reaches one of its own assignments, so an exception from any
    // step is reported as a failure without extra code.
    cms::ServerLoad result = cms::ServerLoad::Failed;
    const std::string& path = where;
    Guard(where, error, ConfigError::Kind::CannotRead, [&] {
        pugi::xml_document doc;
        Loaded loaded = load(doc);
        pugi::xml_node root = doc.document_element();
        if (loaded == Loaded::NoFile) {
            result = cms::ServerLoad::NoFile;
            return;
        }
        // Both this return and the one above come before the first write to the record, which
        // leaves it in the cleared state the entry points put it in.
        if (loaded == Loaded::NoRoot || std::strcmp(root.name(), "PROFILE") != 0) {
            result = cms::ServerLoad::WrongRoot;
            return;
        }
        PROFILE_INFO& h = config->HEADER;
        // The header has to precede the loop over the children, because GetCmsConfigData reads the
        // version from the record.
        h.VERSION = CutUtf8(Text(root, "VERSION"), cms::kVersionMax);
        h.ADMIN_PASSWD = StoredProfilePassword(Text(root, "ADMIN_PASSWD"));
        h.USER_PASSWD = StoredProfilePassword(Text(root, "USER_PASSWD"));

        cms::DvrSecretBox box;
        std::vector<std::string> unreadable;
        for (pugi::xml_node child : Elements(root)) {
            if (std::strcmp(child.name(), "DVR_LIST") == 0) {
                GetCmsConfigData(child, *config, box, unreadable);
            } else if (std::strcmp(child.name(), "REMOTE_BACKUP_CONFIG") == 0) {
                // These attributes are optional at every version, unlike the backup attributes of
                // a DVR; a missing one reads as empty text.
                REMOTE_BACKUP_GLOBAL& g = config->BACKUP_GLOBAL;
                g.BACKUP_MAX_TASK = OptText(child, "BACKUP_MAX_TASK").value_or("");
                g.BACKUP_BW = OptText(child, "BACKUP_BW").value_or("");
                g.KEEP_DATE_RANGE = OptText(child, "KEEP_DATE_RANGE").value_or("");
                g.GC_ENABLE = OptText(child, "GC_ENABLE").value_or("");
                g.GC_START_SIZE = OptText(child, "GC_START_SIZE").value_or("");
                g.GC_TYPE = OptText(child, "GC_TYPE").value_or("");
                g.ALARM_AUDIO_FILE = OptText(child, "ALARM_AUDIO_FILE").value_or("");
                g.ALARM_AUDIO_ALARM_SIZE = OptText(child, "ALARM_AUDIO_ALARM_SIZE").value_or("");
                g.ALARM_AUDIO_ENABLE = OptText(child, "ALARM_AUDIO_ENABLE").value_or("");
            } else {
                qCDebug(lcConfig) << "LoadDataFromXml:Type out of range";
            }
        }
        // Comes after the loop so that one warning covers all the DVRs. The log gets only their
        // number, while the names go to the caller, joined as "A", "B". The result is still Read,
        // so a caller has to look at error->kind as well to notice this case.
        if (!unreadable.empty()) {
            qCWarning(lcConfig) << "server.xml: the passwords of" << unreadable.size()
                                << "DVRs do not open with this user's key";
            if (error) {
                error->kind = ConfigError::Kind::SecretUnreadable;
                error->file = path;
                for (std::size_t i = 0; i < unreadable.size(); ++i) {
                    error->detail += (i ? ", " : "") + unreadable[i];
                }
            }
        }
        // The last step on purpose: an exception anywhere above leaves the result at Failed.
        result = cms::ServerLoad::Read;
    });
    return result;
}

// Builds the document of the record and hands it to `store` (SaveDocument,
// or DocumentText); the profile passwords become their hashes once stored.
bool WriteServerDocument(const std::string& where, const std::function<void(const pugi::xml_document&)>& store,
                         CMS_CONFIG* config, ConfigError* error) {
    // Works on local copies of the two profile passwords and touches the record only after `store`
    // has returned, so a failed save leaves the clear texts in place for another try. A clear
    // password costs a full key derivation on the caller's thread; on later saves its hash passes
    // through unchanged.
    return Guard(where, error, ConfigError::Kind::CannotWrite, [&] {
        PROFILE_INFO& h = config->HEADER;
        std::optional<std::string> admin = cms::ProfilePasswordForStorage(StoredProfilePassword(h.ADMIN_PASSWD));
        std::optional<std::string> user = cms::ProfilePasswordForStorage(StoredProfilePassword(h.USER_PASSWD));
        // Tests for a missing value, not an empty one: an empty password comes back as a present,
        // empty string and is saved like that.
        if (!admin || !user) {
            ConfigError e;
            e.kind = ConfigError::Kind::SecretKey;
            e.detail = "the profile password could not be hashed";
            throw ConfigException(std::move(e));
        }
        pugi::xml_document doc;
        StartDocument(doc);
        pugi::xml_node root = doc.append_child("PROFILE");
        Put(root, "VERSION", CutUtf8(h.VERSION, cms::kVersionMax));
        Put(root, "ADMIN_PASSWD", *admin);
        Put(root, "USER_PASSWD", *user);

        cms::DvrSecretBox box;
        SetCmsConfigData(root.append_child("DVR_LIST"), *config, box);

        const REMOTE_BACKUP_GLOBAL& g = config->BACKUP_GLOBAL;
        pugi::xml_node backup = root.append_child("REMOTE_BACKUP_CONFIG");
        Put(backup, "BACKUP_MAX_TASK", g.BACKUP_MAX_TASK);
        Put(backup, "BACKUP_BW", g.BACKUP_BW);
        Put(backup, "KEEP_DATE_RANGE", g.KEEP_DATE_RANGE);
        Put(backup, "GC_ENABLE", g.GC_ENABLE);
        Put(backup, "GC_START_SIZE", g.GC_START_SIZE);
        Put(backup, "GC_TYPE", g.GC_TYPE);
        Put(backup, "ALARM_AUDIO_FILE", g.ALARM_AUDIO_FILE);
        Put(backup, "ALARM_AUDIO_ALARM_SIZE", g.ALARM_AUDIO_ALARM_SIZE);
        Put(backup, "ALARM_AUDIO_ENABLE", g.ALARM_AUDIO_ENABLE);

        // Everything that can fail while building the document lies before this call, so such a
        // fault never reaches the destination.
        store(doc);
        h.ADMIN_PASSWD = std::move(*admin);
        h.USER_PASSWD = std::move(*user);
    });
}

}  // namespace

// Clearing comes before the argument check, so an empty path still empties the record.
cms::ServerLoad LoadDataFromXml(const std::string& path, CMS_CONFIG* config, ConfigError* error) {
    if (error) *error = ConfigError{};
    if (config) cms::ClearCmsConfig(*config);
    if (path.empty() || !config) {
        if (error) error->kind = ConfigError::Kind::BadArguments;
        return cms::ServerLoad::BadArguments;
    }
    return ReadServerDocument(path, [&](pugi::xml_document& doc) { return LoadDocument(path, doc); }, config, error);
}

// `text` must not point into strings of *config, as the record is cleared before the text is
// parsed.
cms::ServerLoad LoadDataFromXmlText(std::string_view text, CMS_CONFIG* config, ConfigError* error) {
    if (error) *error = ConfigError{};
    if (config) cms::ClearCmsConfig(*config);
    if (!config) {
        if (error) error->kind = ConfigError::Kind::BadArguments;
        return cms::ServerLoad::BadArguments;
    }
    // The name here only labels the source in errors; no file is opened.
    return ReadServerDocument("server.xml", [&](pugi::xml_document& doc) { return ParseDocument(text, doc); }, config,
                              error);
}

// Takes the record by a non-const pointer because a successful save replaces clear profile
// passwords in it by their hashes.
bool SaveDataToXml(const std::string& path, CMS_CONFIG* config, ConfigError* error) {
    if (error) *error = ConfigError{};
    if (path.empty() || !config) {
        if (error) error->kind = ConfigError::Kind::BadArguments;
        return false;
    }
    return WriteServerDocument(path, [&](const pugi::xml_document& doc) { SaveDocument(path, doc); }, config, error);
}

// Changes the record just as a save to a file does: clear profile passwords have become hashes
// when the text is returned.
std::optional<std::string> SaveDataToXmlText(CMS_CONFIG* config, ConfigError* error) {
    if (error) *error = ConfigError{};
    if (!config) {
        if (error) error->kind = ConfigError::Kind::BadArguments;
        return std::nullopt;
    }
    std::string text;
    if (!WriteServerDocument("server.xml", [&](const pugi::xml_document& doc) { text = DocumentText(doc); }, config,
                             error)) {
        return std::nullopt;
    }
    return text;
}
