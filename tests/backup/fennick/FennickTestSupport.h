#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backup/console/TFORM_Main.h"
#include "backup/console/TFORM_Profile.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "controls/Dialogs.h"
#include "platform/Autostart.h"

class QDialog;
struct CMS_CONFIG;

namespace fennick_test {

// fennick's boxes and modal dialogs as an operator meets them: each runs
// its own nested loop while it is shown, and the answer comes from a call
// queued in that loop. Boxes are noted as "caption: text" and closed with
// OK; questions and dialogs take the next script (none left: a question is
// answered No, a dialog Cancel). Installs itself for its lifetime.
class Boxes final : public cmsmain::Dialogs {
public:
    using Script = std::function<int(QDialog&)>;

    Boxes() { cmsmain::InstallDialogs(this); }
    ~Boxes() override { cmsmain::InstallDialogs(nullptr); }
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;

    void Message(QWidget* owner, const std::string& text, const std::string& caption, Icon icon) override;
    int Exec(QDialog& dialog) override;

    std::vector<std::string> boxes;
    // The object names of the dialogs run, in order.
    std::vector<std::string> dialogs;
    std::deque<Script> scripts;
};

// A question's button (QMessageBox::Yes, ...).
Boxes::Script Press(int button);
// Types the password into the prompt and clicks OK.
Boxes::Script TypePassword(const std::string& password);
// Does `act` inside the dialog's loop, then ends it with `result`.
Boxes::Script Act(std::function<void(QDialog&)> act, int result);

// A data root as velmora leaves it: profiles, their server.xml, LIST files,
// the root cmslog.mdb.
class DataRoot {
public:
    DataRoot();

    std::filesystem::path root;

    // A profile folder with server.xml (passwords hashed cheaply) and its
    // PROFILE element; `edit` changes the record before it is written.
    void AddProfile(const std::string& name, const std::string& rw, const std::string& ro,
                    const std::function<void(CMS_CONFIG&)>& edit = {});
    void WriteProfilesXml();
    void WriteProfilesXmlText(const std::string& text);
    // LIST_<name>.cfg with the version text and the auto-login byte.
    void WriteListFile(const std::string& name, const std::string& version, int kind);
    void MakeCmsLog();
    void SetAutoLogin(const std::string& name);
    std::vector<std::string> BackupLog() const;
    bool HasAutoLoginItem() const;

    // The program log's events in the folder, as "5600" or "5110 name".
    std::vector<std::string> Events(const std::filesystem::path& folder) const;
    std::vector<std::string> Events() const { return Events(root); }

private:
    std::string children_;
};

// A DVR of a profile: named, with cameras, backed up into `dir` when given.
void AddDvr(CMS_CONFIG& config, int slot, const std::string& name, int cameras, const std::string& dir);

}  // namespace fennick_test
