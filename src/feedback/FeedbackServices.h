#pragma once
// The feedback subsystem behind commands' FeedbackService: the about box, the first-run splash,
// the comment window and the version check. Install() puts it in, with the error-report window
// of the unhandled-exception path (TavraSystemReport::SetWindowFunction). Main thread only.
#include "commands/FeedbackService.h"

class FeedbackServices : public FeedbackService {
public:
    void ShowAbout() override;
    void ShowFirstRun(int32_t storedVersion) override;
    void FirstRunAppInited() override;
    void OpenCommentWindow() override;
    void CheckVersionNow() override;
    void InitVerCheck() override;
    void SaveVerCheck() override;

    static void Install();
};
