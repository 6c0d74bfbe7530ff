#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "cmsmain/Dialogs.h"
#include "cmsmain/MainWindow.h"
#include "cmsmain/TFORM_Profile.h"
#include "support/ModalDialogs.h"
#include "libcms/eventdb/EventTypes.h"

class QProcess;
class TFORM_Event;
class TFORM_Prompt;
struct CMS_CONFIG;

namespace cmsmain_test {

// Message boxes and modal dialogs answered by script, each from inside its
// own modal loop.
class ScriptedDialogs final : public velmora::test::ModalDialogs {
public:
    struct Box {
        std::string text;
        std::string caption;
    };
    // One answer to a password prompt; nullopt answers Cancel.
    struct PromptAnswer {
        std::string password;
        std::optional<bool> autologin;  // leaves the box as the caller set it
    };
    struct PromptSeen {
        std::string caption;
        std::string title;
        bool autologinShown = false;
        bool autologinTicked = false;
    };

    // Runs one dialog other than the prompt; its result.
    using Script = std::function<int(QDialog&)>;

    void OnMessage(const std::string& text, const std::string& caption) override { boxes.push_back({text, caption}); }
    int Answer(QDialog& dialog) override;

    std::vector<Box> boxes;
    std::deque<std::optional<PromptAnswer>> answers;
    std::vector<PromptSeen> prompts;
    // Answers to the other dialogs, in the order they come; none left
    // cancels.
    std::deque<Script> scripts;
    // The other dialogs that ran: their object names, and for a question box
    // "caption: text".
    std::vector<std::string> seen;
    // Runs inside every dialog before it is answered.
    std::function<void(QDialog&)> inside;
};

// Scripts for the profile manager's dialogs.
// The profile setup dialog: fills the boxes and presses Save; Rejected when
// a rule kept it open. `readOnly` nullopt leaves Edit's read-only pair alone.
ScriptedDialogs::Script FillPasswd(const std::string& name, const std::string& readWrite,
                                   std::optional<std::string> readOnly,
                                   std::optional<std::string> readWriteConfirm = std::nullopt,
                                   std::optional<std::string> readOnlyConfirm = std::nullopt);
// A question box: the button pressed.
ScriptedDialogs::Script Answer(int button);
// A file dialog: the file chosen.
ScriptedDialogs::Script ChooseFile(const std::filesystem::path& file);
// The import's rename query: the text entered.
ScriptedDialogs::Script EnterText(const std::string& text);
// The package password dialog.
ScriptedDialogs::Script PackagePassword(const std::string& password,
                                        std::optional<std::string> confirm = std::nullopt);

// Records what the profile manager builds and shows; ShowModal runs `during`.
struct FakeMainWindows {
    struct Built {
        std::filesystem::path rootFolder;
        int accessLevel = 0;
        std::string profileName;
        int language = 0;
        std::string adminPasswd;  // of the configuration handed over
        bool startupFlag = false;
        bool shown = false;
        std::filesystem::path eventDatabaseWhileShown;
    };
    std::vector<Built> built;
    std::function<void()> during;
    bool failConstruction = false;

    cmsmain::MainWindowFactory Factory();
};

// A data root with profiles, made before the profile manager reads it.
class ProfileFixture {
public:
    ProfileFixture();

    std::filesystem::path base;  // ".../Velmora"
    std::filesystem::path root;  // base / "2.30"

    // Adds a folder with server.xml (passwords hashed cheaply) and a PROFILE.
    void AddProfile(const std::string& name, const std::string& rw, const std::string& ro);
    // Adds a PROFILE whose folder has no server.xml.
    void AddBareProfile(const std::string& name);
    // Adds a profile whose DVR "Gate" (at 127.0.0.1 and the port) logs in
    // with the password, sealed under the current user's key.
    void AddProfileWithDvr(const std::string& name, const std::string& rw, const std::string& ro, int port,
                           const std::string& dvrPassword);
    // Appends an "autologin" element.
    void SetAutologin(const std::string& name, const std::string& type);
    void WriteList();

    cmsmain::ProfileServices Services(FakeMainWindows* windows, std::int64_t freeBytes);

    std::vector<cms::EventRow> RootLobby() const;

private:
    std::string children_;
};

inline constexpr std::int64_t kMiB = 1048576;
inline constexpr std::int64_t kPlenty = 50000 * kMiB;

// A row of the lobby table: event code, detail and text.
struct Row {
    int code;
    int detail;
    std::string text;
    bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Row& r);

// A whole file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

// Another process holding a named lock, as fennick holds a profile's while it
// shows the profile; released when the object goes.
class LockHolder {
public:
    explicit LockHolder(const std::string& lockName);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool held() const { return held_; }

private:
    std::unique_ptr<QProcess> process_;
    bool held_ = false;
};

// Selects the list item with that caption, as a click would.
void SelectProfile(TFORM_Profile& form, const std::string& name);

// The profile manager over a ProfileFixture, with the event form it logs to
// and scripted dialogs.
class ProfileManagerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the profile manager over the fixture and shows it.
    TFORM_Profile& Start(std::int64_t freeBytes = kPlenty);
    // The root lobby's rows.
    std::vector<Row> Lobby() const;
    std::vector<std::string> BoxTexts() const;
    // The list's captions in their order.
    std::vector<std::string> Listed() const;
    // A profile's server.xml as read.
    std::unique_ptr<CMS_CONFIG> Stored(const std::string& name) const;

    ProfileFixture data;
    FakeMainWindows windows;
    ScriptedDialogs dialogs;
    std::unique_ptr<TFORM_Event> event;
    std::unique_ptr<TFORM_Profile> form;
};

}  // namespace cmsmain_test
