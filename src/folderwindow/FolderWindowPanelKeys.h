#pragma once
// Gives a folder window's main panels the keys they receive for good. A panel posts every key it
// gets to its own PostKeyEvent and lets the ones it answers false for rise to its parents; the
// window would then post them to the visible panel once more, and a key that changed the view
// (Backspace leaving the single picture) would act again on the other panel. Watching the
// panels, this object runs their own key handling itself and then accepts the key, whatever the
// panel answered, so that it ends at the panel.
//
// Main thread only; owned by the window, watches panels that live as long as the window.
#include <QObject>

class FolderWindowPanelKeys : public QObject {
    Q_OBJECT
public:
    explicit FolderWindowPanelKeys(QObject* parent = nullptr);
    ~FolderWindowPanelKeys() override;

    // Starts watching the panel's key presses (once per panel).
    void Watch(QObject* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
