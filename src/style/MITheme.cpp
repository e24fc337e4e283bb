/*
 * Fills the theme menu and carries a choice in it through to the theme change. Update writes each
 * theme's index into its action as data; that index is what Event_EnableMenu compares with the
 * current theme and what Event_Action hands to SetTheme. The constructor adds no entries, so
 * Update has to run before the menu is of use, and again after the theme list changes, because the
 * stored indexes are positions in that list.
 */
#include "style/MITheme.h"

#include "foundation/AppBase.h"
#include "foundation/ModMessage.h"
#include "style/TavraThemeMng.h"

MITheme::MITheme(QWidget* parent) : QMenu(QStringLiteral("テーマ"), parent) {
    setObjectName(QStringLiteral("ViewTheme"));
    connect(this, &QMenu::aboutToShow, this, &MITheme::Event_EnableMenu);
    // Connected to the menu, not to single actions, so entries that Update clears and adds again
    // need no connecting.
    connect(this, &QMenu::triggered, this, [this](QAction* item) { Event_Action(item); });
}

void MITheme::Update() {
    clear();
    auto addTheme = [this](const QString& caption, int32_t index) {
        QAction* item = addAction(caption);
        item->setCheckable(true);
        item->setData(index);
    };
    addTheme(QStringLiteral("標準"), TavraThemeMng::GetThemeIndexForName(QStringLiteral("default")));
    addSeparator();
    for (int32_t i = 0; i < TavraThemeMng::GetThemeCount(); ++i) {
        const QString name = TavraThemeMng::GetThemeNameAtIndex(i);
        if (name.compare(QLatin1String("default"), Qt::CaseInsensitive) != 0) addTheme(name, i);
    }
    Event_EnableMenu();
}

void MITheme::Event_EnableMenu() {
    const int32_t current = TavraThemeMng::GetCrThemeIndex();
    for (QAction* item : actions())
        if (item->data().isValid()) item->setChecked(item->data().toInt() == current);
}

// Qt toggles a checkable action before it sends triggered, so after a failure the chosen entry
// would stay checked beside the current one without the last Event_EnableMenu.
int32_t MITheme::Event_Action(QAction* item) {
    if (!item || !item->data().isValid()) return 0;
    const int32_t result = TavraThemeMng::SetTheme(item->data().toInt());
    const QString caption = item->text();
    if (result == TavraThemeMng::ThemeNotFound) {
        ModMessage::Msg_ShowMessage(QStringLiteral("テーマを適用できません"),
                                    QStringLiteral("テーマ'") + caption + QStringLiteral("'が見つかりません。"),
                                    QStringLiteral("OK"), QString(), 1);
    } else if (result == TavraThemeMng::ThemeDamaged) {
        ModMessage::Msg_ShowMessage(QStringLiteral("テーマを適用できません"),
                                    QStringLiteral("ファイル'") + caption +
                                        QStringLiteral("'の形式が不適切です。ファイルが破損している可能性があります"),
                                    QStringLiteral("OK"), QString(), 1);
    } else if (result == TavraThemeMng::ThemeApplied) {
        App()->RefreshAll();
    }
    // The check marks follow the result whatever it was (a failed change keeps the old one).
    Event_EnableMenu();
    return result;
}
