/*
 * Turns the DVR's attribute texts for alarm notices into values that can be listed or shown, and
 * turns a dialog's values back into attribute texts. Marks and flags are all read through
 * TextValue, so a text without leading digits counts as 0 and not as an error. ListNotice handles
 * one notice at a time and adds its sources to the caller's UsedSources, which builds up over
 * successive calls. Both sender orders take their entries from SenderOf, so each type and
 * attribute pair is spelled in one place.
 */
#include "qenodvr-client/RemoteSetup3/AlarmNoticeRules.h"

#include <algorithm>
#include <climits>

namespace remotesetup3::alarm {

long TextValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    // One sign at most is taken: "+-5" stops at the second sign and reads as 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The value is at most INT_MAX before this step, so the product fits a long long however
        // many digits follow.
        value = value * 10 + (text[i] - '0');
        // Past 32 bits the value is of no use to any reader here: hold it.
        if (value > INT_MAX) value = INT_MAX;
    }
    return static_cast<long>(negative ? -value : value);
}

bool MarkOn(std::string_view value) { return TextValue(value) == 1; }

std::string SourceNumbers(std::string_view marks, int limit, std::array<bool, kSources>* used) {
    std::string out;
    // The shortest bound wins: 16 marks with a limit of 4 are read up to the fourth, and a limit
    // of 0 or less gives an empty text.
    const int n = std::min<int>({kSources, limit, static_cast<int>(marks.size())});
    for (int i = 0; i < n; ++i) {
        // Each character is read alone, so "1021" gives "1,4": the '2' is no mark, and "11" means
        // sources 1 and 2, not eleven.
        if (TextValue(marks.substr(std::size_t(i), 1)) != 1) continue;
        // Entries are set and never cleared here, so one array passed for several notices collects
        // the sources of all of them.
        if (used) (*used)[std::size_t(i)] = true;
        if (!out.empty()) out += ',';
        out += std::to_string(i + 1);
    }
    return out;
}

NoticeRow ListNotice(int position, std::string_view cam, std::string_view di, std::string_view syserr,
                     std::string_view syswarn, int diCount, UsedSources* used) {
    NoticeRow row;
    row.position = position;
    row.camera = SourceNumbers(cam, kSources, used ? &used->camera : nullptr);
    // Cameras are read up to kSources, but DIs only up to the DVR's count, so a stale mark beyond
    // it does not block a source.
    row.di = SourceNumbers(di, diCount, used ? &used->di : nullptr);
    row.sysErr = MarkOn(syserr);
    row.sysWarn = MarkOn(syswarn);
    if (used) {
        // The earlier value is kept: a later notice without the system error must not free it
        // again.
        used->sysErr = used->sysErr || row.sysErr;
        used->sysWarn = used->sysWarn || row.sysWarn;
    }
    return row;
}

bool MarkSelects(char mark, MarkReading reading) {
    // A blank, a sign or a letter reads as 0 and selects under neither reading.
    const long value = TextValue(std::string_view(&mark, 1));
    return reading == MarkReading::kNonZero ? value != 0 : value == 1;
}

const std::vector<std::string>& ShortBaudRates() {
    static const std::vector<std::string> rates = {"2400", "4800", "9600"};
    return rates;
}

const std::vector<std::string>& LongBaudRates() {
    static const std::vector<std::string> rates = {"1200",  "2400",   "4800",   "9600",   "19200", "38400",
                                                   "57600", "115200", "230400", "460800", "921600"};
    return rates;
}

SenderAttribute SenderOf(SenderField field) {
    switch (field) {
    case SenderField::kMailServer: return {field, "email", "srvip"};
    case SenderField::kFtpServer: return {field, "ftp", "ip"};
    case SenderField::kSmtp: return {field, "email", "smtp"};
    case SenderField::kSmtpUser: return {field, "email", "user"};
    case SenderField::kSmtpPassword: return {field, "email", "passwd"};
    case SenderField::kSender: return {field, "email", "sender"};
    case SenderField::kFtpUser: return {field, "ftp", "user"};
    case SenderField::kPassiveMode: return {field, "ftp", "passive_mode"};
    case SenderField::kFtpPassword: return {field, "ftp", "passwd"};
    case SenderField::kFtpDir: return {field, "ftp", "dir"};
    case SenderField::kBaudRate: return {field, "sms", "baudrate"};
    case SenderField::kSubject: return {field, "sms", "subject"};
    }
    // Reached only by a value outside the enumeration; the empty strings keep both pointers
    // non-null.
    return {field, "", ""};
}

std::vector<SenderAttribute> SenderReadOrder() {
    using F = SenderField;
    std::vector<SenderAttribute> out;
    // The sender comes last here but follows the SMTP password when written, so the two lists
    // cannot be matched by index.
    for (F f : {F::kMailServer, F::kFtpServer, F::kSmtp, F::kSmtpUser, F::kSmtpPassword, F::kFtpUser, F::kFtpPassword,
                F::kFtpDir, F::kBaudRate, F::kSubject, F::kSender})
        out.push_back(SenderOf(f));
    return out;
}

std::vector<SenderAttribute> SenderWriteOrder(int apiVersion) {
    using F = SenderField;
    std::vector<SenderAttribute> out;
    for (F f : {F::kMailServer, F::kFtpServer, F::kSmtp, F::kSmtpUser, F::kSmtpPassword, F::kSender, F::kFtpUser,
                F::kPassiveMode, F::kFtpPassword, F::kFtpDir, F::kBaudRate, F::kSubject}) {
        if (f == F::kPassiveMode && apiVersion < kLongBaudListFromApi) continue;
        out.push_back(SenderOf(f));
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> NoticeWrites(const NoticeValues& v) {
    // The text has one character for each of the kSources entries: cameras 1 and 3 give
    // "1010000000000000", which SourceNumbers reads back as "1,3".
    auto marks = [](const std::array<bool, kSources>& on) {
        std::string s;
        for (bool b : on) s += b ? '1' : '0';
        return s;
    };
    auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
    std::vector<std::pair<std::string, std::string>> out = {
        {"duration", v.duration}, {"cam", marks(v.camera)},  {"di", marks(v.di)},
        {"syserr", flag(v.sysErr)}, {"syswarn", flag(v.sysWarn)}, {"ftp", flag(v.ftp)},
        {"sms", flag(v.sms)},       {"voicedialer", flag(v.voiceDialer)}, {"mail", flag(v.mail)},
    };
    // Empty addresses are listed too, so a cleared box is written as an empty text and not
    // skipped.
    for (int i = 0; i < 3; ++i) out.emplace_back("mailto" + std::to_string(i + 1), v.mailTo[std::size_t(i)]);
    for (int i = 0; i < 3; ++i) out.emplace_back("smsto" + std::to_string(i + 1), v.smsTo[std::size_t(i)]);
    return out;
}

const std::vector<std::string>& NoticeAttributes() {
    // These are the names NoticeWrites produces, in the same order; an attribute added to only one
    // of the two would be written but not read, or read but not written.
    static const std::vector<std::string> names = {"duration", "cam",     "di",      "syserr",  "syswarn",
                                                   "ftp",      "sms",     "voicedialer", "mail", "mailto1",
                                                   "mailto2",  "mailto3", "smsto1",  "smsto2",  "smsto3"};
    return names;
}

}  // namespace remotesetup3::alarm
