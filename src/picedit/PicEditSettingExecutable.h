#pragma once
// The editing setting dialogs a step can drive without knowing the window class (the resize
// window, the colour-change window). A step's SettingRequested makes the window, calls
// ShowWithPreviwPicture with the picture to edit and no parent, then IsUserAnserOk, and when that
// is true GetSettingDict, from which it takes its parameters; then CloseSetting.
//
// Main thread only.
#include <QString>

#include "framework/Dictionary.h"
#include "framework/Picture.h"

class QWidget;

class PicEditSettingExecutable {
public:
    virtual ~PicEditSettingExecutable() = default;

    // True when the user closed the dialog by confirming it.
    virtual bool IsUserAnserOk() = 0;
    // The editing function's name under which the dialog keeps its settings in PicEditPrefCenter
    // ("PictureResizer", "ChangeColorHSV").
    virtual QString SigName() = 0;
    // The dialog's answer as a new dictionary, independent of the dialog (its own dictionary
    // written as archive text and read back through PicEditOutLink).
    virtual DictionaryPtr GetSettingDict() = 0;
    // Sets the dialog up with the picture and shows it modally: within the parent when one is
    // given, else application-modal. Returns when the dialog has been closed or hidden.
    virtual void ShowWithPreviwPicture(const PicturePtr& picture, QWidget* parent) = 0;
    // Closes the dialog window.
    virtual void CloseSetting() = 0;
};
