#pragma once

#include <filesystem>
#include <string>

#include <QDialog>
#include <QImage>

#include "libcms/emap/CEmapGraph.h"
#include "platform/TextTable.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TImage;

// A map's picture and name: for a new map, or to change one. The picture
// must be at least 100 x 100 and the name free among the parent's children
// (the name the dialog started with is always allowed). GUI thread only.
class TFORM_LoadPictureDialog : public QDialog {
    Q_OBJECT

public:
    TFORM_LoadPictureDialog(QWidget* owner, CEmapNodeContainer* parentNode, CEmapGraph* graph);

    platform::FormTexts siLang1{"TFORM_LoadPictureDialog"};
    void SetLanguage(int language) { siLang1.SetLanguage(language); }

    QWidget* PANEL_Picture = nullptr;
    TImage* IMAGE_Load = nullptr;
    QPushButton* BUTTON_Load = nullptr;
    QPlainTextEdit* MEMO_Info = nullptr;
    QLineEdit* EDIT_MapName = nullptr;
    QPushButton* Button1 = nullptr;  // OK
    QPushButton* Button2 = nullptr;  // Cancel

    CEmapGraph* m_Graph = nullptr;
    CEmapNodeContainer* m_ParentNode = nullptr;
    std::string m_StartName;
    bool m_PictureLoaded = false;

    // "Load": the file dialog, then LoadPictureFile.
    void BUTTON_LoadClick();
    // Reads a picture file (".jpg" and ".jpeg" as JPEG only, ".bmp" as a
    // bitmap); false, with the error box, for one that does not decode.
    bool LoadPictureFile(const std::filesystem::path& file);
    // Shows a picture the caller already has (edit mode).
    void SetPicture(const QImage& picture);
    void FitPicture();
    void Button1Click();
    void Button2Click();

    const QImage& Picture() const { return picture_; }
    std::string MapName() const;
    // The file chosen with "Load"; empty when none was.
    const std::filesystem::path& FileName() const { return fileName_; }

private:
    QImage picture_;
    std::filesystem::path fileName_;
};
