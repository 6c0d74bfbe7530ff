#include "cmsmain/RemoteSetupForms.h"

#include <QPointer>

#include "qenodvr-client/RemoteSetup4/TDVRRemoteSetup4.h"

namespace cmsmain {

namespace {

// The generation-4 form as the DVR setup window drives it. The form is
// owned by the adapter; its owner window only parents it.
class RemoteSetup4Form final : public RemoteSetupForm {
public:
    explicit RemoteSetup4Form(QWidget* owner) : form_(new TDVRRemoteSetup4(owner)) {}
    ~RemoteSetup4Form() override {
        if (form_) {
            form_->OnHide = nullptr;
            delete form_.data();
        }
    }

    QDialog* Dialog() override { return form_; }
    void SetHideHandler(std::function<void()> handler) override { form_->OnHide = std::move(handler); }
    void InitControl(int language) override { form_->InitControl(language); }
    void SetServer(const std::string& host, long port, const std::string& user, const std::string& password, long a,
                   long b) override {
        form_->SetServer(host, port, user, password, a, b);
    }
    void Connect() override { form_->Connect(); }

private:
    QPointer<TDVRRemoteSetup4> form_;
};

}  // namespace

RemoteSetupFactory ProgramRemoteSetupForms() {
    return [](dvrsetup::Generation generation, QWidget* owner) -> std::unique_ptr<RemoteSetupForm> {
        if (generation == dvrsetup::Generation::kFour) return std::make_unique<RemoteSetup4Form>(owner);
        return nullptr;
    };
}

}  // namespace cmsmain
