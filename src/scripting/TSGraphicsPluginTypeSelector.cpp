/*
 * Asks for the kind and name of one new setting item. ShowModalWithin blocks until a button or
 * Escape hides the sheet; the opener then reads AnsType and AnsName. These look at the live
 * controls, so they must be asked before the sheet is destroyed. UserSelectOK decides whether they
 * answer at all, and nothing sets it back, so a sheet serves for one question.
 */
#include "scripting/TSGraphicsPluginTypeSelector.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "framework/Fonts.h"
#include "framework/Hook.h"

namespace {
// Shared by all sheets; while it is empty, ShowModalWithin uses exec().
Hook<TSGraphicsPluginTypeSelector::ModalHook>& TypeSheetModalHook() {
    static Hook<TSGraphicsPluginTypeSelector::ModalHook> hook;
    return hook;
}

QLabel* MakeSheetLabel(const QString& text, QWidget* parent, const QRect& frame, int pixelSize) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(frame);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(FrameworkFont(QStringLiteral("Osaka"), pixelSize));
    return label;
}
}  // namespace

TSGraphicsPluginTypeSelector::TSGraphicsPluginTypeSelector(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("名称未設定"));
    setWindowFlags(Qt::Sheet | Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(323, 159);
    const QFont font = FrameworkFont(QStringLiteral("Osaka"), 12);

    m_typeLabel = MakeSheetLabel(QStringLiteral("Type："), this, QRect(20, 20, 60, 20), 12);
    m_type = new QComboBox(this);
    m_type->setGeometry(92, 18, 211, 24);
    m_type->setFont(font);
    // These texts are also the type names that the item editor compares and writes into the
    // document, so they must not be translated.
    m_type->addItems({QStringLiteral("Slider"), QStringLiteral("EditField"), QStringLiteral("PopupMenu"),
                      QStringLiteral("ColorWell"), QStringLiteral("FileSelector")});
    m_type->setCurrentIndex(0);

    m_nameLabel = MakeSheetLabel(QStringLiteral("Name："), this, QRect(20, 54, 60, 20), 12);
    m_name = new QLineEdit(this);
    m_name->setGeometry(92, 52, 211, 24);
    m_name->setFont(font);

    m_hint = MakeSheetLabel(NameHint(), this, QRect(20, 82, 283, 18), 10);

    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setGeometry(123, 119, 90, 24);
    m_cancel->setFont(font);
    // An auto-default button takes over Return while it has the focus; this keeps Return with the
    // create button.
    m_cancel->setAutoDefault(false);
    m_create = new QPushButton(QStringLiteral("作成"), this);
    m_create->setGeometry(223, 119, 80, 24);
    m_create->setFont(font);
    m_create->setDefault(true);
    connect(m_create, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
}

// The name is typed at once.
void TSGraphicsPluginTypeSelector::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_name->setFocus();
}

QString TSGraphicsPluginTypeSelector::NameHint() { return QStringLiteral("Nameは変数名として利用可能な英文字列を指定します"); }

void TSGraphicsPluginTypeSelector::ShowModalWithin(QWidget* parent) {
    // The flags are passed along because setParent(parent) alone resets them, which would turn the
    // sheet into a plain child inside the editor.
    if (parent && parentWidget() != parent) setParent(parent, windowFlags());
    setWindowModality(Qt::WindowModal);
    if (const ModalHook hook = TypeSheetModalHook().Get()) {
        show();
        hook(*this);
        return;
    }
    exec();
}

// A null string means no confirmation; the name may also be empty after one.
QString TSGraphicsPluginTypeSelector::AnsType() const { return UserSelectOK ? m_type->currentText() : QString(); }

QString TSGraphicsPluginTypeSelector::AnsName() const { return UserSelectOK ? m_name->text() : QString(); }

void TSGraphicsPluginTypeSelector::PushButton1_Action() {
    // Set before hiding, since hiding returns control to the opener, which asks for the answers
    // next.
    UserSelectOK = true;
    hide();
}

void TSGraphicsPluginTypeSelector::PushButton2_Action() { hide(); }

// Escape answers the cancel button.
void TSGraphicsPluginTypeSelector::reject() { PushButton2_Action(); }

TSGraphicsPluginTypeSelector::ModalHook TSGraphicsPluginTypeSelector::SetModalHookForTesting(ModalHook hook) {
    return TypeSheetModalHook().Set(std::move(hook));
}
