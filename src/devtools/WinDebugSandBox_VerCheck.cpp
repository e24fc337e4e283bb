/*
 * Shows the stored settings of the version check in a small window, writes them back and starts
 * checks on request. The constructor reads VerCheckMng once and then connects the three buttons.
 * Edits stay in the fields until PushButton3_Action stores them; the two check buttons pass
 * nothing from the fields. No button handler reads the settings back into the window, so the date
 * shown is the one from when it was built.
 */
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include "devtools/DevTestWindows.h"
#include "devtools/DevToolsSupport.h"
#include "feedback/VerCheckMng.h"
#include "framework/Format.h"

// A QPointer turns null by itself when the window is destroyed, so no dangling pointer can stay
// here.
QPointer<WinDebugSandBox_VerCheck> WinDebugSandBox_VerCheck::s_instance;

WinDebugSandBox_VerCheck* WinDebugSandBox_VerCheck::Instance() {
    return DevTools::Accessor(s_instance, [] { return new WinDebugSandBox_VerCheck; });
}

WinDebugSandBox_VerCheck::WinDebugSandBox_VerCheck() {
    DevTools::SetUpWindow(this, QStringLiteral("名称未設定"), 329, 235, false);
    // The window is the parent and deletes each label, so callers may drop the returned pointer;
    // only the date label is kept, because its text changes below.
    const auto label = [this](const QString& text, int left, int top) {
        auto* l = new QLabel(text, this);
        l->setGeometry(left, top, 141, 20);
        return l;
    };
    m_interval = new QLineEdit(this);
    m_interval->setGeometry(173, 27, 80, 22);
    label(QStringLiteral("CheckIntervalDay : "), 20, 30);
    m_ignore = new QLineEdit(this);
    m_ignore->setGeometry(173, 59, 80, 22);
    label(QStringLiteral("IgnoreVer : "), 20, 62);
    label(QStringLiteral("LastChecked : "), 20, 93);
    m_last = label(QStringLiteral("(none)"), 173, 93);
    m_checkNow = new QPushButton(QStringLiteral("CheckNow"), this);
    m_checkNow->setGeometry(173, 186, 116, 20);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setGeometry(0, 159, 329, 1);
    m_checkIfNeed = new QPushButton(QStringLiteral("CheckIfNeed"), this);
    m_checkIfNeed->setGeometry(45, 186, 116, 20);
    m_setToPref = new QPushButton(QStringLiteral("SetToPref"), this);
    m_setToPref->setGeometry(196, 127, 113, 20);

    // The controls' Open events.
    m_interval->setText(Str(VerCheckMng::CheckIntervalDay()));
    m_ignore->setText(VerCheckMng::IgnoreVer());
    // A stored date that no clock gives (not a number, or past the years a date can show) stays
    // "(none)": converting it to whole seconds would be undefined.
    constexpr double kLastShownSeconds = 253402300799.0;  // 9999-12-31 23:59:59 UTC
    const std::optional<double> last = VerCheckMng::LastCheckDate();
    if (last && std::isfinite(*last) && std::fabs(*last) <= kLastShownSeconds) {
        // The cast drops fractions of a second and the result is in local time: 86400.7 becomes
        // 86400, which is 2 January 1970, 00:00 where local time is UTC.
        const QDateTime when = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(*last));
        const QLocale locale;
        m_last->setText(locale.toString(when.date(), QLocale::ShortFormat) + QStringLiteral(" ") +
                        locale.toString(when.time(), QLocale::ShortFormat));
    }

    connect(m_checkNow, &QPushButton::clicked, this, &WinDebugSandBox_VerCheck::PushButton1_Action);
    connect(m_checkIfNeed, &QPushButton::clicked, this, &WinDebugSandBox_VerCheck::PushButton2_Action);
    connect(m_setToPref, &QPushButton::clicked, this, &WinDebugSandBox_VerCheck::PushButton3_Action);
}

void WinDebugSandBox_VerCheck::PushButton1_Action() { VerCheckMng::CheckNow(true, true); }

void WinDebugSandBox_VerCheck::PushButton2_Action() { VerCheckMng::CheckIfNeed(); }

void WinDebugSandBox_VerCheck::PushButton3_Action() {
    VerCheckMng::SetIgnoreVer(m_ignore->text());
    VerCheckMng::SetCheckIntervalDay(SaturatedInt32(Val(m_interval->text())));
}
