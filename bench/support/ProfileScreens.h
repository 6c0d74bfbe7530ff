#pragma once

// The screens of a benchmark's throw-away profile.

#include <filesystem>
#include <string>

#include "cmsmain/RegistryConfig.h"
#include "libcms/config/VelmoraXml.h"
#include "platform/RegistryKey.h"
#include "qenodvr-client/libqenodvr/SavedViews.h"

namespace velmora::bench {

// The profile's screens: the main one, then `monitors` monitor screens on
// displays 2, 3, ...; each shows nothing until the run places the cameras.
inline void WriteScreens(const std::filesystem::path& folder, int monitors) {
    CMS_CONFIG_SET set;
    set.CONFIG_DATA.MONITOR_LIST.push_back({"Main", 1, cms::kScreenMain, {qenodvr::EmptyView("[Last]")}});
    for (int m = 0; m < monitors; ++m) {
        set.CONFIG_DATA.MONITOR_LIST.push_back(
            {"Monitor " + std::to_string(m + 1), m + 2, cms::kScreenMonitor, {qenodvr::EmptyView("[Last]")}});
    }
    SaveConfigSetToXml((folder / "Velmora.xml").string(), &set);
    platform::RegistryKey key;
    if (key.Create(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey)) {
        key.WriteString("EnableMultiscreen", monitors > 0 ? "Y" : "N");
    }
}

}  // namespace velmora::bench
