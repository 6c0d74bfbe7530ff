/*
 * Moves the configuration tree between a DVR and the documents held in memory. Load first asks for
 * the product information, whose version selects one document or three and the way the audio
 * counts are found, and then fetches the parts. Save posts the configuration documents back in the
 * layout held in whole_. Both hand session_.Transfer one function that does the exchanges and one
 * that fires the event; the first passes on the event's status through an optional.
 */
#include "tovik/setup/RemoteSetup.h"

#include <algorithm>
#include <span>

#include "tovik/module/ObjectMap.h"
#include "tovik/remote/RemoteSupport.h"
#include "tovik/util/DecimalText.h"
#include "tovik/util/VersionText.h"
#include "tovik/xml/XmlPath.h"

using tovik::setup::Exchange;
using tovik::setup::LoadTarget;
using tovik::setup::SetupDocument;

namespace {

constexpr const char* kProductInfoPath = "/qaxil/info/productinfo.php";
constexpr const char* kGetPath = "/qaxil/config/get-config.php?config=";
constexpr const char* kSetPath = "/qaxil/config/set-config.php?config=";

}  // namespace

RemoteSetup::RemoteSetup() { events_ = &AddConnectionPoint(DIID__IRemoteSetupEvents); }

RemoteSetup::~RemoteSetup() = default;

HRESULT RemoteSetup::ConnectTo(const std::string& Host, long Port, const std::string& UserName,
                               const std::string& Password) {
    session_.Link().ConnectTo(Host, Port, UserName, Password);
    return S_OK;
}

HRESULT RemoteSetup::get_LastTransferStatus(long* pStatusCode) { return tovik::GiveOut(pStatusCode, session_.Status()); }

const char* RemoteSetup::Product() const { return XmlGetAttribute("supervision\\dvr", product_.get(), "product"); }

HRESULT RemoteSetup::Load() {
    // A sink may release the object from inside the events of the wait.
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteSetup*>(this));
    return session_.Transfer([this](std::optional<long>& event) { return RunLoad(event); },
                             [this](long status) { FireLoad(status); });
}

HRESULT RemoteSetup::Save() {
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteSetup*>(this));
    return session_.Transfer([this](std::optional<long>& event) { return RunSave(event); },
                             [this](long status) { FireSave(status); });
}

// version_ and whole_ change only once a version has been read, so after either failure they keep
// the values of the Load before.
bool RemoteSetup::ReadProductInfo(std::optional<long>& event) {
    Exchange exchange = session_.Link().Get(kProductInfoPath, LoadTarget::ProductInfo);
    if (!session_.Take(exchange, &product_)) {
        event = session_.LoadResult(false);
        return false;
    }
    const char* version = XmlGetAttribute("supervision\\qaxil", product_.get(), "version");
    if (!version) {
        // Said as a load error, so a client waiting for the event is not
        // left waiting.
        session_.SetStatus(RMSETUP_LOAD_ERROR);
        event = RMSETUP_LOAD_ERROR;
        return false;
    }
    // The number is a x 100 + b: "1.30" gives 130, the first version with a single document, and
    // "1.22" gives 122.
    version_ = VersionTextToNumber(version);
    whole_ = version_ >= 130;
    return true;
}

// Below 1.22 there is no audio, from 1.22 to 1.30 one onboard input, from 1.31 to 1.40 the product
// information decides, and later versions read device_, which must therefore be loaded first. In
// the last two ranges a missing attribute leaves the earlier count standing.
void RemoteSetup::ReadAudioCounts(LoadTarget judge) {
    if (version_ < 122) {
        onboardAudio_ = 0;
        cardAudio_ = 0;
    } else if (version_ <= 130) {
        onboardAudio_ = 1;
        cardAudio_ = 0;
    } else if (version_ <= 140) {
        // These devices tell their audio channels only in the product
        // information, asked again under the configuration request's judge
        // (its status and its say on the layout count); the reply is read
        // aside, so the device document stays as it is.
        Exchange exchange = session_.Link().Get(kProductInfoPath, judge);
        // This status replaces the one the configuration request left, and RunLoad asks for its
        // result after that.
        if (exchange.judged) session_.SetStatus(exchange.status);
        if (exchange.wholeDocument) whole_ = *exchange.wholeDocument;
        const char* channels =
            exchange.accepted ? XmlGetAttribute("supervision\\dvr", exchange.document.get(), "audio_channel") : nullptr;
        if (channels) {
            onboardAudio_ = 1;
            // One channel counts as onboard and the rest as card inputs: "4" gives 1 and 3, while
            // "0" gives 1 and 0 through the max.
            cardAudio_ = std::max(0, ReadDecimal(channels) - 1);
        }
    } else {
        if (const char* onboard = XmlGetAttribute("supervision\\dvrinfo\\audio", device_.get(), "onboard_count"))
            onboardAudio_ = ReadDecimal(onboard);
        if (const char* card = XmlGetAttribute("supervision\\dvrinfo\\audio", device_.get(), "card_count"))
            cardAudio_ = ReadDecimal(card);
    }
}

bool RemoteSetup::LoadPart(const char* part, LoadTarget judge, SetupDocument& target) {
    Exchange exchange = session_.Link().Get(std::string(kGetPath) + part, judge);
    const bool taken = session_.Take(exchange, &target);
    if (exchange.wholeDocument) whole_ = *exchange.wholeDocument;
    return taken;
}

// E_FAIL is returned only when the product information cannot be had; a configuration part that
// fails still returns S_OK and is told by the event.
HRESULT RemoteSetup::RunLoad(std::optional<long>& event) {
    session_.SetStatus(RMSETUP_UNKNOWN_ERROR);
    if (!ReadProductInfo(event)) return E_FAIL;

    if (whole_) {
        const bool taken = LoadPart("all", LoadTarget::WholeConfig, device_);
        // Runs even when the document was not taken. The reply may have turned whole_ false by
        // now, but the branch is chosen, so this Load does not fetch the separate parts.
        ReadAudioCounts(LoadTarget::WholeConfig);
        event = session_.LoadResult(taken);
        return S_OK;
    }
    if (!LoadPart("dvr", LoadTarget::DevicePart, device_)) {
        event = session_.LoadResult(false);
        return S_OK;
    }
    // whole_ was false, so the version is below 130: the counts are the fixed ones and no second
    // product request is sent.
    ReadAudioCounts(LoadTarget::DevicePart);
    if (!LoadPart("user", LoadTarget::UserPart, user_) || !LoadPart("alarm", LoadTarget::AlarmPart, alarm_)) {
        event = session_.LoadResult(false);
        return S_OK;
    }
    event = session_.LoadResult(true);
    return S_OK;
}

HRESULT RemoteSetup::RunSave(std::optional<long>& event) {
    session_.SetStatus(RMSETUP_SAVE_ERROR);
    // One boundary for every part of this Save.
    const std::string boundary = tovik::setup::NewFormBoundary();
    struct Part {
        const char* name;
        SetupDocument* document;
    };
    const Part whole[] = {{"all", &device_}};
    // Alarms first, devices last, as the devices take them.
    const Part split[] = {{"alarm", &alarm_}, {"user", &user_}, {"dvr", &device_}};
    // The span is built once, so the list of parts stays the same through the waits. Both arms
    // need the cast because the arrays differ in length.
    for (const Part& part : whole_ ? std::span<const Part>(whole) : std::span<const Part>(split)) {
        bool posted = false;
        if (session_.PostPart(std::string(kSetPath) + part.name, boundary, part.name, *part.document, &posted))
            continue;
        // The first part that fails ends the Save: when "user" fails, "alarm" has already gone
        // through and "dvr" is not sent. A part that was not posted reports the session's status
        // as it stands.
        event = posted ? session_.SaveResult(false) : session_.Status();
        return S_OK;
    }
    event = session_.SaveResult(true);
    return S_OK;
}

void RemoteSetup::FireLoad(long status) {
    // The client may drop its last reference inside OnLoadConfig; hold keeps the object alive
    // until Fire has returned.
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteSetup*>(this));
    events_->Fire<_IRemoteSetupEvents>([status](_IRemoteSetupEvents* sink) { return sink->OnLoadConfig(status); });
}

void RemoteSetup::FireSave(long status) {
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteSetup*>(this));
    events_->Fire<_IRemoteSetupEvents>([status](_IRemoteSetupEvents* sink) { return sink->OnSaveConfig(status); });
}

namespace tovik {

HRESULT CreateRemoteSetup(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<RemoteSetup>(outer, iid, ppv);
}

}  // namespace tovik
