/*
 * Builds a fixed-size modal dialog whose controls are placed by hand. The constructor makes the
 * controls first and then positions them, since the layout measures finished captions. Each radio
 * click stores its index in m_result; OK closes the dialog and leaves that value, while the other
 * button overwrites it with -1. The caller reads the number after exec() returns.
 */
#include "app/WinTavraOpeningOption.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "framework/Fonts.h"

namespace {

constexpr int kOpeningWidth = 369;
constexpr int kOpeningHeight = 234;

// One radio button's UTF-8 caption and its top edge in pixels; the row's place in the table is the
// button's index and so the result.
struct OpeningRadioRow {
    const char* text;
    int top;
};

// By index; on screen they read 0, 3, 1, 2 from the top.
const OpeningRadioRow kOpeningRadioRows[WinTavraOpeningOption::kRBOpCount] = {
    {"このまま起動する", 64},
    {"初期設定をリセットして起動する", 113},
    {"タヴラをアンインストール（削除）して終了する", 137},
    {"デバッグツールを開いて起動する", 88},
};

}  // namespace

RBOp::RBOp(int index, const QString& text, QWidget* parent) : QRadioButton(text, parent), m_index(index) {
    setObjectName(QStringLiteral("RBOp"));
}

WinTavraOpeningOption::WinTavraOpeningOption(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("タヴラ起動オプション"));
    // Movable, with a title but no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(kOpeningWidth, kOpeningHeight);
    CreateControls();
    Layout();
}

RBOp* WinTavraOpeningOption::RBOpAt(int index) const {
    if (index < 0 || index >= kRBOpCount) return nullptr;
    return m_rbOp[size_t(index)];
}

void WinTavraOpeningOption::CreateControls() {
    const QFont font = FrameworkFont(QStringLiteral("Osaka"), 12);

    m_staticText1 = new QLabel(
        QStringLiteral("タヴラの起動時にスペースキーが押されていたため起動オプションが開かれました。処理を選択してください："), this);
    m_staticText1->setObjectName(QStringLiteral("StaticText1"));
    m_staticText1->setFont(font);
    m_staticText1->setWordWrap(true);
    m_staticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_staticText1->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette black = m_staticText1->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    m_staticText1->setPalette(black);

    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int i = 0; i < kRBOpCount; ++i) {
        auto* rb = new RBOp(i, QString::fromUtf8(kOpeningRadioRows[i].text), this);
        rb->setFont(font);
        group->addButton(rb, i);
        // clicked, not toggled: only the user's choice sets the result.
        connect(rb, &QRadioButton::clicked, this, [this, i] { RBOp_Action(i); });
        m_rbOp[size_t(i)] = rb;
    }
    // setChecked does not emit clicked, so m_result keeps its initial 0, which matches the button
    // checked here.
    m_rbOp[0]->setChecked(true);

    m_pushButton1 = new QPushButton(QStringLiteral("OK"), this);
    m_pushButton1->setObjectName(QStringLiteral("PushButton1"));
    m_pushButton1->setFont(font);
    m_pushButton1->setDefault(true);
    connect(m_pushButton1, &QPushButton::clicked, this, &WinTavraOpeningOption::PushButton1_Action);

    m_pushButton2 = new QPushButton(QStringLiteral("終了"), this);
    m_pushButton2->setObjectName(QStringLiteral("PushButton2"));
    m_pushButton2->setFont(font);
    // Without auto-default, Return still presses OK while this button has the focus; Space presses
    // this one.
    m_pushButton2->setAutoDefault(false);
    connect(m_pushButton2, &QPushButton::clicked, this, &WinTavraOpeningOption::PushButton2_Action);

    // Tab order: radio 0, 1, 2, the two buttons, then radio 3.
    setTabOrder(m_rbOp[0], m_rbOp[1]);
    setTabOrder(m_rbOp[1], m_rbOp[2]);
    setTabOrder(m_rbOp[2], m_pushButton1);
    setTabOrder(m_pushButton1, m_pushButton2);
    setTabOrder(m_pushButton2, m_rbOp[3]);
}

// Runs once, as the window cannot be resized. The fonts must be set before it, because sizeHint
// depends on them.
void WinTavraOpeningOption::Layout() {
    m_staticText1->setGeometry(20, 14, 328, 39);
    // The design's 271 pixels were measured with a narrower font: a caption that needs more
    // takes it, up to the window's right margin, rather than losing its last characters.
    for (int i = 0; i < kRBOpCount; ++i) {
        RBOp* rb = m_rbOp[size_t(i)];
        // The upper limit is 369 - 44 - 20 = 305: a hint of 250 gives 271, 290 stays 290, and 340
        // is cut to 305.
        const int width = std::clamp(rb->sizeHint().width(), 271, kOpeningWidth - 44 - 20);
        rb->setGeometry(44, kOpeningRadioRows[i].top, width, 20);
    }
    m_pushButton1->setGeometry(279, 186, 69, 20);
    m_pushButton2->setGeometry(198, 186, 69, 20);
}

void WinTavraOpeningOption::RBOp_Action(int index) { m_result = index; }

void WinTavraOpeningOption::PushButton1_Action() { accept(); }

void WinTavraOpeningOption::PushButton2_Action() {
    m_result = -1;
    // Calls done() directly because reject() is overridden to do nothing; going through it would
    // leave the dialog open.
    done(QDialog::Rejected);
}
