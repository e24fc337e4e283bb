#pragma once
// The feedback subsystem behind commands' FeedbackService: the about box, the first-run splash,
// the comment window and the version check. feedback::InstallServices (FeedbackInstall.h) puts it
// in, with the error-report window of the unhandled-exception path. Main thread only.
#include <cstdint>
#include <optional>

#include "commands/FeedbackService.h"

class FeedbackServices : public FeedbackService {
public:
    void ShowAbout() override;
    void ShowFirstRun(int32_t storedVersion) override;
    void PrepareFirstRun() override;
    void FirstRunAppInited() override;
    void HoldFirstRun() override;
    void ReleaseFirstRun() override;
    void OpenCommentWindow() override;
    void CheckVersionNow() override;
    void InitVerCheck() override;
    void SaveVerCheck() override;

private:
    bool m_firstRunHeld = false;
    std::optional<int32_t> m_firstRunAsked;  // while held: the stored version it was asked with
    bool m_firstRunInited = false;           // while held: start-up's end told
};
