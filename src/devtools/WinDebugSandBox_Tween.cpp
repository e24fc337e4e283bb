/*
 * Tries out KiriTween in two windows, each with its own KiriTweenContainer. The first moves a
 * button to the pressed point; the second scatters a set of points over a stage or gathers them at
 * the press. In both, a press asks the container for a tween by object and property name, gives it
 * a target, takes duration and easing from the controls and then calls Start. The second window
 * draws its points itself, in Redraw, which is set as the container's OnUpdate callback.
 */
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSlider>

#include "devtools/DevCanvas.h"
#include "devtools/DevTestWindows.h"
#include "devtools/DevToolsSupport.h"
#include "foundation/KiriCallback.h"
#include "foundation/KiriTween.h"
#include "foundation/KiriTweenContainer.h"
#include "framework/Graphics.h"

QPointer<WinDebugSandBox_Tween> WinDebugSandBox_Tween::s_instance;
QPointer<WinDebugSandBox_Tween2> WinDebugSandBox_Tween2::s_instance;

WinDebugSandBox_Tween* WinDebugSandBox_Tween::Instance() {
    return DevTools::Accessor(s_instance, [] { return new WinDebugSandBox_Tween; });
}
WinDebugSandBox_Tween2* WinDebugSandBox_Tween2::Instance() {
    return DevTools::Accessor(s_instance, [] { return new WinDebugSandBox_Tween2; });
}

namespace {
QComboBox* EasePopup(QWidget* parent, int left, int width) {
    auto* popup = new QComboBox(parent);
    // The order carries meaning: currentIndex goes straight into the tween type, so 0 is no
    // easing, 1 ease-in and 2 ease-out.
    popup->addItems({QStringLiteral("なし"), QStringLiteral("イーズイン"), QStringLiteral("イーズアウト")});
    popup->setCurrentIndex(0);
    popup->setGeometry(left, 14, width, 20);
    return popup;
}
QSlider* TweenSlider(QWidget* parent, int left, int top, int width, int minimum, int maximum, int value) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setGeometry(left, top, width, 16);
    // The range comes before the value, because a new QSlider ends at 99 and would cut a start of
    // 1000.
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    slider->setTracking(true);
    return slider;
}
QLabel* TweenLabel(QWidget* parent, const QString& text, int left, int top, int width) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(left, top, width, 20);
    return label;
}
// The result is at least 0 and below 1, so multiplied by a width it stays below that width.
double Rnd() { return QRandomGenerator::global()->generateDouble(); }
}  // namespace

WinDebugSandBox_Tween::WinDebugSandBox_Tween() {
    DevTools::SetUpWindow(this, QStringLiteral("Tween"), 636, 360, false);
    m_button = new DevTweenButton(QStringLiteral("click in window"), this);
    m_button->setGeometry(238, 189, 160, 22);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_ease = EasePopup(this, 83, 170);
    // The label reaches from 13 to 113 but the popup starts at 83; lower puts the label behind, so
    // it does not lie over the popup.
    TweenLabel(this, QStringLiteral("イージング："), 13, 14, 100)->lower();
    m_duration = TweenSlider(this, 347, 18, 170, 20, 3000, 1000);
    TweenLabel(this, QStringLiteral("継続時間："), 277, 16, 100)->lower();
}

void WinDebugSandBox_Tween::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    Event_MouseDown(p.x(), p.y());
    QWidget::mousePressEvent(event);
}

bool WinDebugSandBox_Tween::Event_MouseDown(int x, int y) {
    // Made on the first press and reused by later ones.
    if (!TwC) TwC = new KiriTweenContainer(50, this);
    const std::shared_ptr<KiriTween> left = TwC->TweenFor(m_button, QStringLiteral("Left"));
    const std::shared_ptr<KiriTween> top = TwC->TweenFor(m_button, QStringLiteral("Top"));
    // Half the size is taken off so that the button's centre lands on the press: for (300, 200)
    // the 160 by 22 button goes to Left 220, Top 189.
    left->StartTween(x - m_button->width() / 2.0);
    top->StartTween(y - m_button->height() / 2.0);
    for (const auto& tween : {left, top}) {
        // The controls are read only at a press, so moving them does not alter a movement already
        // started.
        tween->DurationMiliSec = m_duration->value();
        tween->TweenType = m_ease->currentIndex();
    }
    TwC->Start(50);
    return false;
}

WinDebugSandBox_Tween2::WinDebugSandBox_Tween2() {
    DevTools::SetUpWindow(this, QStringLiteral("Tween"), 636, 464, true);
    m_ease = EasePopup(this, 83, 126);
    TweenLabel(this, QStringLiteral("イージング："), 13, 14, 100)->lower();
    m_duration = TweenSlider(this, 291, 16, 95, 20, 3000, 1000);
    TweenLabel(this, QStringLiteral("継続時間："), 221, 14, 100)->lower();
    m_stage = new DevCanvas(this);
    m_stage->setGeometry(20, 48, 596, 396);
    m_count = TweenSlider(this, 441, 16, 95, 3, 300, 20);
    TweenLabel(this, QStringLiteral("数："), 407, 14, 36)->lower();
    m_locks.Lock(m_stage, true, true, true, true);
    m_stage->MouseDown = [this](int x, int y) { return CanStage_MouseDown(x, y); };
    // Event_Open
    TwC = new KiriTweenContainer(50, this);
    // Redraw is named by text here, so renaming the method means changing this string too.
    TwC->OnUpdate = std::make_shared<KiriCallback>(this, QStringLiteral("Redraw"));
}

void WinDebugSandBox_Tween2::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_locks.Apply(size());
}

bool WinDebugSandBox_Tween2::CanStage_MouseDown(int x, int y) {
    Run(x, y);
    return false;
}

void WinDebugSandBox_Tween2::ChangePointCount(int n) {
    // A negative count would become a huge size_t in the casts below.
    if (n < 0) n = 0;
    if (PArr.size() > static_cast<size_t>(n)) PArr.resize(static_cast<size_t>(n));
    // Points already there keep their positions; going from 20 to 50 adds 30 at random places.
    while (PArr.size() < static_cast<size_t>(n)) {
        const double r1 = Rnd(), r2 = Rnd();
        PArr.push_back(std::make_unique<DevTweenPoint>(r1 * width(), r2 * height()));
    }
}

void WinDebugSandBox_Tween2::Run(int x, int y) {
    // Flipped at each press, so scattering and gathering take turns.
    IsOut = !IsOut;
    ChangePointCount(m_count->value());
    for (const auto& point : PArr) {
        // PArr holds unique_ptr, so a point's address, which the tween is looked up by, stays the
        // same when the vector grows.
        const std::shared_ptr<KiriTween> tx = TwC->TweenFor(point.get(), QStringLiteral("X"));
        const std::shared_ptr<KiriTween> ty = TwC->TweenFor(point.get(), QStringLiteral("Y"));
        double targetX = x, targetY = y;
        // When scattering, each point draws its own target: 0.5 on a stage 596 wide gives 298.
        // Otherwise they share the pressed point.
        if (IsOut) {
            const double r1 = Rnd(), r2 = Rnd();
            targetX = r1 * m_stage->width();
            targetY = r2 * m_stage->height();
        }
        tx->StartTween(targetX);
        ty->StartTween(targetY);
    }
    TwC->SetAllDuration(m_duration->value());
    TwC->SetAllTweenType(m_ease->currentIndex());
    TwC->Start(50);
}

void WinDebugSandBox_Tween2::Redraw() {
    // Into the stage's backing: a repaint between movements shows the last frame.
    m_stage->Draw([this](Graphics& g) {
        // Without this the ovals of earlier frames would stay in the backing as trails.
        g.ClearRect(0, 0, g.Width(), g.Height());
        // The oval is 10 wide and starts 5 before the point, so it is centred there: 100 gives 95
        // to 105.
        for (const auto& point : PArr)
            g.DrawOval(static_cast<int>(point->X - 5), static_cast<int>(point->Y - 5), 10, 10);
    });
}
