/*
 * Gives the three generations of remote setup forms one interface. ProgramRemoteSetupForms returns
 * a factory that picks the form class for a generation and wraps it in the template adapter, which
 * forwards each call. The form has a parent widget as well as the adapter, so either may delete it
 * first.
 */
#include "cmsmain/RemoteSetupForms.h"

#include <QPointer>

#include "qenodvr-client/RemoteSetup2/TDVRRemoteSetup2.h"
#include "qenodvr-client/RemoteSetup3/TDVRRemoteSetup.h"
#include "qenodvr-client/RemoteSetup4/TDVRRemoteSetup4.h"

namespace cmsmain {

namespace {

// A generation's form as the DVR setup window drives it. The form is owned
// by the adapter; its owner window only parents it.
template <class Form>
class RemoteSetupFormOf final : public RemoteSetupForm {
public:
    explicit RemoteSetupFormOf(QWidget* owner) : form_(new Form(owner)) {}
    ~RemoteSetupFormOf() override {
        // Null when the parent window has already destroyed the form, which prevents a second
        // delete.
        if (form_) {
            // Cleared first, so that a hide during deletion cannot call a handler whose owner may
            // be going away.
            form_->OnHide = nullptr;
            delete form_.data();
        }
    }

    QDialog* Dialog() override { return form_; }
    // This and the forwarding calls below need a living form; Dialog returns null once it is gone.
    void SetHideHandler(std::function<void()> handler) override { form_->OnHide = std::move(handler); }
    void InitControl(int language) override { form_->InitControl(language); }
    void SetServer(const std::string& host, long port, const std::string& user, const std::string& password, long a,
                   long b) override {
        form_->SetServer(host, port, user, password, a, b);
    }
    void Connect() override { form_->Connect(); }

private:
    // QPointer turns null by itself when the form is destroyed elsewhere; a plain pointer would
    // dangle.
    QPointer<Form> form_;
};

}  // namespace

RemoteSetupFactory ProgramRemoteSetupForms() {
    return [](dvrsetup::Generation generation, QWidget* owner) -> std::unique_ptr<RemoteSetupForm> {
        switch (generation) {
        case dvrsetup::Generation::kFour: return std::make_unique<RemoteSetupFormOf<TDVRRemoteSetup4>>(owner);
        case dvrsetup::Generation::kThree: return std::make_unique<RemoteSetupFormOf<TDVRRemoteSetup>>(owner);
        case dvrsetup::Generation::kTwo: return std::make_unique<RemoteSetupFormOf<TDVRRemoteSetup2>>(owner);
        // Any other generation has no form here and yields null, which the caller must check.
        default: break;
        }
        return nullptr;
    };
}

}  // namespace cmsmain
