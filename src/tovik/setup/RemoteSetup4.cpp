/*
 * Moves the device's whole configuration tree to and from memory, with one request in each
 * direction. Load, Save and ImportDvrConfigure each pass the session two callbacks: a step that
 * does the exchange and leaves a status in event, and one that reports that status to the sinks.
 * Loading fills the document first, then the version, then the alarm model, because the alarm
 * elements are read by version. Saving goes the other way: the alarm model is written into the
 * document before the document is posted.
 */
#include "tovik/setup/RemoteSetup4.h"

#include "tovik/module/ObjectMap.h"
#include "tovik/remote/RemoteSupport.h"
#include "tovik/util/DecimalText.h"
#include "tovik/util/VersionText.h"
#include "tovik/xml/XmlPath.h"

using tovik::setup::Exchange;
using tovik::setup::LoadTarget;

namespace {

constexpr const char* kGetAllPath = "/qaxil/config/get-config.php?config=all";
constexpr const char* kSetAllPath = "/qaxil/config/set-config.php?config=all";
// Same script as the plain save; only the added flag makes the device take the document by force.
constexpr const char* kImportPath = "/qaxil/config/set-config.php?config=all&flag=force";
constexpr const char* kSetup4ProductInfoPath = "/qaxil/info/productinfo.php";

// The tree's version that sends the client to the product information.
constexpr int kVersionInProductInfo = 100;

}  // namespace

// FireLoad and FireSave use this pointer without a null check, so it is set before any transfer
// can run.
RemoteSetup4::RemoteSetup4() { events_ = &AddConnectionPoint(DIID__IRemoteSetup4Events); }

RemoteSetup4::~RemoteSetup4() = default;

HRESULT RemoteSetup4::ConnectTo(const std::string& Host, long Port, const std::string& UserName,
                                const std::string& Password) {
    // The details go to the session's link, which the later requests use. S_OK says nothing about
    // whether the device can be reached.
    session_.Link().ConnectTo(Host, Port, UserName, Password);
    return S_OK;
}

HRESULT RemoteSetup4::get_LastTransferStatus(long* pStatusCode) {
    return tovik::GiveOut(pStatusCode, session_.Status());
}

HRESULT RemoteSetup4::get_AlarmConfig(long* Config) {
    // The handle is the address of the model's record as a number, or 0 before the first Load. A
    // later Load builds a new model, so clients must ask for the handle again.
    return tovik::GiveOut(Config, alarms_ ? reinterpret_cast<long>(alarms_->Record()) : 0L);
}

HRESULT RemoteSetup4::Load() {
    // A sink may release the object from inside the events of the wait.
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteSetup4*>(this));
    return session_.Transfer([this](std::optional<long>& event) { return RunLoad(event); },
                             [this](long status) { FireLoad(status); });
}

HRESULT RemoteSetup4::Save() {
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteSetup4*>(this));
    return session_.Transfer(
        [this](std::optional<long>& event) {
            // Alarm edits live in the model, not in the tree, so they must be written back before
            // the post or the device would get the old alarm elements.
            RebuildAlarmNodes();
            return RunPost(kSetAllPath, event);
        },
        [this](long status) { FireSave(status); });
}

HRESULT RemoteSetup4::ImportDvrConfigure(const std::string& zipContext) {
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteSetup4*>(this));
    return session_.Transfer(
        [this, &zipContext](std::optional<long>& event) {
            // The post is forced on the device, so only a whole document
            // goes: a text that does not parse leaves the loaded one and
            // sends nothing.
            auto imported = std::make_unique<TiXmlDocument>();
            if (!XmlParse(imported.get(), zipContext.c_str()) || !imported->RootElement()) {
                // The failure travels in the status and the event, while the step itself returns
                // S_OK.
                session_.SetStatus(RMSETUP_SAVE_ERROR);
                event = RMSETUP_SAVE_ERROR;
                return S_OK;
            }
            // The import becomes the loaded document before the post, so it stays loaded even if
            // the post fails. RebuildAlarmNodes is not called here, so the alarm elements go out
            // as the text had them.
            config_.doc = std::move(imported);
            return RunPost(kImportPath, event);
        },
        [this](long status) { FireSave(status); });
}

// Each failing path sets event before it returns E_FAIL, so the client hears of a failed load as
// well as a good one.
HRESULT RemoteSetup4::RunLoad(std::optional<long>& event) {
    session_.SetStatus(RMSETUP_UNKNOWN_ERROR);
    Exchange exchange = session_.Link().Get(kGetAllPath, LoadTarget::DevicePart);
    if (!session_.Take(exchange, &config_)) {
        event = session_.LoadResult(false);
        return E_FAIL;
    }
    if (!ReadVersion(event)) return E_FAIL;
    const char* audio = "supervision\\dvrinfo\\audio";
    if (const char* card = XmlGetAttribute(audio, config_.get(), "card_count")) cardAudio_ = ReadDecimal(card);
    if (const char* onboard = XmlGetAttribute(audio, config_.get(), "onboard_count")) onboardAudio_ = ReadDecimal(onboard);
    // The order matters: LoadAlarmNodes uses the model without a null check and needs the version_
    // that ReadVersion has just set.
    ResetAlarmModel();
    LoadAlarmNodes();
    event = session_.LoadResult(true);
    return S_OK;
}

bool RemoteSetup4::ReadVersion(std::optional<long>& event) {
    // A tree or product information without a version is said as a load
    // error, so a client waiting for the event is not left waiting.
    auto noVersion = [&] {
        session_.SetStatus(RMSETUP_LOAD_ERROR);
        event = RMSETUP_LOAD_ERROR;
        return false;
    };
    const char* version = XmlGetAttribute("supervision", config_.get(), "version");
    if (!version) return noVersion();
    version_ = VersionTextToNumber(version);
    // A version text such as "7.40" becomes 740 and is final. Only "1.00", which becomes 100,
    // leads to the second request, whose version then replaces the 100.
    if (version_ != kVersionInProductInfo) return true;

    Exchange exchange = session_.Link().Get(kSetup4ProductInfoPath, LoadTarget::ProductInfo);
    if (!session_.Take(exchange, &product_)) {
        event = session_.LoadResult(false);
        return false;
    }
    version = XmlGetAttribute("supervision\\qaxil", product_.get(), "version");
    if (!version) return noVersion();
    version_ = VersionTextToNumber(version);
    return true;
}

HRESULT RemoteSetup4::RunPost(const char* path, std::optional<long>& event) {
    session_.SetStatus(RMSETUP_SAVE_ERROR);
    bool posted = false;
    const bool taken = session_.PostPart(path, tovik::setup::NewFormBoundary(), "all", config_, &posted);
    // If the document was taken or at least posted, SaveResult turns the outcome into the status
    // to fire. If neither happened, the session's status is fired as it stands, which is the save
    // error set above unless the post replaced it.
    event = taken || posted ? session_.SaveResult(taken) : session_.Status();
    return S_OK;
}

void RemoteSetup4::ResetAlarmModel() { alarms_ = tovik::setup::AlarmModel::Empty(); }

void RemoteSetup4::LoadAlarmNodes() { alarms_->LoadNodes(*config_.doc, version_); }

void RemoteSetup4::RebuildAlarmNodes() {
    // Without a Load there is no model, and the document's alarm elements stay as they are.
    if (alarms_) alarms_->Rebuild(*config_.doc, version_);
}

void RemoteSetup4::FireLoad(long status) {
    // A sink's handler may drop the last outside reference; this one keeps the object and events_
    // alive until Fire has returned.
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteSetup4*>(this));
    events_->Fire<_IRemoteSetup4Events>([status](_IRemoteSetup4Events* sink) { return sink->OnLoadConfig(status); });
}

void RemoteSetup4::FireSave(long status) {
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteSetup4*>(this));
    events_->Fire<_IRemoteSetup4Events>([status](_IRemoteSetup4Events* sink) { return sink->OnSaveConfig(status); });
}

namespace tovik {

HRESULT CreateRemoteSetup4(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<RemoteSetup4>(outer, iid, ppv);
}

}  // namespace tovik
