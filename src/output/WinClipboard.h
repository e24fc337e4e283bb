#pragma once
// WinClipboard: the "クリップボード" window. It shows what the system clipboard holds and keeps
// showing it, reading it once a second: a picture scaled down to fit (never enlarged), centred,
// with a grey outline, its size and scale in the title; a text in an editable area whose every
// edit goes straight back to the clipboard; else a one-line notice. While a picture is shown,
// the picture commands of the menu bar edit the clipboard's picture through a chain posted on the
// window's own task manager (one worker, made at the first edit): take the clipboard's picture,
// a copy step unless the edit makes a new picture itself, the edit, put the result back.
//
// A picture is taken from the clipboard again only when the clipboard changed; it is drawn from a
// reduced copy made once per picture, so a reading never rescales a huge picture. Dragging the
// picture moves the window.
//
// The window carries the application's menu bar above its pages (the pages keep the design size,
// the window is taller by the bar): its items and their shortcuts reach the handlers below. The
// plug-in items bound to a plug-in are enabled while it is in front. A failed save ("画像を保存")
// is logged and told in a message.
//
// One window at a time: Instance() answers the open one or makes one. It deletes itself when
// closed; posted edits still run. Threads: main thread; the chain's steps reach the clipboard on
// the main thread (ClipboardAccess).
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "commands/MenuHandlerOwner.h"
#include "framework/Picture.h"
#include "tasks/Task.h"

struct PicEditCommand;
class PicEditTask;
class PicturePluginMenu;
class QLabel;
class QMenuBar;
class QPainter;
class QPlainTextEdit;
class QStackedWidget;
class QTimer;
class TaskMng;

class WinClipboard : public QWidget, public MenuHandlerOwner {
    Q_OBJECT
public:
    static constexpr int kWidth = 509;
    static constexpr int kHeight = 383;
    // The largest side of the reduced copy a picture is drawn from.
    static constexpr int kDisplaySide = 2048;

    // The open window, or a new one (shown).
    static WinClipboard* Instance();

    WinClipboard();
    ~WinClipboard() override;

    // Reads the clipboard and brings the window into line with it.
    void UpdateContents();
    // Draws the picture (or clears) through the painter, or schedules the canvas when null, and
    // sets the title.
    void Redraw(QPainter* painter);
    // Wraps the step into the clipboard chain and posts it on the window's manager.
    void PostImgTask(const std::shared_ptr<PicEditTask>& step);
    // The chain's steps in order: take the clipboard's picture, a copy unless the step makes a new
    // picture itself (NOTAttachParam), the step, put the result back.
    static std::vector<TaskPtr> MakeChain(const std::shared_ptr<PicEditTask>& step);
    // 0 picture, 1 text, 2 neither.
    int32_t ContentType() const;

    MenuHandlerTable& MenuHandlers() override { return m_handlers; }
    void EnableMenuItems() override;

    // State and controls, for tests.
    const PicturePtr& ClipImg() const { return m_clipImg; }
    const QImage& DisplayCopy() const { return m_display; }
    // Where the picture is drawn on the canvas and at what scale.
    QRect DrawnRect() const;
    float DrawnScale() const;
    QWidget* CanImg() const { return m_canvas; }
    QPlainTextEdit* EFTextView() const { return m_text; }
    QLabel* StaticText1() const { return m_notice; }
    QTimer* Timer1() const { return m_timer; }
    // The window's menu bar: the application's menus.
    QMenuBar* WindowMenuBar() const { return m_menuBar; }
    const std::shared_ptr<TaskMng>& TM() const { return m_tm; }
    // Pictures taken from the clipboard so far.
    int64_t PicturesTaken() const { return m_taken; }

    // The window's function for a command of the table of editing commands (PicEditCommands),
    // bound to each row the clipboard window offers: its step on the clipboard's picture (the
    // member's index for an item array), after its settings where it asks for them. True when
    // nothing was posted (a dialog cancelled, no filter or plug-in), except the flips, the turns
    // and the colour change, which answer false.
    bool RunEditCommand(const PicEditCommand& command, int index);
    // The same by item name; a name that is no row, true.
    bool RunEditCommand(const char* name, int index = -1);

    // Menu handlers (the editing ones through RunEditCommand).
    bool _MPicColorHSV_Action();
    bool _MPicFilterItem_Action(int index);
    bool _MPicFilterEdit_Action();
    bool _MPicRefH_Action();
    bool _MpicRefV_Action();
    bool _MPicResize_Action();
    bool _MPicRotateWithAngle_Action();
    bool _MPicTurnL_Action();
    bool _MPicTurnR_Action();
    bool _FileSaveSeve_Action();
    bool _FileClose_Action();
    bool _MPicPluginItem_Action(int index);
    bool _EditCopy_Action();
    bool _EditPaste_Action();
    bool _EditSelectAll_Action();

    // The plug-in command's step for a member of the plug-in menu: what the step factory makes.
    static std::shared_ptr<PicEditTask> MakePluginStep(const PicturePluginMenu& member);

    // Canvas events.
    void CanImg_MouseDown(const QPoint& globalPosition);
    void CanImg_MouseDrag(const QPoint& globalPosition);
    void CanImg_MouseUp();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddMenuHandlers();
    void showPage(int page);
    void textEdited();
    void enablePluginItems();
    // Logs the failed save and tells the user why.
    void saveFailed(const QString& explanation);

    QMenuBar* m_menuBar = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_canvas = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_notice = nullptr;
    QTimer* m_timer = nullptr;
    MenuHandlerTable m_handlers;
    PicturePtr m_clipImg;
    QImage m_display;
    bool m_clipboardChanged = true;
    int64_t m_taken = 0;
    std::shared_ptr<TaskMng> m_tm;
    QPoint m_dragStart;
    QPoint m_windowStart;
    bool m_dragging = false;
};
