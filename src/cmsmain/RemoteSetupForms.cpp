#include "cmsmain/RemoteSetupForms.h"

namespace cmsmain {

RemoteSetupFactory ProgramRemoteSetupForms() {
    return [](dvrsetup::Generation, QWidget*) { return std::unique_ptr<RemoteSetupForm>(); };
}

}  // namespace cmsmain
