#pragma once
// The preferences window "タヴラ環境設定": a category list (GradeList) at the left and four pages
// in a stacked panel, each control showing a setting of another module and writing every change
// into it at once. No OK, Cancel or Apply; the window keeps and saves nothing of its own.
//
// Building: every control is made with its change handler bound to the signal that also fires for
// a value set from code; then each control's Open step runs once (in the order given, which must
// not change the result), the pages' after-open steps, and the window's own Open (nothing).
// At most one window exists (Instance); it deletes itself when closed (close button or
// "FileClose", Ctrl+W). Main thread only.
#include <QWidget>

#include "commands/MenuHandlerOwner.h"

class GradeList;
class PrefsAdvancedPage;
class PrefsHiddenControls;
class PrefsListPage;
class PrefsPickupPage;
class PrefsPicturePage;
class QFrame;
class QStackedWidget;

class WinAppPref : public QWidget, public MenuHandlerOwner {
    Q_OBJECT
public:
    enum class OpenOrder { Forward, Reversed };

    // The open window, else a newly built one, shown.
    static WinAppPref* Instance();
    // The open window, or nullptr.
    static WinAppPref* Existing();
    // Shows the window (Instance) and brings it to the front unchanged.
    static WinAppPref* ShowAppPref();

    // Builds the window (tests choose the order of the Open steps; Instance uses Forward). Not
    // shown; not registered as the one window.
    explicit WinAppPref(OpenOrder order = OpenOrder::Forward);

    MenuHandlerTable& MenuHandlers() override { return m_handlers; }
    bool _FileClose_Action();

    void Canvas1_Open();
    void Canvas1_Change();

    GradeList* Canvas1() const { return m_canvas1; }
    QFrame* Separator7() const { return m_separator7; }
    QStackedWidget* PPConts() const { return m_ppConts; }
    PrefsListPage* ListPage() const { return m_listPage; }
    PrefsPicturePage* PicturePage() const { return m_picturePage; }
    PrefsPickupPage* PickupPage() const { return m_pickupPage; }
    PrefsAdvancedPage* AdvancedPage() const { return m_advancedPage; }
    PrefsHiddenControls* Hidden() const { return m_hidden; }

    static constexpr int kWidth = 587;
    static constexpr int kHeight = 444;

private:
    void Layout();
    void CreateControls();
    void AddMenuHandlers();
    void RunOpenSteps(OpenOrder order);
    void Event_Open();
    void Init() {}

    MenuHandlerTable m_handlers;
    GradeList* m_canvas1 = nullptr;
    QFrame* m_separator7 = nullptr;
    QStackedWidget* m_ppConts = nullptr;
    PrefsListPage* m_listPage = nullptr;
    PrefsPicturePage* m_picturePage = nullptr;
    PrefsPickupPage* m_pickupPage = nullptr;
    PrefsAdvancedPage* m_advancedPage = nullptr;
    PrefsHiddenControls* m_hidden = nullptr;
};
