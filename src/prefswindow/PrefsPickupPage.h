#pragma once
// Page 3 of the preferences window, "ピックアップ": the pickup module's term, removal method and
// item dragging (TavraPickupMng). All three controls are guarded: showing a value writes nothing,
// and a change writes only while the control is enabled. The term stored is at least 1 day.
// Main thread only.
#include "prefswindow/PrefsPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class PrefsPickupPage : public PrefsPage {
    Q_OBJECT
public:
    explicit PrefsPickupPage(QWidget* parent = nullptr);

    void AddOpenSteps(std::vector<Step>& steps) override;

    QLabel* StaticText4() const { return m_title; }
    QLineEdit* PagePickup_SaveTerms() const { return m_saveTerms; }
    QComboBox* PagePickup_RemovingMthod() const { return m_removing; }
    QCheckBox* PagePickup_EnableDrag() const { return m_enableDrag; }

    void PagePickup_SaveTerms_Open();
    void PagePickup_SaveTerms_TextChange();
    void PagePickup_RemovingMthod_Open();
    void PagePickup_RemovingMthod_Change();
    void PagePickup_EnableDrag_Open();
    void PagePickup_EnableDrag_Action();

private:
    QLabel* m_title = nullptr;
    QLineEdit* m_saveTerms = nullptr;
    QComboBox* m_removing = nullptr;
    QCheckBox* m_enableDrag = nullptr;
};
