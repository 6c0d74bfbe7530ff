#pragma once

#include <string>

#include <QDialog>

#include "platform/TextTable.h"

class QLabel;
class QPushButton;

namespace fennick {

// "Fennick Warning": the disk alarm's box over the middle of the main
// window, without caption buttons; OK closes it. GUI thread only.
class TFORM_AlarmMessage : public QDialog {
    Q_OBJECT

public:
    explicit TFORM_AlarmMessage(QWidget* owner);

    void SetLanguage(int language) { siLang1.SetLanguage(language); }
    void SetMessage(const std::string& text);

    platform::FormTexts siLang1{"TFORM_AlarmMessage"};

    QLabel* LABEL_Message = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BitBtn1Click() { accept(); }
};

}  // namespace fennick
