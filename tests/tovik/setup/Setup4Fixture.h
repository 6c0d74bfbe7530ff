#pragma once

// A generation-4 setup object connected to a simulated DVR, loading either
// the simulator's own tree or one the test writes.
#include <string>

#include "SetupTestSupport.h"
#include "tovik/setup/RemoteSetup4.h"

namespace setup_test {

class Setup4Test : public ::testing::Test {
public:
    // The tree's root of the version with `dvrinfo` and `userinfo` inside.
    static std::string Tree(const std::string& version, const std::string& dvrinfo, const std::string& userinfo = "") {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><supervision version=\"" + version + "\"><dvrinfo>" + dvrinfo +
               "</dvrinfo><userinfo><user_list>" + userinfo + "</user_list></userinfo></supervision>";
    }

protected:
    void SetUp() override { StartDevice("7.43"); }

    void StartDevice(const char* api, int channels = 4) {
        dvr = std::make_unique<dvrsim::DvrServer>(Device(api, channels));
        ASSERT_TRUE(dvr->Start());
        setup = platform::MakeComObject<RemoteSetup4>();
        ASSERT_EQ(setup->ConnectTo("127.0.0.1", dvr->Port(), "admin", kPassword), S_OK);
    }

    // Loads `tree` as the device's whole configuration.
    void LoadTree(const std::string& tree) {
        dvrsim::Fault fault;
        fault.pathPrefix = "/qaxil/config/get-config.php";
        fault.times = 1;
        fault.replaceBody = true;
        fault.body = tree;
        dvr->AddFault(fault);
        ASSERT_EQ(setup->Load(), S_OK);
    }

    TiXmlDocument* Doc() const { return setup->ConfigDocument(); }

    // An attribute of the loaded tree, "(none)" when it is missing.
    std::string At(const char* path, const char* name, int index = 0) const {
        const char* value = XmlGetAttributeAt(path, Doc(), index, name);
        return value ? value : "(none)";
    }

    std::string Upload() const {
        return dvr->Read([](const dvrsim::DeviceState& s) {
            auto it = s.configTree.uploads.find("all");
            return it == s.configTree.uploads.end() ? std::string() : it->second;
        });
    }

    std::unique_ptr<dvrsim::DvrServer> dvr;
    platform::ComPtr<RemoteSetup4> setup;
};

// An element printed compactly with everything below it.
inline std::string PrintedNode(const TiXmlNode* node) {
    if (!node) return "(none)";
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    node->Accept(&printer);
    return printer.CStr();
}

}  // namespace setup_test
