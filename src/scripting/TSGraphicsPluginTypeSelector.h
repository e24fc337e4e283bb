#pragma once
// The small sheet in which a plug-in author picks the kind of a new setting item and types its
// name: 323 x 159, window-modal over the item editor. "作成" (Return) confirms, "キャンセル"
// (Escape) leaves; both only hide the sheet, which ends ShowModalWithin. The answers are the
// chosen kind and the typed text exactly as typed after "作成", "" for both otherwise: the sheet
// checks nothing, the item editor judges the name.
//
// Main thread only; a sheet is shown once and then closed by its opener.
#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TSGraphicsPluginTypeSelector : public QDialog {
    Q_OBJECT
public:
    explicit TSGraphicsPluginTypeSelector(QWidget* parent = nullptr);

    // Shows the sheet window-modal over the parent's window; returns once it is hidden.
    void ShowModalWithin(QWidget* parent);
    QString AnsType() const;
    QString AnsName() const;

    // The hint under the name, also the item editor's message for a name it refuses.
    static QString NameHint();

    QLabel* StaticText1() const { return m_typeLabel; }
    QComboBox* PopupMenu1() const { return m_type; }
    QLabel* StaticText2() const { return m_nameLabel; }
    QLineEdit* EditField1() const { return m_name; }
    QPushButton* PushButton1() const { return m_create; }
    QPushButton* PushButton2() const { return m_cancel; }
    QLabel* StaticText3() const { return m_hint; }

    void PushButton1_Action();
    void PushButton2_Action();

    // Runs in place of the modal loop (the sheet is shown first); tests answer the sheet there.
    using ModalHook = std::function<void(TSGraphicsPluginTypeSelector& sheet)>;
    static ModalHook SetModalHookForTesting(ModalHook hook);

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    bool UserSelectOK = false;
    QLabel* m_typeLabel = nullptr;
    QComboBox* m_type = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_create = nullptr;
};
