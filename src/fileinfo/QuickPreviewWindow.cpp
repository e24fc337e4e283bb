/*
 * Shows one file at a time as an icon, a picture or text, chosen from the picture header first and
 * then from the file's name and bytes. ShowFile takes a new generation number from a counter
 * shared with the worker, puts the icon up and queues the decode; the result returns to the main
 * thread through the event queue and is dropped if the window is gone or has moved on. Sizing
 * reads the content kind and the picture, so both are set before Place is called.
 */
#include "fileinfo/QuickPreviewWindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>

#include "fileinfo/ShiftJis.h"
#include "fileinfo/SinglePreview.h"
#include "framework/TsanAnnotations.h"
#include "framework/Fonts.h"
#include "framework/ParallelJobs.h"
#include "foundation/TypeExchanger.h"
#include "imaging/DecodeLimits.h"
#include "imaging/Imaging.h"
#include "imaging/QuickLookThumbnail.h"
#include "imaging/Thumbnailer.h"
#include "platform/OSLib.h"
#include "platform/Thumbnailer.h"

namespace {
// Shared by the windows of the process: ShowFile raises it on the main thread and the workers read
// it, hence atomic.
std::atomic<uint64_t>& QuickPreviewLatest() {
    static std::atomic<uint64_t> latest{0};
    return latest;
}

// The window's pictures, on the program's pool; a request no longer the newest decodes nothing.
// Never destroyed: the application waits for the pool's jobs as it ends.
ParallelJobs::Group& QuickPreviewJobs() {
    static auto* jobs = new ParallelJobs::Group;
    return *jobs;
}

// Nine tenths of the usable screen, so 1920x1040 gives 1728x936; the fixed size serves when there
// is no screen or its area is empty.
QSize QuickPreviewScreenBox() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->availableGeometry().size() * 9 / 10;
        if (!size.isEmpty()) return size;
    }
    return {1280, 960};
}

// Judges by the name alone, without opening the file; inherits also accepts types derived from
// plain text, such as source code.
bool QuickPreviewNamedAsText(const FolderItem& file) {
    static const QMimeDatabase db;
    return db.mimeTypeForFile(file.NativePath(), QMimeDatabase::MatchExtension).inherits(QStringLiteral("text/plain"));
}

QString QuickPreviewSizeText(int64_t bytes) {
    return bytes <= 1024 ? QStringLiteral("%1 バイト").arg(bytes) : TypeExchanger::TCast_MakeSizeStr(bytes, QStringLiteral("#,##0.0"));
}
}  // namespace

QuickPreviewWindow::QuickPreviewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("クイック表示"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    m_pictureLabel = new QLabel(this);
    m_pictureLabel->setAlignment(Qt::AlignCenter);
    // An explicit minimum overrides the one QLabel takes from its pixmap, so a large picture does
    // not stop the window from shrinking.
    m_pictureLabel->setMinimumSize(1, 1);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    // Without focus here, Space and Escape reach the window's keyPressEvent instead of the text
    // field.
    m_text->setFocusPolicy(Qt::NoFocus);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setFont(FrameworkFont(QStringLiteral("System"), 13));
    m_caption = new QLabel(this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFont(FrameworkFont(QStringLiteral("System"), 12));
    layout->addWidget(m_pictureLabel, 1);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_caption);
    m_text->hide();
}

std::optional<QString> QuickPreviewWindow::TextOf(const QByteArray& bytes) {
    if (bytes.contains('\0')) return std::nullopt;
    // The cut at kTextBytes may split a character: leave out an unfinished last sequence.
    QByteArray data = bytes;
    // Counts the continuation bytes at the end, at most three, to find the last lead byte. Ending
    // in E3 81, back is 1 and need is 3, more than the 2 bytes present, so both go; ending in E3
    // 81 82, need equals 3 and nothing is cut.
    int back = 0;
    while (back < 3 && back < data.size() && (uchar(data.at(data.size() - 1 - back)) & 0xC0) == 0x80) ++back;
    if (back < data.size()) {
        const uchar lead = uchar(data.at(data.size() - 1 - back));
        const int need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (lead >= 0xC0 && need > back + 1) data.chop(back + 1);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (utf8.hasError()) {
        // Converts the untrimmed bytes, since the cut above follows UTF-8 rules and could take
        // away part of a Shift-JIS character.
        text = ShiftJis::ToUnicode(bytes);
        if (text.contains(QChar::ReplacementCharacter)) return std::nullopt;
    }
    // Control characters other than tabs, form feeds and line ends mark binary data.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QChar(0x0C)) {
            return std::nullopt;
        }
    }
    return text;
}

void QuickPreviewWindow::ShowFile(const FolderItem& file) {
    m_file = file;
    const uint64_t generation = ++QuickPreviewLatest();
    m_generation = generation;
    m_picture = QImage();
    m_decoding = false;
    setWindowTitle(file.Name());
    m_caption->setText(file.Name() + QStringLiteral("\n") + QuickPreviewSizeText(file.Directory() ? 0 : file.Length()));

    const Imaging::HeaderInfo header = Imaging::Header(file, DecodeLimits{OSLib::PixelBudget(), nullptr});
    if (header.status == Imaging::Status::Ok) {
        ShowIcon();
        m_content = Content::Icon;
        m_decoding = true;
        const QSize box = QuickPreviewScreenBox();
        QPointer<QuickPreviewWindow> self(this);
        // The hand-over back is marked for the thread sanitizer (Qt's event queue locks inside
        // Qt, where it cannot see).
        QuickPreviewJobs().Start([self, file, box, generation] {
            // A job overtaken while still waiting in the pool ends here, before the costly decode.
            if (QuickPreviewLatest().load() != generation) return;
            // Transparent parts over the grey the program's picture views show behind a picture.
            QImage image = SinglePreview::Make(file, box.width(), box.height(), false, QColor(128, 128, 128));
            // Posted to the application object, so the worker never dereferences the window, which
            // may be destroyed meanwhile.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                TsanAnnotations::HandOver([self, generation, image = std::move(image)] {
                    // Checked again because a newer ShowFile may have come during the decode; a
                    // null image keeps the icon, yet PictureReady is still emitted.
                    if (!self || self->m_generation != generation) return;
                    self->m_decoding = false;
                    if (!image.isNull()) self->ShowPicture(image);
                    emit self->PictureReady();
                }),
                Qt::QueuedConnection);
        });
        Place();
        return;
    }
    // Any other failing status, such as a damaged picture's, skips the text attempt and ends at
    // the icon below.
    if (header.status == Imaging::Status::NotPicture && !file.Directory() && QuickPreviewNamedAsText(file)) {
        QFile f(file.NativePath());
        if (f.open(QIODevice::ReadOnly)) {
            if (const std::optional<QString> text = TextOf(f.read(kTextBytes))) {
                m_pictureLabel->hide();
                m_text->setPlainText(*text);
                m_text->show();
                m_content = Content::Text;
                Place();
                return;
            }
        }
    }
    ShowIcon();
    Place();
}

QString QuickPreviewWindow::ShownText() const { return m_content == Content::Text ? m_text->toPlainText() : QString(); }

void QuickPreviewWindow::ShowIcon() {
    m_text->hide();
    m_text->clear();
    // Uses a thumbnail the desktop already has, and falls back to the file's icon when there is
    // none.
    QImage image = OSLib::CachedDesktopThumbnail(m_file, 256);
    if (image.isNull()) image = Thumbnailer::Icon(m_file, 128);
    m_pictureLabel->setPixmap(QPixmap::fromImage(image));
    m_pictureLabel->show();
    m_caption->show();
    m_content = Content::Icon;
}

void QuickPreviewWindow::ShowPicture(const QImage& image) {
    m_picture = image;
    m_text->hide();
    m_caption->hide();
    m_pictureLabel->setPixmap(QPixmap::fromImage(image));
    m_pictureLabel->show();
    m_content = Content::Picture;
    Place();
}

void QuickPreviewWindow::Place() {
    const QSize box = QuickPreviewScreenBox();
    QSize want(480, 400);
    // The extra 16 is the layout's 8-pixel margin on both sides: an 800x600 picture asks for
    // 816x616.
    if (m_content == Content::Picture && !m_picture.isNull()) want = m_picture.size() + QSize(16, 16);
    if (m_content == Content::Text) want = QSize(640, 720);
    resize(want.boundedTo(box));
}

void QuickPreviewWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape) {
        // Only asks: closing is left to whoever receives the signal.
        emit CloseRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}
