#pragma once

// The plain rules of the alarm notice pages of generations 3 and 2: how a
// notice's source marks read, what the notice list shows and which sources
// it takes, the baud-rate lists, and the order in which the senders and a
// notice are read and written. No widgets.

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace remotesetup3::alarm {

// Cameras and DIs a notice can name.
inline constexpr int kSources = 16;

// The sources some notice already has: none of them can be chosen for
// another notice.
struct UsedSources {
    std::array<bool, kSources> camera{};
    std::array<bool, kSources> di{};
    bool sysErr = false;
    bool sysWarn = false;
};

// A text's integer value as the DVR's own reading takes it: leading blanks,
// a sign, then decimal digits; no digits read as 0. Bounded to 32 bits.
long TextValue(std::string_view text);

// A mark that reads exactly 1.
bool MarkOn(std::string_view value);

// The source numbers (from 1) of the marks that read exactly 1 among the
// first min(16, limit) characters of `marks`, joined by "," ("1,3,12"), each
// set in `used`.
std::string SourceNumbers(std::string_view marks, int limit, std::array<bool, kSources>* used);

// One row of the notice list: "Alarm No.", "Camera", "DI", "SysError",
// "Sys Warming" (and the position in "NO.").
struct NoticeRow {
    int position = 0;
    std::string camera;
    std::string di;
    bool sysErr = false;
    bool sysWarn = false;
};
// The row of a notice's "cam", "di", "syserr" and "syswarn", marking what it
// uses; DIs beyond `diCount` are neither listed nor taken.
NoticeRow ListNotice(int position, std::string_view cam, std::string_view di, std::string_view syserr,
                     std::string_view syswarn, int diCount, UsedSources* used);

// Whether a stored source mark selects its panel when a notice is modified:
// generation 3 takes any non-zero value ('2' too), generation 2 only "1".
enum class MarkReading { kNonZero, kExactlyOne };
bool MarkSelects(char mark, MarkReading reading);

// The baud rates of the form, and the list from API 131.
const std::vector<std::string>& ShortBaudRates();
const std::vector<std::string>& LongBaudRates();
// The API version from which the long list and the FTP passive mode exist.
inline constexpr int kLongBaudListFromApi = 131;

// The sender settings of the page, each one attribute of one sender.
enum class SenderField {
    kMailServer,
    kFtpServer,
    kSmtp,
    kSmtpUser,
    kSmtpPassword,
    kSender,
    kFtpUser,
    kPassiveMode,
    kFtpPassword,
    kFtpDir,
    kBaudRate,
    kSubject,
};
struct SenderAttribute {
    SenderField field;
    const char* type;
    const char* attr;
};
// The page's fill order (the passive mode is read before the others, and
// only from API 131) and its write-back order (the passive mode only from
// API 131).
std::vector<SenderAttribute> SenderReadOrder();
std::vector<SenderAttribute> SenderWriteOrder(int apiVersion);
SenderAttribute SenderOf(SenderField field);

// What a notice dialog holds, as the notice's attributes are written.
struct NoticeValues {
    std::string duration;
    std::array<bool, kSources> camera{};
    std::array<bool, kSources> di{};
    bool sysErr = false;
    bool sysWarn = false;
    bool ftp = false;
    bool sms = false;
    bool voiceDialer = false;
    bool mail = false;
    std::array<std::string, 3> mailTo;
    std::array<std::string, 3> smsTo;
};
// The attributes in the order the page writes them: "duration", "cam",
// "di", "syserr", "syswarn", "ftp", "sms", "voicedialer", "mail",
// "mailto1".."mailto3", "smsto1".."smsto3".
std::vector<std::pair<std::string, std::string>> NoticeWrites(const NoticeValues& values);

// The attributes a notice is read by when it is modified.
const std::vector<std::string>& NoticeAttributes();

}  // namespace remotesetup3::alarm
