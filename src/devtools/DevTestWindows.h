#pragma once
// The developer test windows the hub opens, each exercising one shared component of the program
// by itself: rectangles, the picture view, styles, the picture resizer, the error report, the
// version check, tweens (two windows), the drawn file cell and a Core Image filter.
//
// Each is one window at a time (Instance: the open one, else a new one, which shows itself),
// deleted when closed, built from its design values with its handlers bound after the initial
// values, so setting them raises nothing. Canvases drawn outside a paint event keep their drawing
// (DevCanvas). Handlers catch nothing: an exception goes to the application's unhandled-exception
// path. Main thread only.
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "foundation/Coodinates.h"
#include "framework/EdgeLocks.h"
#include "framework/Picture.h"
#include "framework/Runtime.h"

class DevCanvas;
class KiriImgView;
class KiriTweenContainer;
class PictureResizer;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class QSlider;
class TavraStyleGraphics;
class TavraFile;
class FolderItem;
class Graphics;

// Rectangles: r1 minus r2 in pieces; both rectangles move by dragging, sliders size them.
class WinDebugSandBox_Rect : public QWidget, public RuntimeCounted<WinDebugSandBox_Rect> {
    Q_OBJECT
public:
    static WinDebugSandBox_Rect* Instance();
    void UpdateRect();
    bool Canvas1_MouseDown(int x, int y);
    void Canvas1_MouseDrag(int x, int y);
    void SlR1W_ValueChanged();
    void SlR1H_ValueChanged();
    void SlR2W_ValueChanged();
    void SlR2H_ValueChanged();

    Coodinates::sRect r1, r2;
    Coodinates::sPoint LastP;
    QString DragTargetRect;
    // The pieces the last UpdateRect filled.
    std::vector<Coodinates::sRect> LastPieces;

    DevCanvas* Canvas1() const { return m_canvas; }
    QSlider* SlR1W() const { return m_sliders[0]; }
    QSlider* SlR1H() const { return m_sliders[1]; }
    QSlider* SlR2W() const { return m_sliders[2]; }
    QSlider* SlR2H() const { return m_sliders[3]; }

private:
    WinDebugSandBox_Rect();
    static QPointer<WinDebugSandBox_Rect> s_instance;
    DevCanvas* m_canvas = nullptr;
    QSlider* m_sliders[4] = {};
};

// The picture view with its zoom slider and two scroll bars that mirror its offsets.
class WinDebugSandBox_Picture : public QWidget, public RuntimeCounted<WinDebugSandBox_Picture> {
    Q_OBJECT
public:
    static WinDebugSandBox_Picture* Instance();
    void PushButton1_Action();
    void Slider1_ValueChanged();
    void SBX_ValueChanged();
    void SBY_ValueChanged();
    void UpdateImgView();

    KiriImgView* ImgView() const { return m_view; }
    QScrollBar* SBX() const { return m_sbx; }
    QScrollBar* SBY() const { return m_sby; }
    QSlider* Slider1() const { return m_slider; }
    QPushButton* PushButton1() const { return m_open; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    WinDebugSandBox_Picture();
    static QPointer<WinDebugSandBox_Picture> s_instance;
    KiriImgView* m_view = nullptr;
    QScrollBar* m_sbx = nullptr;
    QScrollBar* m_sby = nullptr;
    QPushButton* m_open = nullptr;
    QSlider* m_slider = nullptr;
    EdgeLocks m_locks{QSize(552, 462)};
    bool m_built = false;
};

// Nine samples of the folder window's style packages drawn with the current style.
class WinDebugSandBox_Style : public QWidget, public RuntimeCounted<WinDebugSandBox_Style> {
    Q_OBJECT
public:
    static WinDebugSandBox_Style* Instance();
    void PBOpenStyle_Action();
    void PBPaint_Action();
    void PaintForPkg(const QString& package, Graphics& g, int w, int h);
    size_t DrawerCount() const { return SGDic.size(); }

    QPushButton* PBOpenStyle() const { return m_open; }
    QPushButton* PBPaint() const { return m_paint; }
    QLabel* STStyleName() const { return m_styleName; }
    DevCanvas* ViewApp() const { return m_views[0]; }
    DevCanvas* ViewTool() const { return m_views[1]; }
    DevCanvas* ViewTab() const { return m_views[2]; }
    DevCanvas* ViewDir() const { return m_views[3]; }
    DevCanvas* ViewPanel() const { return m_views[4]; }
    DevCanvas* ViewPreview() const { return m_views[5]; }

private:
    WinDebugSandBox_Style();
    static QPointer<WinDebugSandBox_Style> s_instance;
    std::map<QString, std::shared_ptr<TavraStyleGraphics>> SGDic;
    QPushButton* m_open = nullptr;
    QPushButton* m_paint = nullptr;
    QLabel* m_styleName = nullptr;
    DevCanvas* m_views[6] = {};
};

// The picture resizer's sizes and result for a chosen picture.
class WinDebugSandbox_PicResizer : public QWidget, public RuntimeCounted<WinDebugSandbox_PicResizer> {
    Q_OBJECT
public:
    static WinDebugSandbox_PicResizer* Instance();
    void PushButton1_Action();
    void PushButton2_Action() { UpdateResize(); }
    void PopUnit_Change();
    void Slider1_ValueChanged();
    void UpdateResize();
    // Opens a picture as "Open" does after the dialog (tests and the dialog share it).
    void OpenPicture(const PicturePtr& picture);

    PicturePtr OrgP, ResP;
    std::shared_ptr<PictureResizer> Resizer;

    DevCanvas* CanSource() const { return m_source; }
    KiriImgView* CanResult() const { return m_result; }
    QComboBox* PopResizeMethod() const { return m_method; }
    QComboBox* PopClipMethod() const { return m_clip; }
    QComboBox* PopUnit() const { return m_unit; }
    QLineEdit* TFWidth() const { return m_width; }
    QLineEdit* TFHeight() const { return m_height; }
    QLabel* STSourceWidth() const { return m_srcW; }
    QLabel* STSourceHeight() const { return m_srcH; }
    QLabel* STResultWidth() const { return m_resW; }
    QLabel* STResultHeight() const { return m_resH; }
    QSlider* Slider1() const { return m_slider; }

private:
    WinDebugSandbox_PicResizer();
    static QPointer<WinDebugSandbox_PicResizer> s_instance;
    DevCanvas* m_source = nullptr;
    KiriImgView* m_result = nullptr;
    QComboBox* m_method = nullptr;
    QComboBox* m_clip = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QLabel* m_srcW = nullptr;
    QLabel* m_srcH = nullptr;
    QLabel* m_resW = nullptr;
    QLabel* m_resH = nullptr;
    QSlider* m_slider = nullptr;
    int m_lastUnit = 0;
};

// One button whose out-of-bounds exception takes the program's unhandled-exception path.
class WinDebugSandBox_Report : public QWidget, public RuntimeCounted<WinDebugSandBox_Report> {
    Q_OBJECT
public:
    static WinDebugSandBox_Report* Instance();
    void PushButton1_Action() { ExceptionTest(); }
    [[noreturn]] void ExceptionTest();
    QPushButton* PushButton1() const { return m_button; }

private:
    WinDebugSandBox_Report();
    static QPointer<WinDebugSandBox_Report> s_instance;
    QPushButton* m_button = nullptr;
};

// The version check's settings, a check now and the start-up check.
class WinDebugSandBox_VerCheck : public QWidget, public RuntimeCounted<WinDebugSandBox_VerCheck> {
    Q_OBJECT
public:
    static WinDebugSandBox_VerCheck* Instance();
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();

    QLineEdit* EFInterval() const { return m_interval; }
    QLineEdit* EFIgnore() const { return m_ignore; }
    QLabel* STLast() const { return m_last; }
    QPushButton* PushButton1() const { return m_checkNow; }
    QPushButton* PushButton2() const { return m_checkIfNeed; }
    QPushButton* PushButton3() const { return m_setToPref; }

private:
    WinDebugSandBox_VerCheck();
    static QPointer<WinDebugSandBox_VerCheck> s_instance;
    QLineEdit* m_interval = nullptr;
    QLineEdit* m_ignore = nullptr;
    QLabel* m_last = nullptr;
    QPushButton* m_checkNow = nullptr;
    QPushButton* m_checkIfNeed = nullptr;
    QPushButton* m_setToPref = nullptr;
};

// A button whose position tweens can drive by name ("Left", "Top").
class DevTweenButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
public:
    using QPushButton::QPushButton;
    int Left() const { return x(); }
    void SetLeft(int left) { move(left, y()); }
    int Top() const { return y(); }
    void SetTop(int top) { move(x(), top); }
};

// A point of the swarm whose coordinates tweens drive by name ("X", "Y").
class DevTweenPoint : public QObject {
    Q_OBJECT
    Q_PROPERTY(double X MEMBER X)
    Q_PROPERTY(double Y MEMBER Y)
public:
    DevTweenPoint(double x, double y) : X(x), Y(y) {}
    double X = 0;
    double Y = 0;
};

// The button glides to where the window is clicked.
class WinDebugSandBox_Tween : public QWidget, public RuntimeCounted<WinDebugSandBox_Tween> {
    Q_OBJECT
public:
    static WinDebugSandBox_Tween* Instance();
    bool Event_MouseDown(int x, int y);

    KiriTweenContainer* TwC = nullptr;
    DevTweenButton* Button1() const { return m_button; }
    QComboBox* PMEase() const { return m_ease; }
    QSlider* SlDuration() const { return m_duration; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    WinDebugSandBox_Tween();
    static QPointer<WinDebugSandBox_Tween> s_instance;
    DevTweenButton* m_button = nullptr;
    QComboBox* m_ease = nullptr;
    QSlider* m_duration = nullptr;
};

// A swarm of points that gathers at a click on the stage and scatters at the next.
class WinDebugSandBox_Tween2 : public QWidget, public RuntimeCounted<WinDebugSandBox_Tween2> {
    Q_OBJECT
public:
    static WinDebugSandBox_Tween2* Instance();
    bool CanStage_MouseDown(int x, int y);
    void ChangePointCount(int n);
    void Run(int x, int y);
    Q_INVOKABLE void Redraw();

    KiriTweenContainer* TwC = nullptr;
    std::vector<std::unique_ptr<DevTweenPoint>> PArr;
    bool IsOut = true;

    DevCanvas* CanStage() const { return m_stage; }
    QComboBox* PMEase() const { return m_ease; }
    QSlider* SlDuration() const { return m_duration; }
    QSlider* SlCount() const { return m_count; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    WinDebugSandBox_Tween2();
    static QPointer<WinDebugSandBox_Tween2> s_instance;
    DevCanvas* m_stage = nullptr;
    QComboBox* m_ease = nullptr;
    QSlider* m_duration = nullptr;
    QSlider* m_count = nullptr;
    EdgeLocks m_locks{QSize(636, 464)};
};

// One file's drawn cell across the canvas, at a typed resolution.
class WinDebugSandBox_TvFView : public QWidget, public RuntimeCounted<WinDebugSandBox_TvFView> {
    Q_OBJECT
public:
    static WinDebugSandBox_TvFView* Instance();
    void PushButton1_Action();
    // How a press makes the file for the chosen item (TavraFile::New unless a test watches).
    using FileMaker = std::function<std::shared_ptr<TavraFile>(const FolderItem& item)>;
    static FileMaker SetFileMakerForTesting(FileMaker maker);
    // What the last press drew with: the cell's image side and the resolution used.
    int32_t LastImgSize = 0;
    int32_t LastResolution = 0;

    DevCanvas* Canvas1() const { return m_canvas; }
    QLineEdit* EFRes() const { return m_res; }
    QPushButton* PushButton1() const { return m_open; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    WinDebugSandBox_TvFView();
    static QPointer<WinDebugSandBox_TvFView> s_instance;
    DevCanvas* m_canvas = nullptr;
    QLineEdit* m_res = nullptr;
    QPushButton* m_open = nullptr;
    EdgeLocks m_locks{QSize(483, 311)};
};

// The about picture through a motion blur, as the canvas's backdrop.
class WinDebugSandBox_CoreImage : public QWidget, public RuntimeCounted<WinDebugSandBox_CoreImage> {
    Q_OBJECT
public:
    static WinDebugSandBox_CoreImage* Instance();
    void Canvas1_Open();
    DevCanvas* Canvas1() const { return m_canvas; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    WinDebugSandBox_CoreImage();
    static QPointer<WinDebugSandBox_CoreImage> s_instance;
    DevCanvas* m_canvas = nullptr;
    EdgeLocks m_locks{QSize(388, 495)};
};
