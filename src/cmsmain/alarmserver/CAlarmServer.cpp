/*
 * Turns set-up calls and alarm notices into time-stamped, tab-separated lines of a log file.
 * Creation runs from the registered GetClassObject through the class factory to CreateAlarmServer,
 * which consults the registry setting before making the object. Both calls write through Append,
 * which drops lines until SetLogFolder has supplied a folder, so that call has to come first. A
 * failed write is reported to the logging category, and the caller still gets S_OK.
 */
#include "cmsmain/alarmserver/CAlarmServer.h"

#include <ctime>
#include <filesystem>
#include <optional>

#include <QLoggingCategory>

#include "platform/AtomicFile.h"
#include "platform/ClassFactory.h"
#include "platform/ComRuntime.h"
#include "platform/RegistryKey.h"

Q_LOGGING_CATEGORY(lcAlarmServer, "velmora.alarmserver")

namespace cmsmain {

namespace {

// One field of a log line: tabs and line breaks would split the line.
std::string Field(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        // Without the cast, bytes of multi-byte UTF-8 characters (0x80 and up) would be negative
        // where char is signed, and would be blanked too.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return out;
}

std::string Now() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

bool Available() {
    platform::RegistryKey key;
    // A missing key or value counts as enabled; only the exact text "N" disables.
    if (!key.Open(platform::HKEY_CURRENT_USER, kAlarmServerKey)) return true;
    return key.ReadString("Enabled").value_or("Y") != "N";
}

HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!(clsid == CLSID_CAlarmServer)) return CLASS_E_CLASSNOTAVAILABLE;
    // Function statics, so one factory and one module count serve every request.
    static platform::ModuleCounter module;
    static platform::ClassFactory factory(&CreateAlarmServer, &module);
    return factory.QueryInterface(iid, ppv);
}

}  // namespace

CAlarmServer::CAlarmServer() { AddConnectionPoint(DIID__CAlarmServerEvents); }

HRESULT CAlarmServer::ConfigureAlarmServer(const std::string& phone1, const std::string& phone2,
                                           const std::string& phone3, const std::string& comPort,
                                           const std::string& baudRate, const std::string& duration) {
    phone1_ = phone1;
    phone2_ = phone2;
    phone3_ = phone3;
    comPort_ = comPort;
    baudRate_ = baudRate;
    duration_ = duration;
    Append("setup\t" + Field(phone1) + "\t" + Field(phone2) + "\t" + Field(phone3) + "\t" + Field(comPort) + "\t" +
           Field(baudRate) + "\t" + Field(duration));
    return S_OK;
}

HRESULT CAlarmServer::SendAlarmNotice(const std::string& text, int64_t kind, int64_t dvr, int64_t channel) {
    Append("notice\t" + std::to_string(kind) + "\t" + std::to_string(dvr) + "\t" + std::to_string(channel) + "\t" +
           Field(text));
    return S_OK;
}

HRESULT CAlarmServer::SetLogFolder(const std::string& folder) {
    folder_ = folder;
    return S_OK;
}

void CAlarmServer::Append(const std::string& fields) {
    if (folder_.empty()) return;
    const std::filesystem::path file = folder_ / kAlarmServerLogName;
    const std::string line = Now() + "\t" + fields + "\n";
    std::string error;
    bool written = false;
    // A burst of notices only adds lines; the whole file is rewritten once it
    // has outgrown its limit.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // A missing file also sets the error, so the very first line takes the rewrite branch,
    // starting from empty content.
    if (!ec && size <= kAlarmServerLogLimit) {
        written = platform::AppendToFile(file, line, 0600, &error);
    } else {
        std::string content = platform::ReadFileBytes(file, 2 * kAlarmServerLogLimit).value_or(std::string());
        if (content.size() > kAlarmServerLogLimit) {
            // Keep the newer half, from a line start.
            std::size_t cut = content.find('\n', content.size() - kAlarmServerLogLimit / 2);
            // With 1,048,700 bytes the search starts at 524,412, and everything up to and
            // including the first line break from there goes; if none is found, nothing is kept.
            content.erase(0, cut == std::string::npos ? content.size() : cut + 1);
        }
        written = platform::WriteFileAtomic(file, content + line, 0600, &error);
    }
    if (!written) qCWarning(lcAlarmServer, "the alarm server log cannot be written: %s", error.c_str());
}

HRESULT CreateAlarmServer(IUnknown* outer, const IID& iid, void** ppv) {
    // Read at each creation, not at registration, so a changed setting applies to the next object
    // asked for.
    if (!Available()) {
        if (ppv) *ppv = nullptr;
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return platform::CreateComInstance<CAlarmServer>(outer, iid, ppv);
}

void RegisterAlarmServer() { platform::RegisterInprocServer(&GetClassObject); }

}  // namespace cmsmain
