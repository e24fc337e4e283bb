/*
 * Asks in a modal dialog whether the program goes on or quits after an uncaught exception. Ask
 * builds the dialog on the stack, fills in the detail and runs exec(). The buttons and reject()
 * lead to CloseWithSelected, which sends the report if the box is ticked, stores the choice in
 * ShouldQuit and hides the dialog; the hiding ends exec(). Ask then takes the choice from that
 * member, not from exec()'s result. SetDetailVisible keeps the window height, triangle, report
 * area and flag in step, and LayoutControls places the controls from the height.
 */
#include "feedback/WinAppErrReport.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "feedback/FeedbackWidgets.h"
#include "feedback/TavraSystemReportPost.h"
#include "foundation/TavraSystemReport.h"
#include "framework/Fonts.h"

namespace {
// Clears itself when Ask's local window is destroyed, so Current() gives nullptr afterwards
// without a reset.
QPointer<WinAppErrReport> g_errReportCurrent;

constexpr int kErrReportWidth = 532;
constexpr int kErrReportShort = 300;
constexpr int kErrReportTall = 520;

// toPlainText() separates lines with code 10; the comment and the detail leave here with code 13
// instead. One character replaces one, so the length stays the same.
QString ErrReportCRText(QString text) {
    text.replace(QChar(10), QChar(13));
    return text;
}

}  // namespace

WinAppErrReport::WinAppErrReport(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("エラー報告"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(FrameworkFont(QStringLiteral("System"), 13));
    setModal(true);

    m_icon = new QLabel(this);
    m_icon->setPixmap(FeedbackWidgets::AppIconPicture());
    m_heading = FeedbackWidgets::SystemLabel(QStringLiteral("処理できない例外が発生しました。"), 13, true, false, this);
    m_explanation = FeedbackWidgets::SystemLabel(
        QStringLiteral("「続行」を選択して作業を続ける事も可能です。動作が不安定になる場合には全てのウインドウを一旦閉じるか、タヴラを再起動してください。"),
        11, false, true, this);
    m_send = new QCheckBox(QStringLiteral("エラー報告を送信する"), this);
    m_prompt = FeedbackWidgets::SystemLabel(QStringLiteral("エラーの発生条件や再現するために必要な手順が分かる場合、記入して下さい："), 11,
                              false, true, this);
    m_comment = new QPlainTextEdit(this);
    m_comment->setFont(FrameworkFont(QStringLiteral("System"), 11));
    m_comment->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_comment->setEnabled(false);
    m_triangle = new QToolButton(this);
    m_triangle->setCheckable(true);
    m_triangle->setFocusPolicy(Qt::NoFocus);
    m_triangle->setAutoRaise(true);
    m_triangle->setArrowType(Qt::RightArrow);
    m_detailCaption = FeedbackWidgets::SystemLabel(QStringLiteral("エラー詳細："), 13, false, false, this);
    m_report = new QPlainTextEdit(this);
    m_report->setFont(FrameworkFont(QStringLiteral("System"), 11));
    m_report->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_report->setVisible(false);
    m_quit = new QPushButton(QStringLiteral("終了"), this);
    // Without auto-default, Return pressed while 終了 has the focus still goes to the default button
    // 続行.
    m_quit->setAutoDefault(false);
    m_continue = new QPushButton(QStringLiteral("続行"), this);
    m_continue->setDefault(true);

    connect(m_send, &QCheckBox::toggled, m_comment, &QWidget::setEnabled);
    connect(m_triangle, &QToolButton::toggled, this, [this](bool open) { SetDetailVisible(open); });
    connect(m_continue, &QPushButton::clicked, this, [this] { CloseWithSelected(false); });
    connect(m_quit, &QPushButton::clicked, this, [this] { CloseWithSelected(true); });
    // A disabled area gets no mouse events of its own: its press is caught here.
    m_comment->installEventFilter(this);
    m_comment->viewport()->installEventFilter(this);
    m_detailCaption->installEventFilter(this);

    setFixedSize(kErrReportWidth, kErrReportShort);
    // Called directly because a hidden widget gets its resize event only once it is shown.
    LayoutControls();
}

bool WinAppErrReport::Ask(const QString& detail) {
    WinAppErrReport window;
    window.SetReport(detail);
    g_errReportCurrent = &window;
    window.exec();
    const bool quit = window.GetShouldQuit();
    window.close();
    return quit;
}

WinAppErrReport* WinAppErrReport::Current() { return g_errReportCurrent.data(); }

void WinAppErrReport::SetReport(const QString& detail) {
    m_report->setPlainText(FeedbackWidgets::ShownText(detail));
}

QString WinAppErrReport::Report() const { return ErrReportCRText(m_report->toPlainText()); }

void WinAppErrReport::SetDetailVisible(bool shown) {
    setFixedSize(kErrReportWidth, shown ? kErrReportTall : kErrReportShort);
    // setChecked emits toggled, which calls this method again with the same value; that inner call
    // finds the triangle already matching, so it goes no deeper.
    if (m_triangle->isChecked() != shown) m_triangle->setChecked(shown);
    m_triangle->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    m_report->setVisible(shown);
    IsDetailVisivle = shown;
    LayoutControls();
}

// The detail area is not read-only, so Report() sends the text as it stands, with changes the user
// made in it.
void WinAppErrReport::CloseWithSelected(bool quit) {
    if (m_send->isChecked())
        TavraSystemReport::SendErrReport(
            TavraSystemReport::ErrorBody(ErrReportCRText(m_comment->toPlainText()), Report()));
    ShouldQuit = quit;
    hide();
}

void WinAppErrReport::reject() {
    // Once the window is hidden the choice is final: without this check a later reject() would
    // send a ticked report a second time and turn a stored quit back into false.
    if (isVisible()) CloseWithSelected(false);
}

bool WinAppErrReport::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if ((watched == m_comment || watched == m_comment->viewport()) && !m_send->isChecked()) {
            // The toggled signal enables m_comment before setChecked returns; a disabled area
            // could not take the focus set next.
            m_send->setChecked(true);
            // The press that opened the area puts the typing there, as a press in it would.
            m_comment->setFocus(Qt::MouseFocusReason);
        } else if (watched == m_detailCaption) {
            SetDetailVisible(!IsDetailVisivle);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void WinAppErrReport::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutControls();
}

void WinAppErrReport::LayoutControls() {
    const int h = height();
    m_icon->setGeometry(31, 17, 64, 64);
    m_heading->setGeometry(103, 17, 409, 20);
    m_explanation->setGeometry(103, 44, 409, 48);
    m_send->setGeometry(31, 100, 409, 20);
    m_prompt->setGeometry(31, 132, 470, 18);
    m_comment->setGeometry(31, 153, 470, 60);
    m_triangle->setGeometry(31, 225, 16, 16);
    m_detailCaption->setGeometry(51, 225, 120, 20);
    // At height 520 the area gets 520 - 52 - 250 = 218 pixels and ends 12 above the buttons; at
    // 300 the sum is -2, which max turns into 0.
    m_report->setGeometry(31, 250, 481, std::max(0, h - 52 - 250));
    m_quit->setGeometry(340, h - 40, 80, 20);
    m_continue->setGeometry(432, h - 40, 80, 20);
}
