#pragma once
// The base of the Core Image filter setting dialogs: runs one dialog modally for one filter with a
// live preview and answers the chain renderer on OK, nothing on Cancel.
//
// The preview renders the filter over the preview input into the preview output at the scale
// between the two (the applier's preview form, which reduces the input once per showing), then
// runs the callback (an editing view shows the preview) or redraws the dialog's own preview
// window. The first preview is rendered before the modal run, whatever the Preview check box says;
// later ones follow the subclass's controls. A subclass asks for a preview with RequestPreview
// from its control handlers: requests made while one is queued fold into it, so a slider drag
// renders once per pass of the event loop, with the positions of that moment.
//
// Settling: a chain whose reduced render differs from the result reduced
// (ZuCIFilterApplier::PreviewNeedsFullSize) shows that render at once, and its full-size preview
// (FullSizePreviewImage, with the settings of that moment) is rendered on the program's thread pool
// and replaces it when ready, with the callback and the redraw again. One render per dialog runs
// at a time; a newer preview supersedes one that waits (it is never rendered) and drops the result
// of one that runs. Every other preview is settled as soon as it is drawn.
//
// Escape presses the first push button captioned "キャンセル" (given that role when the window
// first opens), Return the default button; the window has no close box. Closing the dialog closes
// its preview window. Its own preview window is a window of the dialog (the modal run does not
// block it), placed beside the dialog; closing that window switches Preview off, switching
// Preview on shows it again.
//
// Ownership: the caller owns the dialog (NewDialogForFilter gives it), the dialog its preview
// window. Main thread only. A preview whose render fails is logged and leaves the dialog usable.
#include "framework/Runtime.h"
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

#include "coreimage/ZuCIFilter.h"

class QPushButton;
class WinCIFilterPreview;
class ZuCIFilterApplier;

class ZuCoreImageSettingDialog : public QDialog, public RuntimeCounted<ZuCoreImageSettingDialog> {
    Q_OBJECT
public:
    using PreviewCallback = std::function<void()>;

    explicit ZuCoreImageSettingDialog(QWidget* parent = nullptr);
    ~ZuCoreImageSettingDialog() override;

    // The dialog for the filter's class (a subclass counts as its class); nullptr for no filter or a
    // class without a dialog (ZuCIAffineTransform, a plain ZuCICustom).
    static std::unique_ptr<ZuCoreImageSettingDialog> NewDialogForFilter(const ZuCIFilterPtr& filter);

    // Runs the dialog modally. previewIn: the pixels the preview is computed from; previewOut: the
    // picture it is rendered into (nullptr with openPreview opens the dialog's own preview window
    // on previewIn); callback: run after each preview. Answers the renderer on OK, else nullptr.
    // The dialog stays open (hidden); the caller closes it (Close).
    std::shared_ptr<ZuCIFilterApplier> ShowModalWithFilter(const ZuCIFilterPtr& filter, const PicturePtr& previewIn,
                                                           const PicturePtr& previewOut, PreviewCallback callback,
                                                           bool openPreview);
    // Closes the dialog and its preview window.
    void Close();

    // ---- What the dialog holds, for its callers and tests.
    WinCIFilterPreview* PreviewBox() const;
    QPushButton* CancelButton() const;
    float PreviewScale() const { return m_previewScale; }
    bool IsOk() const { return m_isOk; }
    // Previews rendered since the dialog was made.
    int PreviewCount() const { return m_previewCount; }
    // Whether the preview shown is the settled one of the latest preview, and how many full-size
    // previews have replaced a reduced render.
    bool PreviewIsSettled() const { return m_settledPreview == m_latestPreview; }
    int FullSizePreviewCount() const { return m_fullSizeCount; }

signals:
    // The preview shown became the settled one of the latest preview (also at once, when the
    // reduced render is already it).
    void previewSettled();

public:

    // updateFilter, raised before every preview: the subclass sets the filter (when it is of its
    // filter class) from its controls. Also called by tests.
    virtual void Event_updateFilter(const ZuCIFilterPtr&) {}

protected:
    // Init, raised once per showing before the first preview (no dialog answers it).
    virtual void Event_Init(const ZuCIFilterPtr&) {}

    // Pushes the controls into the filter and renders the preview now.
    void UpdatePreview();
    // Renders a preview at the next pass of the event loop (one, however often asked).
    void RequestPreview();
    void SetAnswer(bool answer) { m_isOk = answer; }
    // OK: hands the controls to the filter once more, so it holds what the user sees also when the
    // last preview is older (Preview off) or there was none, then answers true and hides.
    void AnswerOk();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Event_Open();
    void Event_Close();
    PicturePtr OpenPreviewOutput(const PicturePtr& picture);
    void PreviewClosed();
    ZuCIFilterPtr FirstFilter() const;
    // Hands the full-size preview of the latest preview to the pool; ShowFullSizePreview draws it
    // when it is still the latest.
    void SettleInBackground();
    void ShowFullSizePreview(const ZuCoreImage::ZuCIImagePtr& image, uint64_t preview);
    void ShowPreview();

    struct SettleQueue;
    std::shared_ptr<SettleQueue> m_settle;
    uint64_t m_latestPreview = 0;
    uint64_t m_settledPreview = 0;
    int m_fullSizeCount = 0;

    std::shared_ptr<ZuCIFilterApplier> m_filterApp;
    float m_previewScale = 1.0f;
    PreviewCallback m_previewCb;
    bool m_isOk = false;
    PicturePtr m_previewIn;
    PicturePtr m_previewOut;
    bool m_isInitted = false;
    QPointer<WinCIFilterPreview> m_previewBox;
    QPointer<QPushButton> m_cancelButton;
    bool m_opened = false;
    bool m_previewQueued = false;
    int m_previewCount = 0;
};
