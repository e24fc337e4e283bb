#pragma once
// Page 4 of the preferences window, "高度な設定": the picture decoding switch (PVTPref, plain),
// the list-preview options (TavraFolderMng, guarded), the version check's interval (guarded), a
// check at once and the date of the last check. The version check lives above this module and is
// reached through PrefsVerCheck.
//
// Sizes: the field shows the size setting in kilobytes rounded up; a typed size is the field's
// number times 1024, made whole within the Int32 range.
// Main thread only.
#include <QDateTime>

#include "prefswindow/PrefsPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class PrefsAdvancedPage : public PrefsPage {
    Q_OBJECT
public:
    explicit PrefsAdvancedPage(QWidget* parent = nullptr);

    void AddOpenSteps(std::vector<Step>& steps) override;
    // The enabling rule of the list-preview group.
    void AfterOpen() override;

    // "最終確認日時：" with the date of the last check (seconds from the epoch) in the system
    // locale's short date and short time forms; the caption alone for 0 seconds or less.
    static QString LastCheckText(double seconds);
    // The kilobytes the size field shows for a size in bytes: ceiling(bytes / 1024).
    static QString KiloText(int32_t bytes);

    QLabel* StaticText27() const { return m_title; }
    QCheckBox* CBUseDefaultOpenAsPicture() const { return m_useDefaultOpen; }
    QCheckBox* CBUseCGDForPreviewLoad() const { return m_useGCD; }
    QCheckBox* CBUseCGDMinSize() const { return m_useGCDMinSize; }
    QLineEdit* EFUseGCDMinSize() const { return m_gcdMinSize; }
    QLabel* STUseGCDSize() const { return m_gcdSizeUnit; }
    QCheckBox* CBCheckUpdate() const { return m_checkUpdate; }
    QLineEdit* EFVerCheckInterval() const { return m_interval; }
    QPushButton* PushButton4() const { return m_checkNow; }
    QLabel* STLastVerCheck() const { return m_lastCheck; }

    void CBUseDefaultOpenAsPicture_Open();
    void CBUseDefaultOpenAsPicture_Action();
    void CBUseCGDForPreviewLoad_Open();
    void CBUseCGDForPreviewLoad_Action();
    void CBUseCGDMinSize_Open();
    void CBUseCGDMinSize_Action();
    void EFUseGCDMinSize_Open();
    void EFUseGCDMinSize_TextChange();
    void CBCheckUpdate_Open();
    void CBCheckUpdate_Action();
    void EFVerCheckInterval_Open();
    void EFVerCheckInterval_TextChange();
    void STLastVerCheck_Open();
    void PushButton4_Action();

private:
    void ApplyGCDEnabling();

    QLabel* m_title = nullptr;
    QCheckBox* m_useDefaultOpen = nullptr;
    QCheckBox* m_useGCD = nullptr;
    QCheckBox* m_useGCDMinSize = nullptr;
    QLineEdit* m_gcdMinSize = nullptr;
    QLabel* m_gcdSizeUnit = nullptr;
    QCheckBox* m_checkUpdate = nullptr;
    QLineEdit* m_interval = nullptr;
    QPushButton* m_checkNow = nullptr;
    QLabel* m_lastCheck = nullptr;
};
