#pragma once

#include <memory>
#include <string>

#include <QDialog>

#include "cmsmain/DvrInfoWorker.h"
#include "libcms/config/CmsConfig.h"
#include "platform/TextTable.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The add-DVR dialog ("Add new DVR"): name, address, port, login, bandwidth
// and quality of a new DVR. OK refuses incomplete or repeated entries and
// accepts a DVR only after logging in to it, which runs on a worker of the
// dialog's own while the dialog keeps working; the DVR's DI and DO counts
// come from that login. It writes nothing: the DVR setup window reads the
// fields and counts after OK. GUI thread only.
class TFORM_AddServer : public QDialog {
    Q_OBJECT

public:
    // `dvrs`: the working copy, read for the repeat checks.
    TFORM_AddServer(QWidget* owner, const DVR_LIST* dvrs);
    ~TFORM_AddServer() override;

    void SetLanguage(int language);

    platform::FormTexts siLang1{"TFORM_AddServer"};

    QLineEdit* EDIT_Name = nullptr;
    QLineEdit* EDIT_IP = nullptr;
    QLineEdit* EDIT_Port = nullptr;
    QLineEdit* EDIT_User = nullptr;
    QLineEdit* EDIT_Password = nullptr;
    QLineEdit* EDIT_Confirm = nullptr;
    QComboBox* COMBOBOX_Network = nullptr;
    QComboBox* COMBOBOX_Quality = nullptr;
    QPushButton* BUTTON_OK = nullptr;
    QPushButton* BUTTON_Cancel = nullptr;

    // What the setup window takes after OK.
    std::string Name() const;
    std::string Address() const;
    std::string PortText() const;
    std::string User() const;
    std::string Password() const;
    int NetworkIndex() const;
    int QualityIndex() const;
    int DiCount() const { return diCount_; }
    int DoCount() const { return doCount_; }
    // The login to the DVR is under way.
    bool LoggingIn() const { return loggingIn_; }

public slots:
    void BUTTON_OKClick();
    void BUTTON_CancelClick();
    void EDIT_IPChange();
    void EDIT_PortChange();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Warn(const char* id, const char* captionId);

    const DVR_LIST* dvrs_;
    cmsmain::DvrInfoWorker info_;
    bool loggingIn_ = false;
    int diCount_ = 0;
    int doCount_ = 0;
};
