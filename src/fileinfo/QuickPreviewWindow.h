#pragma once
// QuickPreviewWindow: the program's own quick preview of one file, where no desktop previewer is
// at hand. A picture is decoded on a worker, reduced to the screen (the pixel budget holds); a
// text file shows as text (its first 256 KiB, UTF-8 else Shift-JIS); any other file, and a
// picture or text that cannot be read as one, shows its preview or icon with its name and size.
// Space and Escape close it (through TavraQuickLookMng, which owns it).
//
// Threads: main thread; the picture comes back from the worker with a generation number, a result
// for a file no longer shown is dropped.
#include "framework/Runtime.h"
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "framework/FolderItem.h"

class QLabel;
class QPlainTextEdit;

class QuickPreviewWindow : public QWidget, public RuntimeCounted<QuickPreviewWindow> {
    Q_OBJECT
public:
    enum class Content { None, Picture, Text, Icon };
    static constexpr qint64 kTextBytes = 256 * 1024;

    explicit QuickPreviewWindow(QWidget* parent = nullptr);

    // Shows the file, replacing what was shown.
    void ShowFile(const FolderItem& file);
    FolderItem File() const { return m_file; }
    // What is shown now (a picture still decoding shows its icon until it arrives).
    Content Shown() const { return m_content; }
    QString ShownText() const;
    QImage ShownPicture() const { return m_picture; }
    // A picture is being decoded for the file shown.
    bool Decoding() const { return m_decoding; }

    // The text of a file's first bytes: UTF-8, else Shift-JIS; nullopt for binary data.
    static std::optional<QString> TextOf(const QByteArray& bytes);

signals:
    // The decoded picture is in place (or the file fell back to its icon).
    void PictureReady();
    // Space or Escape asked to close.
    void CloseRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowIcon();
    void ShowPicture(const QImage& image);
    void Place();

    FolderItem m_file;
    Content m_content = Content::None;
    uint64_t m_generation = 0;
    bool m_decoding = false;
    QImage m_picture;
    QLabel* m_pictureLabel = nullptr;
    QLabel* m_caption = nullptr;
    QPlainTextEdit* m_text = nullptr;
};
