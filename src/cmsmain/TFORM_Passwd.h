#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QDialog>

#include "platform/TextTable.h"

class CXMLParser;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The profile setup dialog of New and Edit: a name and the two passwords,
// each typed twice. Save checks the entries (cms::CheckPasswdEntries) and
// ends the dialog with OK only when they pass; the results are then set.
// Profile passwords are stored as hashes, so Edit cannot show them: its
// read/write pair starts with the password just typed at the prompt, and its
// read-only pair with a masked placeholder that keeps the stored value until
// the operator types into it. GUI thread only.
class TFORM_Passwd : public QDialog {
    Q_OBJECT

public:
    // `root`: the data root, whose profiles.xml the name is checked against.
    TFORM_Passwd(QWidget* owner, const std::filesystem::path& root, const std::string& profileName,
                 const std::string& readWrite, const std::string& readOnly);
    ~TFORM_Passwd() override;

    // Edit: the read-only pair shows the placeholder and stands for `stored`
    // (a hash or empty) while it is left alone.
    void KeepReadOnlyPassword(const std::string& stored);
    void SetLanguage(int language);

    // Set when the dialog ended with OK.
    const std::string& ProfileName() const { return resultName_; }
    const std::string& ReadWritePassword() const { return resultReadWrite_; }
    // nullopt: the stored read-only password stays.
    const std::optional<std::string>& ReadOnlyPassword() const { return resultReadOnly_; }
    bool ReadOnlyLeftAlone() const { return storedReadOnly_.has_value(); }

    platform::FormTexts siLang1{"TFORM_Passwd"};

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* EDIT_Profilename = nullptr;
    QLineEdit* EDIT_SuperPass1 = nullptr;  // read/write
    QLineEdit* EDIT_SuperPass2 = nullptr;
    QLineEdit* EDIT_PowerPass1 = nullptr;  // read-only
    QLineEdit* EDIT_PowerPass2 = nullptr;
    QPushButton* BUTTON_Save = nullptr;
    QPushButton* BUTTON_Cancel = nullptr;

public slots:
    void BUTTON_SaveClick();
    void BUTTON_CancelClick();
    void EDIT_ProfilenameChange();

private:
    void ReadOnlyEdited(QLineEdit* edited);

    std::unique_ptr<CXMLParser> parser_;
    std::string openedWith_;
    std::optional<std::string> storedReadOnly_;
    std::string resultName_;
    std::string resultReadWrite_;
    std::optional<std::string> resultReadOnly_;
    bool filtering_ = false;
};
