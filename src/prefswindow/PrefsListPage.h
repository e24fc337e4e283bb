#pragma once
// Page 1 of the preferences window, "一覧表示": the folder windows' home folder, the listing
// filter (TavraFolderMng::LoaderType()), the saving of the windows' state at quit and two options
// of the folder windows (FolderViewerMng). PopupMenu2, CheckBox13 and CheckBox12 are guarded
// (showing a value writes nothing); CheckBox2 is plain (showing writes the same value back).
// Main thread only.
#include <QStringList>

#include "prefswindow/PrefsPage.h"

class PrefsHomeCanvas;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;

class PrefsListPage : public PrefsPage {
    Q_OBJECT
public:
    explicit PrefsListPage(QWidget* parent = nullptr);

    // The tags of the filter rows, row 0 first.
    static QStringList FilterTags();
    // The message shown each time the recursive filter is chosen.
    static QString RecursiveMessage();

    void AddOpenSteps(std::vector<Step>& steps) override;

    QLabel* StaticText2() const { return m_title; }
    PrefsHomeCanvas* PageFoldview_CanHome() const { return m_canHome; }
    QComboBox* PopupMenu2() const { return m_popupMenu2; }
    QCheckBox* CheckBox13() const { return m_checkBox13; }
    QCheckBox* CheckBox12() const { return m_checkBox12; }
    QCheckBox* CheckBox2() const { return m_checkBox2; }

    void PopupMenu2_Open();
    void PopupMenu2_Change();
    void CheckBox13_Open();
    void CheckBox13_Action();
    void CheckBox12_Open();
    void CheckBox12_Action();
    void CheckBox2_Open();
    void CheckBox2_Action();

private:
    QLabel* m_title = nullptr;
    PrefsHomeCanvas* m_canHome = nullptr;
    QComboBox* m_popupMenu2 = nullptr;
    QCheckBox* m_checkBox13 = nullptr;
    QCheckBox* m_checkBox12 = nullptr;
    QCheckBox* m_checkBox2 = nullptr;
};
