#pragma once

// A profile for the editor and dialogs answered by script, without nested
// event loops.

#include <QDialog>
#include <QMessageBox>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "libcms/config/CmsConfig.h"
#include "quillet/TFORM_Map.h"
#include "support/ModalDialogs.h"

class TFORM_DeviceEdit;
class TFORM_LoadPictureDialog;
class TFORM_Profile;
class TFORM_SelectMap;

namespace quillet_test {

// Each turn of a modal run takes the next step of the script; a run with no
// step left is cancelled and noted. Message boxes are written down.
class Script final : public velmora::test::ModalDialogs {
public:
    // A step's answer when the dialog stays open for the next step.
    static constexpr int kOpen = kKeepOpen;
    using Step = std::function<int(QDialog&)>;

    void OnMessage(const std::string& text, const std::string& caption) override { boxes.push_back(caption + ": " + text); }
    int Answer(QDialog& dialog) override;

    Script& Then(Step step) {
        steps.push_back(std::move(step));
        return *this;
    }
    // Steps for the common dialogs.
    Script& Profile(const std::string& name);  // selects it and presses "Open"
    Script& ProfileClose();
    Script& Password(const std::string& password);
    Script& PasswordCancel();
    Script& Answer(QMessageBox::StandardButton button);  // a question box
    Script& DeviceOk(const std::string& name = {}, int type = 0);  // name/type kept when empty/0
    Script& Cancel();

    std::vector<std::string> boxes;
    std::vector<std::string> questions;
    std::vector<std::string> unexpected;
    std::deque<Step> steps;
};

// A data root with profiles of DVRs on no network: passwords hashed with few
// iterations, LIST files on request.
class Profiles {
public:
    Profiles();

    std::filesystem::path root;

    // A profile with server.xml: `dvrs` DVRs of 4 cameras, 2 inputs and 2
    // outputs each ("DVR 1" ..., UUIDs "{DVR-1}" ...).
    void Add(const std::string& name, const std::string& rw, const std::string& ro, int dvrs = 2);
    // A PROFILE entry whose folder has no server.xml.
    void AddBare(const std::string& name);
    // A LIST file of the version of `kind` (the byte at 320).
    void AddListFile(const std::string& name, int kind, const std::string& version);
    void WriteList(const std::vector<std::string>& extraNames = {});

private:
    std::vector<std::string> names_;
};

// The editor window shown on the offscreen platform, without the profile
// dialog at activation; `ended` counts the program's ends.
struct Editor {
    Editor();
    ~Editor();
    std::unique_ptr<TFORM_Map> window;
    int ended = 0;
};

// Picture files of a size.
std::filesystem::path WritePicture(const std::string& name, int width, int height, const char* format);

}  // namespace quillet_test
