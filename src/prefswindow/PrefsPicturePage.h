#pragma once
// Page 2 of the preferences window, "画像表示・編集": the picture windows' tabs and editing
// (PVTPref). Every control is plain: showing a value runs its change handler, which writes the
// value back (the number fields through their limits, 1 to 30 tabs and 1 to 10 undos). A new
// tab size lays every open picture window out again.
// Main thread only.
#include "prefswindow/PrefsPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class PrefsPicturePage : public PrefsPage {
    Q_OBJECT
public:
    explicit PrefsPicturePage(QWidget* parent = nullptr);

    void AddOpenSteps(std::vector<Step>& steps) override;

    // Stores a tab size (0 large, else 1) and, when it differs from the stored one, lays every
    // registered picture window out again; answers how many windows were laid out.
    static int SetTabSizeAndLayOut(int32_t size);

    QLabel* StaticText3() const { return m_title; }
    QCheckBox* CheckBox5() const { return m_checkBox5; }
    QLineEdit* PagePict_Tab_EFMaxTabCount() const { return m_maxTabCount; }
    QComboBox* PagePict_Tab_PopSize() const { return m_popSize; }
    QCheckBox* PagePict_Tab_Hide() const { return m_tabHide; }
    QLineEdit* PagePict_Edit_MaxUndo() const { return m_maxUndo; }
    QCheckBox* PagePict_Edit_MultiTask() const { return m_multiTask; }

    void CheckBox5_Open();
    void CheckBox5_Action();
    void PagePict_Tab_EFMaxTabCount_Open();
    void PagePict_Tab_EFMaxTabCount_TextChange();
    void PagePict_Tab_PopSize_Open();
    void PagePict_Tab_PopSize_Change();
    void PagePict_Tab_Hide_Open();
    void PagePict_Tab_Hide_Action();
    void PagePict_Edit_MaxUndo_Open();
    void PagePict_Edit_MaxUndo_TextChange();
    void PagePict_Edit_MultiTask_Open();
    void PagePict_Edit_MultiTask_Action();

private:
    QLabel* m_title = nullptr;
    QCheckBox* m_checkBox5 = nullptr;
    QLineEdit* m_maxTabCount = nullptr;
    QComboBox* m_popSize = nullptr;
    QCheckBox* m_tabHide = nullptr;
    QLineEdit* m_maxUndo = nullptr;
    QCheckBox* m_multiTask = nullptr;
};
