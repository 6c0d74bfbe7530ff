/*
 * Lets the main window drive a Thxrplaybackcm through the PlaybackWindow interface.
 * MakePlaybackWindow builds the adapter, which creates the form and sets its language before
 * anyone can use it; later calls pass straight through, except that camera names are repacked into
 * the form's own record.
 */
#include "cmsmain/PlaybackWindowAdapter.h"

#include "qenodvr-client/RemotePlayback3/Thxrplaybackcm.h"

#include <algorithm>

namespace cmsmain {

namespace {

class PlaybackWindowAdapter final : public PlaybackWindow {
public:
    // Created without a parent, so no other widget deletes the form and the unique_ptr stays its
    // only owner.
    explicit PlaybackWindowAdapter(int language) : window_(std::make_unique<Thxrplaybackcm>(nullptr)) {
        window_->SetLanguage(language);
    }

    // The pointer is only lent: it dies with the adapter.
    QWidget* Widget() override { return window_.get(); }
    bool AddServer(int number, const std::string& name, const std::string& host, int port, const std::string& user,
                   const std::string& password) override {
        return window_->AddServer(number, name, host, port, user, password);
    }
    void Camname(int number, const std::vector<std::string>& names) override {
        cams list;
        // Names beyond the record's capacity are dropped, and count states how many were copied,
        // so it never exceeds the entries filled.
        const std::size_t count = std::min<std::size_t>(names.size(), list.name.size());
        std::copy_n(names.begin(), count, list.name.begin());
        list.count = static_cast<int32_t>(count);
        window_->Camname(number, list);
    }
    void DefaultServer(int number, int camera, int year2000, int month, int day, int hour, int minute,
                       int second) override {
        window_->DefaultServer(number, camera, year2000, month, day, hour, minute, second);
    }
    void CloseClick() override { window_->IMAGEBTN_CloseClick(); }

private:
    std::unique_ptr<Thxrplaybackcm> window_;
};

}  // namespace

// The window stands on its own, not over the main window: the main window
// minimises itself once playback is open.
std::unique_ptr<PlaybackWindow> MakePlaybackWindow(QWidget*, int language) {
    return std::make_unique<PlaybackWindowAdapter>(language);
}

}  // namespace cmsmain
