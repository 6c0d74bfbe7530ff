// The cameras of generations 2 and 3: the model element and each camera's
// settings as named texts, in the three camera layouts.
#include "tovik/setup/RemoteSetup.h"

HRESULT RemoteSetup::GetCameras(const std::string&, std::string*) { return E_NOTIMPL; }
HRESULT RemoteSetup::GetCam(long, const std::string&, std::string*) { return E_NOTIMPL; }
HRESULT RemoteSetup::SetCam(long, const std::string&, const std::string&) { return E_NOTIMPL; }
