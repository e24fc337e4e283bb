#pragma once
// The window in which a plug-in author defines the setting items of a graphics plug-in and its
// information text, read from and written back to its "pluginsetting.ppref".
//
// Items: ArrElem, in list order; each an ordered list of property name to text ("Name", "Type",
// then the properties its type uses, in the order they were set). Nothing is parsed: values are
// kept as typed. Loading reads "Item(0)", "Item(1)", ... up to the first empty one and, per item,
// the keys <name>.<property> its type uses (missing ones as ""); an unknown type keeps "Name" and
// "Type" only. Property names compare without regard to Latin letter case.
//
// A value cell writes into its item on every edit of the cell's text, so confirming while a cell
// is open loses nothing. Save rewrites the document: "Script" and "ScriptFile" as they were,
// "HasSetting" "True", "PluginInfo", then per item "Item(n)" and <name>.<property> for every
// property but "Name"; the file is replaced through the atomic-save helper (a read-only file is
// not replaced, a line end in a value is refused by the writer). Confirming sets
// UserSelectOk only once the document was written; otherwise an alert says so and the window stays.
// A new item's name must be a script identifier (one the parameter script can declare) made of
// ASCII letters, digits and "_": anything else, which the document's line form or the script
// could not carry, is refused with the type sheet's hint.
//
// Main thread only. Shown modally by InitWithPPref; tests drive it through the modal hook.
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "settings/PlanePrefs.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QFrame;

class TSGraphicsPluginSettingEditor : public QDialog {
    Q_OBJECT
public:
    // One setting item: its properties in the order they were set.
    class Item {
    public:
        QString Get(const QString& property) const;
        void Set(const QString& property, const QString& value);
        bool Has(const QString& property) const;
        const std::vector<std::pair<QString, QString>>& Properties() const { return m_props; }

    private:
        std::vector<std::pair<QString, QString>> m_props;
    };

    TSGraphicsPluginSettingEditor();
    ~TSGraphicsPluginSettingEditor() override;

    // Loads the document and shows the window modally; returns once it is hidden (at once for a
    // document that is none, not "Class:GraphicsPlugin" or of a compatibility version above 100).
    void InitWithPPref(std::shared_ptr<PlanePrefs> document);
    // Writes the items into the document and its file; false when the file was not written.
    bool Save();

    bool UserSelectOk = false;
    const std::vector<Item>& Items() const { return ArrElem; }
    // Whether a name can be a setting item's name (see above).
    static bool IsUsableItemName(const QString& name);
    // The properties a new item of the type gets, after "Name" and "Type".
    static std::vector<std::pair<QString, QString>> NewItemProperties(const QString& type);

    // ---- Controls.
    QTableWidget* LBElem() const { return m_elems; }
    QLabel* StaticText1() const { return m_elemsLabel; }
    QLabel* STElemName() const { return m_elemName; }
    QTableWidget* LBProp() const { return m_props; }
    QPushButton* PushButton1() const { return m_add; }
    QPushButton* PushButton2() const { return m_remove; }
    QFrame* Separator1() const { return m_sep1; }
    QPushButton* PushButton3() const { return m_ok; }
    QPushButton* PushButton4() const { return m_cancel; }
    QFrame* Separator2() const { return m_sep2; }
    QLabel* StaticText2() const { return m_infoLabel; }
    QLineEdit* EFInfo() const { return m_info; }
    QPushButton* PushButton5() const { return m_up; }
    QPushButton* PushButton6() const { return m_down; }
    QLabel* StaticText3() const { return m_hint; }

    // ---- Handlers.
    void LBElem_Change();
    // The text of the value cell at the row as it now stands (also while it is being typed).
    void LBProp_CellTextChange(int row, int column, const QString& text);
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    void PushButton4_Action();
    void PushButton5_Action();
    void PushButton6_Action();

    // Runs in place of the modal loop (the window is shown first); tests drive the window there.
    using ModalHook = std::function<void(TSGraphicsPluginSettingEditor& editor)>;
    static ModalHook SetModalHookForTesting(ModalHook hook);

protected:
    void UpdateList();
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void MoveSelected(int by);
    int SelectedRow() const;

    std::vector<Item> ArrElem;
    std::shared_ptr<PlanePrefs> PPref;
    bool m_hidden = false;

    QTableWidget* m_elems = nullptr;
    QLabel* m_elemsLabel = nullptr;
    QLabel* m_elemName = nullptr;
    QTableWidget* m_props = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QFrame* m_sep1 = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QFrame* m_sep2 = nullptr;
    QLabel* m_infoLabel = nullptr;
    QLineEdit* m_info = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QLabel* m_hint = nullptr;
};
