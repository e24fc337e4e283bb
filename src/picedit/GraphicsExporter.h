#pragma once
// Stand-in for the framework's graphics exporters until the codec layer owns them: one exporter
// per Mac file type of the formats Qt writes here (JPEG, TIFF, PNG and BMP, any Mac type of those
// formats), encoding through QImageWriter. The options dialog is not built: RequestSettings
// answers OK, or what a test's hook answers.
//
// Threads: Encode and SavePicture on any thread (each call has its own writer); RequestSettings
// and the hook on the main thread.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include "framework/FolderItem.h"
#include "framework/Picture.h"

class GraphicsExporter;
using GraphicsExporterPtr = std::shared_ptr<GraphicsExporter>;

class GraphicsExporter {
public:
    // The exporter for the Mac type; null for a type whose format nothing here writes.
    static GraphicsExporterPtr GetQTGraphicsExporter(const QString& macType);

    GraphicsExporter(const QString& macType, const QByteArray& writerFormat);

    // The Mac type the exporter was asked for ("JPEG", "PNGf", "BMPf"...).
    QString MacType() const { return m_macType; }
    // The writer's format name ("jpeg", "png"...).
    QByteArray WriterFormat() const { return m_format; }
    // The exporter's own extension, as the writer names its format ("jpeg", "tiff", "png", "bmp").
    QString DefaultExtension() const;

    // The user's options for the next saves; false when cancelled.
    bool RequestSettings();

    // The picture in the exporter's format; empty when the writer fails (logged).
    QByteArray Encode(const Picture& picture) const;
    // Writes the picture as the file (a temporary file renamed over an existing one) and gives
    // it the exporter's Mac type. False on any failure (logged); an old file is left as it was.
    bool SavePicture(const PicturePtr& picture, const FolderItem& file) const;

    // ---- For tests.
    using SettingsHook = std::function<bool(const GraphicsExporter& exporter)>;
    // Answers RequestSettings instead of the stand-in's OK; answers the previous hook.
    static SettingsHook SetSettingsHook(SettingsHook hook);

private:
    QString m_macType;
    QByteArray m_format;
};
