/*
 * Builds a fixed-size dialog by hand, runs it modally and leaves the answer in its text field. A
 * guarded global pointer holds the one open window. The order of use is Take, then SetFocus, which
 * blocks until the user is done, then reading EF1, and CloseWindow last.
 */
#include "foundation/WinAsk.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "framework/Fonts.h"

namespace {
// A QPointer turns null when the window is deleted by other means, so Take never returns a
// dangling pointer.
QPointer<WinAsk> g_askWindow;

constexpr Qt::WindowFlags kFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}  // namespace

WinAsk* WinAsk::Current() { return g_askWindow.data(); }

WinAsk* WinAsk::Take() {
    if (!g_askWindow) g_askWindow = new WinAsk();
    return g_askWindow.data();
}

WinAsk::WinAsk() : QDialog(nullptr, kFlags) {
    setWindowTitle(QStringLiteral("値の入力"));
    setFixedSize(308, 123);
    const QFont font = FrameworkFont(QStringLiteral("osaka"), 12);
    setFont(font);

    m_stMsg1 = new QLabel(QStringLiteral("表示サイズ："), this);
    m_stMsg1->setGeometry(20, 31, 89, 20);

    m_ef1 = new QLineEdit(this);
    m_ef1->setGeometry(104, 30, 158, 22);
    m_ef1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_stMsg2 = new QLabel(QStringLiteral("%"), this);
    m_stMsg2->setGeometry(267, 31, 29, 20);

    m_pushButton2 = new QPushButton(QStringLiteral("キャンセル"), this);
    m_pushButton2->setGeometry(127, 79, 80, 20);
    // Push buttons in a dialog are auto-default; without this, a focused cancel button would take
    // over the Enter key from OK.
    m_pushButton2->setAutoDefault(false);
    connect(m_pushButton2, &QPushButton::clicked, this, &WinAsk::reject);

    m_pushButton1 = new QPushButton(QStringLiteral("OK"), this);
    m_pushButton1->setGeometry(219, 79, 69, 20);
    m_pushButton1->setDefault(true);
    connect(m_pushButton1, &QPushButton::clicked, this, &WinAsk::accept);

    // Tab order follows the design: field, then the buttons.
    setTabOrder(m_ef1, m_pushButton2);
    setTabOrder(m_pushButton2, m_pushButton1);
}

void WinAsk::SetFocus(const QString& defaultAnswer, const QString& prompt, const QString& unit, QWidget* parent) {
    if (parent) {
        // A sheet of the parent: window-modal to its window.
        setParent(parent->window(), kFlags);
        setWindowModality(Qt::WindowModal);
    } else {
        // Removes the parent an earlier question may have set. The flags are passed again because
        // setParent without them resets the window flags.
        setParent(nullptr, kFlags);
        setWindowModality(Qt::ApplicationModal);
    }
    m_stMsg1->setText(prompt);
    m_stMsg2->setText(unit);
    m_ef1->setText(defaultAnswer);
    m_ef1->setSelection(0, int(defaultAnswer.size()));
    m_ef1->setFocus();
    // Runs a nested event loop. The outcome is not returned: it has to be read from the field.
    exec();
}

void WinAsk::reject() {
    // Cancelling (the button, Escape or closing) answers an empty text.
    m_ef1->clear();
    QDialog::reject();
}

void WinAsk::CloseWindow() {
    // Not WA_DeleteOnClose: exec() would delete the window before the answer is read.
    if (g_askWindow == this) g_askWindow = nullptr;
    close();
    // Deletion waits for the event loop, so the caller's pointer does not die inside this call.
    deleteLater();
}

void WinAsk::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    // An ignored close event leaves the window open, so the pointer must stay as well.
    if (event->isAccepted() && g_askWindow == this) g_askWindow = nullptr;
}
