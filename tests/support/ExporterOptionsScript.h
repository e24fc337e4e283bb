#pragma once
// Answers the graphics exporters' options dialogs (the JPEG quality) for a test's scope: the
// types asked are kept, and every request answers `answer` with the exporter's options as they
// are. The previous answerer comes back at the end of the scope. Main thread.
#include <QStringList>

#include "platform/GraphicsExporter.h"

class ExporterOptionsScript {
public:
    explicit ExporterOptionsScript(bool answer = true) {
        m_previous = GraphicsExporter::SetSettingsHook([this, answer](GraphicsExporter& exporter) {
            asked << exporter.OutputFileType();
            return answer;
        });
    }
    ~ExporterOptionsScript() { GraphicsExporter::SetSettingsHook(std::move(m_previous)); }
    ExporterOptionsScript(const ExporterOptionsScript&) = delete;
    ExporterOptionsScript& operator=(const ExporterOptionsScript&) = delete;

    QStringList asked;

private:
    GraphicsExporter::SettingsHook m_previous;
};
