#include "output/WinTavraPrinting.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "commands/PicturePagePrinter.h"
#include "commands/PrinterGraphics.h"
#include "foundation/ErrMng.h"
#include "foundation/ModMessage.h"
#include "framework/Fonts.h"
#include "framework/Format.h"
#include "framework/ParallelJobs.h"
#include "framework/TsanAnnotations.h"
#include "imaging/Imaging.h"
#include "imaging/OSLibImages.h"
#include "imaging/PixelPool.h"
#include "model/BasicFileInfo.h"
#include "model/FileAction.h"
#include "model/TavraFile.h"
#include "model/TavraPickUpFolder.h"
#include "output/PreviewSlot.h"
#include "output/PrintSupport.h"
#include "output/tavraPrintingMng.h"
#include "platform/ColorProfile.h"
#include "settings/SpFolders.h"

namespace {

constexpr int kPreviewSide = 512;
constexpr int kSquare = 20;
// A print draws its pictures in slices of about this long between the event loop's turns.
constexpr qint64 kPrintSliceMs = 20;

struct Layout {
    const char* caption;
    int32_t columns;
    int32_t rows;
};
constexpr Layout kLayouts[] = {
    {"1画像/枚", 1, 1}, {"2画像/枚(1*2)", 1, 2}, {"4画像/枚(2*2)", 2, 2}, {"6画像/枚(2*3)", 2, 3}, {"9画像/枚(3*3)", 3, 3},
};

// The leading number of the text, made whole.
int32_t LeadingWhole(const QString& text) {
    const double value = Val(text);
    if (!std::isfinite(value)) return 0;
    return int32_t(std::clamp(value, -2147483648.0, 2147483647.0));
}

// A picture file decoded and made ready for its cell: decoded no larger than its printed size
// needs (JPEG's scaled and parallel decoding), cut, scaled and turned. Failed when it cannot be
// opened whole (missing, damaged, truncated, over the pixel budget, out of memory).
struct ReadyPicture {
    bool failed = true;
    PicturePagePrinter::Prepared prepared;
};

ReadyPicture PrepareForPrint(const FolderItem& file, const PicturePagePrinter::CellJob& job) {
    ReadyPicture result;
    const DecodeLimits limits;
    const Imaging::HeaderInfo header = Imaging::Header(file, limits);
    if (header.status != Imaging::Status::Ok || header.size.isEmpty()) return result;
    double dpiX = 0, dpiY = 0;
    if (const DictionaryPtr properties = OSLib::GetImageSourceCopyProperties(file, false)) {
        dpiX = properties->Lookup(Variant(QStringLiteral("DPIWidth")), Variant(0.0)).DoubleValue();
        dpiY = properties->Lookup(Variant(QStringLiteral("DPIHeight")), Variant(0.0)).DoubleValue();
    }
    Imaging::Request request;
    request.pixels = Imaging::Pixels::OpaqueOnWhite;
    request.box = PicturePagePrinter::NeededDecode(job, header.size, dpiX, dpiY);
    // Half the size or less: the reduced decode (JPEG's DCT scaling, on every core for large
    // files). More: the full decode, which lands in a pooled buffer without a copy.
    const bool reduced = 2 * request.box.width() <= header.size.width() && 2 * request.box.height() <= header.size.height();
    Imaging::Decoded decoded = reduced ? Imaging::Reduced(file, request, limits) : Imaging::Full(file, request, limits);
    if (!decoded.Whole()) return result;
    QImage image = std::move(decoded.image);
    // A PDF page's pictures are sRGB: the colours a photo's profile gives go into its pixels.
    if (header.icc.Found()) image = ColorProfile::ToSrgb(image, Imaging::Metadata(file).icc);
    // Opaque on white: the same bytes read as RGB32, which a PDF engine keeps without an alpha scan.
    if (image.format() == QImage::Format_ARGB32) image.reinterpretAsFormat(QImage::Format_RGB32);
    result.prepared = PicturePagePrinter::Prepare(job, image, decoded.header.size, dpiX, dpiY, PixelPool::Take);
    result.failed = false;
    return result;
}

// The pictures of a print made ready on the program's pool in list order while the main thread
// draws the ones before: at most `ahead` ready pictures wait, and one picture is decoded at a time
// (the JPEG decoder spreads one picture over the cores): each picture's job starts the next one
// when there is room. `ready` is called after each picture, on the thread that made it.
class PrintPreparer {
public:
    PrintPreparer(std::vector<FolderItem> files, const PicturePagePrinter::CellJob& job, size_t ahead,
                  std::function<void()> ready = {})
        : m_files(std::move(files)), m_job(job), m_ahead(std::max<size_t>(1, ahead)), m_ready(m_files.size()),
          m_onReady(std::move(ready)) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        startNext();
    }
    ~PrintPreparer() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_jobs.Cancel();
        m_jobs.Wait();
    }
    PrintPreparer(const PrintPreparer&) = delete;
    PrintPreparer& operator=(const PrintPreparer&) = delete;

    // The index-th picture, waiting for it (making it here when no pool thread has begun it);
    // indices in order from 0.
    ReadyPicture Take(size_t index) {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (m_done <= index) {
            lock.unlock();
            const bool ran = m_jobs.RunOne();
            lock.lock();
            if (ran) continue;
            const size_t seen = m_done;
            m_changed.wait(lock, [&] { return m_done != seen; });
        }
        ReadyPicture picture = std::move(m_ready[index]);
        m_taken = index + 1;
        startNext();
        return picture;
    }
    // The index-th picture when it is ready, without waiting; indices in order from 0.
    bool TryTake(size_t index, ReadyPicture& picture) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_done <= index) return false;
        picture = std::move(m_ready[index]);
        m_taken = index + 1;
        startNext();
        return true;
    }

private:
    // Starts the next picture's job when none runs and there is room; under m_mutex.
    void startNext() {
        if (m_stop || m_busy || m_started >= m_files.size() || m_started >= m_taken + m_ahead) return;
        m_busy = true;
        const size_t i = m_started++;
        m_jobs.Start([this, i] { prepare(i); });
    }
    void prepare(size_t i) {
        ReadyPicture picture;
        try {
            picture = PrepareForPrint(m_files[i], m_job);
        } catch (...) {
            picture = ReadyPicture();  // reported as failed
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ready[i] = std::move(picture);
            m_done = i + 1;
            m_busy = false;
            startNext();
        }
        m_changed.notify_all();
        if (m_onReady) m_onReady();
    }

    const std::vector<FolderItem> m_files;
    const PicturePagePrinter::CellJob m_job;
    const size_t m_ahead;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ReadyPicture> m_ready;
    size_t m_done = 0;     // pictures ready, in order
    size_t m_taken = 0;    // pictures taken, in order
    size_t m_started = 0;  // pictures whose job was started
    bool m_busy = false;   // a picture's job is queued or under way
    bool m_stop = false;
    const std::function<void()> m_onReady;
    ParallelJobs::Group m_jobs;  // last: its end waits for the jobs, which use the members above
};

QLabel* NewLabel(QWidget* parent, const QString& text, const QRect& r, int size = 12) {
    auto* label = new QLabel(text, parent);
    label->setFont(FrameworkFont(QStringLiteral("Osaka"), size));
    label->setGeometry(r);
    return label;
}

QCheckBox* NewCheckBox(QWidget* parent, const QString& text, const QRect& r, bool on) {
    auto* box = new QCheckBox(text, parent);
    box->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    // At least as wide as its label needs: a font wider than the one laid out for cuts no text.
    box->setGeometry(QRect(r.topLeft(), QSize(std::max(r.width(), box->sizeHint().width()), r.height())));
    box->setChecked(on);
    return box;
}

}  // namespace

WinTavraPrinting::WinTavraPrinting() : m_previewJobs(std::make_unique<ParallelJobs::Group>()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("印刷設定"));
    setWindowFlags(Qt::Window);
    resize(kWidth, kHeight);
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(32000, 32000);

    m_canvas = new QWidget(this);
    m_canvas->setGeometry(16, 14, 230, 324);
    m_canvas->setFocusPolicy(Qt::NoFocus);
    m_canvas->installEventFilter(this);
    auto* layoutLabel = NewLabel(this, QStringLiteral("割り付け/用紙フォーマット"), QRect(258, 14, 144, 20));
    auto* orientationLabel = NewLabel(this, QStringLiteral("画像の向きとサイズ："), QRect(258, 79, 144, 20));
    m_turn = NewCheckBox(this, QStringLiteral("縦横比に合わせて回転"), QRect(279, 106, 153, 20), false);
    m_removeMargin = NewCheckBox(this, QStringLiteral("余白をなくす（裁ち落とし）"), QRect(279, 133, 163, 20), false);
    // The longest label: moved left as far as it needs to stay inside the window.
    if (m_removeMargin->geometry().right() > kWidth - 9)
        m_removeMargin->move(std::max(258, kWidth - 8 - m_removeMargin->width()), m_removeMargin->y());
    auto* optionsLabel = NewLabel(this, QStringLiteral("オプション："), QRect(258, 165, 144, 20));
    m_minOn = NewCheckBox(this, QStringLiteral("最低解像度："), QRect(280, 218, 95, 22), true);
    m_efMinRes = new QLineEdit(QStringLiteral("72dpi"), this);
    m_efMinRes->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    m_efMinRes->setGeometry(377, 218, 60, 22);
    m_efMinRes->installEventFilter(this);
    m_repeat = NewCheckBox(this, QStringLiteral("同じ画像を割り付け"), QRect(280, 191, 140, 20), false);
    m_popup = new QComboBox(this);
    m_popup->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    for (const Layout& l : kLayouts) m_popup->addItem(QString::fromUtf8(l.caption));
    m_popup->setGeometry(279, 42, 152, 20);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    m_ok->setGeometry(362, 318, 80, 20);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    m_cancel->setGeometry(270, 318, 80, 20);
    m_cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    m_stInfo = NewLabel(this, QStringLiteral("最低解像度の設定はプレビューできません"), QRect(282, 248, 153, 49), 10);
    QFont italic = m_stInfo->font();
    italic.setItalic(true);
    m_stInfo->setFont(italic);
    m_stInfo->setWordWrap(true);

    m_locks.Lock(m_canvas, true, true, true, true);
    for (QWidget* control : std::initializer_list<QWidget*>{layoutLabel, orientationLabel, m_turn, m_removeMargin,
                                                            optionsLabel, m_minOn, m_efMinRes, m_repeat, m_popup,
                                                            m_ok, m_cancel, m_stInfo})
        m_locks.Lock(control, false, false, true, true);

    connect(m_popup, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { PopupMenu1_Change(); });
    connect(m_turn, &QCheckBox::clicked, this, [this] { CheckBox1_Action(); });
    connect(m_removeMargin, &QCheckBox::clicked, this, [this] { CheckBox2_Action(); });
    connect(m_minOn, &QCheckBox::clicked, this, [this] { CheckBox3_Action(); });
    connect(m_repeat, &QCheckBox::clicked, this, [this] { CheckBox4_Action(); });
    connect(m_efMinRes, &QLineEdit::textChanged, this, [this] { EFMinRes_TextChange(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
}

WinTavraPrinting::~WinTavraPrinting() = default;

PicturePtr WinTavraPrinting::NewPreviewPicture(int32_t width, int32_t height) {
    PicturePtr sheet = Picture::New(width, height, 32);  // starts white
    if (!sheet || sheet->IsNull()) return nullptr;
    QPainter painter(&sheet->Image());
    for (int32_t y = 0; y <= height; y += kSquare)
        for (int32_t x = 0; x <= width; x += kSquare)
            if ((x / kSquare + y / kSquare) % 2 == 0) painter.fillRect(x, y, kSquare, kSquare, QColor(0xEE, 0xEE, 0xEE));
    return sheet;
}

void WinTavraPrinting::fetchPreviews(const std::vector<FolderItem>& files) {
    std::vector<std::pair<QByteArray, std::shared_ptr<PreviewSlot>>> pending;
    for (const FolderItem& file : files) {
        const QByteArray key = file.NativePathBytes();
        if (m_previews.count(key)) continue;
        bool queued = false;
        for (const auto& p : pending) queued = queued || p.first == key;
        if (queued) continue;
        auto delivery = std::make_shared<PreviewSlot>();
        pending.emplace_back(key, delivery);
        m_previewJobs->Start([file, delivery]() {
            PicturePtr preview;
            try {
                preview = std::make_shared<TavraFile>(file)->Preview(kPreviewSide, kPreviewSide, false);
            } catch (...) {
                preview = nullptr;  // left out of the preview
            }
            delivery->Set(std::move(preview));
        });
    }
    // What no pool thread has begun yet is made here.
    m_previewJobs->Wait();
    for (auto& p : pending) m_previews[p.first] = p.second->Get();
}

void WinTavraPrinting::UpdatePreview() {
    if (!ImgFileList || ImgFileList->Count() == 0) return;
    QPrinter* setup = tavraPrintingMng::GetPrinterSetup();
    if (!setup) return;
    const QSizeF page = PrintSupport::PaintablePage(*setup).size();
    if (page.width() <= 0 || page.height() <= 0) return;
    const float s = float(std::min(m_canvas->width() / page.width(), m_canvas->height() / page.height()));
    const int32_t width = int32_t(page.width() * s);
    const int32_t height = int32_t(s * page.height());
    m_pagePreviewImg.reset();
    PicturePtr sheet = width > 0 && height > 0 ? NewPreviewPicture(width, height) : nullptr;
    if (!sheet) {
        ErrMng::Error(QStringLiteral("印刷プレビューに必要なメモリを確保できません"));
        m_canvas->update();
        return;
    }
    // The entries of the first sheet whose thumbnails are wanted.
    const int32_t looked = std::min<int32_t>(ImgFileList->Count(), m_xCount * m_yCount);
    std::vector<FolderItem> wanted;
    for (int32_t i = 0; i < looked; ++i) {
        const FolderItem file = ImgFileList->GetFileAtIndex(i);
        if (!file.IsNull() && !BasicFileInfo::CheckBasicalFileErr(file) && BasicFileInfo::FInfo_IsImageFile(file))
            wanted.push_back(file);
    }
    fetchPreviews(wanted);
    {
        PrinterGraphics g(&sheet->Image());
        PicturePagePrinter pages(&g, m_xCount, m_yCount);
        pages.MinResolution = 1;
        pages.ShouldRemoveMargin = m_shouldRemoveMargin;
        pages.ShouldTurnImg = m_shouldTurn;
        pages.ShouldRepeat = m_shouldRepeat;
        for (const FolderItem& file : wanted) {
            const auto kept = m_previews.find(file.NativePathBytes());
            if (kept == m_previews.end() || !kept->second) continue;
            pages.DrawPicture(kept->second);
            if (m_shouldRepeat) break;  // the sheet is full of that picture
        }
        pages.Print();
        g.Painter().setPen(QColor(80, 80, 80));
        g.Painter().setBrush(Qt::NoBrush);
        g.Painter().drawRect(0, 0, width - 1, height - 1);
    }
    m_pagePreviewImg = sheet;
    m_canvas->update();
}

QRect WinTavraPrinting::PreviewRect() const {
    if (!m_pagePreviewImg) return QRect();
    const int w = m_pagePreviewImg->Width(), h = m_pagePreviewImg->Height();
    return QRect((m_canvas->width() - w) / 2, (m_canvas->height() - h) / 2, w, h);
}

void WinTavraPrinting::paintCanvas(QPainter& painter) {
    painter.fillRect(m_canvas->rect(), QColor(200, 200, 200));
    if (m_pagePreviewImg) painter.drawImage(PreviewRect().topLeft(), m_pagePreviewImg->Image());
}

bool WinTavraPrinting::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_canvas && event->type() == QEvent::Paint) {
        QPainter painter(m_canvas);
        paintCanvas(painter);
        return true;
    }
    if (watched == m_efMinRes && event->type() == QEvent::FocusOut) EFMinRes_LostFocus();
    return QWidget::eventFilter(watched, event);
}

void WinTavraPrinting::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_locks.Apply(event->size());
    UpdatePreview();
}

void WinTavraPrinting::PopupMenu1_Change() {
    const int row = m_popup->currentIndex();
    if (row < 0 || row >= int(std::size(kLayouts))) return;
    const Layout& l = kLayouts[row];
    if (l.columns == m_xCount && l.rows == m_yCount) return;
    m_xCount = l.columns;
    m_yCount = l.rows;
    UpdatePreview();
}

void WinTavraPrinting::CheckBox1_Action() {
    m_shouldTurn = m_turn->isChecked();
    UpdatePreview();
}

void WinTavraPrinting::CheckBox2_Action() {
    m_shouldRemoveMargin = m_removeMargin->isChecked();
    UpdatePreview();
}

void WinTavraPrinting::CheckBox4_Action() {
    m_shouldRepeat = m_repeat->isChecked();
    UpdatePreview();
}

void WinTavraPrinting::CheckBox3_Action() {
    const bool on = m_minOn->isChecked();
    m_stInfo->setVisible(on);
    // Off prints at any resolution whatever the field says meanwhile; on takes the field again.
    m_minResolution = on ? LeadingWhole(m_efMinRes->text()) : 1;
}

void WinTavraPrinting::ShowMinResValidity() {
    const double number = Val(m_efMinRes->text());
    QPalette palette = m_efMinRes->palette();
    palette.setColor(QPalette::Text, number > 0 ? QColor(0, 0, 0) : QColor(255, 48, 0));
    m_efMinRes->setPalette(palette);
}

void WinTavraPrinting::EFMinRes_TextChange() {
    ShowMinResValidity();
    m_fieldResolution = std::max<int32_t>(1, LeadingWhole(m_efMinRes->text()));
    if (m_minOn->isChecked()) m_minResolution = m_fieldResolution;
}

void WinTavraPrinting::EFMinRes_LostFocus() {
    const int32_t shown = m_minOn->isChecked() ? std::max<int32_t>(1, m_minResolution) : m_fieldResolution;
    const QSignalBlocker quiet(m_efMinRes);
    m_efMinRes->setText(QString::number(shown) + QStringLiteral("dpi"));
    // The corrected number is valid: its colour follows the text written without its handler.
    ShowMinResValidity();
}

int32_t WinTavraPrinting::Print() {
    if (!ImgFileList) return 100;
    ImgFileList->Update();
    if (ImgFileList->Count() == 0) {
        ModMessage::Msg_ShowMessage(QStringLiteral("ファイルが見つかりません"),
                                    QStringLiteral("印刷対象のファイルが見つかりません。\r"
                                                   "印刷設定のダイアログが開かれた後にファイルが移動、改名もしくは"
                                                   "削除された可能性があります。\r印刷は実行できません。"),
                                    QStringLiteral("OK"), QString(), 3);
        return 100;
    }
    std::unique_ptr<PrinterGraphics> printer = tavraPrintingMng::GetPrinter(this);
    if (!printer) return 1;
    FList failed;
    const int32_t n = ImgFileList->Count();
    std::vector<FolderItem> files;
    for (int32_t i = 0; i < n; ++i) {
        const FolderItem file = ImgFileList->GetFileAtIndex(i);
        if (BasicFileInfo::FInfo_IsImageFile(file)) files.push_back(file);
    }
    {
        PicturePagePrinter pages(printer.get(), m_xCount, m_yCount);
        pages.MinResolution = std::max<int32_t>(1, m_minResolution);
        pages.ShouldRemoveMargin = m_shouldRemoveMargin;
        pages.ShouldTurnImg = m_shouldTurn;
        pages.ShouldRepeat = m_shouldRepeat;
        // The pictures are drawn in slices from the event loop, so every window keeps answering
        // (and the print dialog's place is drawn again) while the job is made; this window takes
        // no input meanwhile and a progress window follows the pictures drawn.
        m_printing = true;
        setEnabled(false);
        QProgressDialog progress(QStringLiteral("印刷中..."), QString(), 0, int(files.size()));
        progress.setObjectName(QStringLiteral("WinPrintProgress"));
        progress.setWindowTitle(QStringLiteral("印刷"));
        progress.setCancelButton(nullptr);
        progress.setMinimumDuration(0);
        progress.setValue(0);
        progress.show();
        QEventLoop loop;
        QObject relay;  // the worker's calls reach the main thread through it; gone before the loop
        PrintPreparer* preparing = nullptr;
        size_t next = 0;
        std::function<void()> slice = [&] {
            QElapsedTimer spent;
            spent.start();
            while (next < files.size()) {
                ReadyPicture picture;
                // Not ready yet: the worker calls the next slice once it is.
                if (!preparing->TryTake(next, picture)) return;
                if (picture.failed)
                    failed.AddFile(files[next]);
                else
                    pages.DrawPrepared(picture.prepared);
                ++next;
                progress.setValue(int(next));
                if (spent.elapsed() >= kPrintSliceMs && next < files.size()) {
                    QMetaObject::invokeMethod(&relay, slice, Qt::QueuedConnection);
                    return;
                }
            }
            loop.quit();
        };
        // The next page's pictures are made ready while this page is drawn.
        PrintPreparer preparer(files, pages.Job(), size_t(std::max<int32_t>(2, m_xCount * m_yCount)),
                               [&relay, &slice] {
                                   // From the preparer's thread: the copy it queues is handed over
                                   // to the main thread (the sanitizer does not see Qt's queue).
                                   QMetaObject::invokeMethod(&relay, TsanAnnotations::HandOver(slice), Qt::QueuedConnection);
                               });
        preparing = &preparer;
        QMetaObject::invokeMethod(&relay, slice, Qt::QueuedConnection);
        if (!files.empty()) loop.exec();
        pages.Print();
        progress.hide();
        setEnabled(true);
        m_printing = false;
    }
    if (failed.Count() > 0) reportFailures(failed, n);
    return 0;
}

void WinTavraPrinting::closeEvent(QCloseEvent* event) {
    // The window's settings and list are in use until its print has been drawn.
    if (m_printing) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void WinTavraPrinting::reportFailures(const FList& failed, int32_t total) {
    if (failed.Count() == total) {
        ModMessage::Msg_ShowMessage(QStringLiteral("印刷に失敗しました"),
                                    QStringLiteral("指定されたファイルは全て開く事ができませんでした（プリンタは白紙を出力する可能性があります）\r"
                                                   "メモリが不足しているかファイルが破損している可能性があります。"),
                                    QStringLiteral("OK"), QString(), 3);
        return;
    }
    const bool closeOnly = ModMessage::Msg_ShowMessage(
        QStringLiteral("一部のファイルの印刷に失敗しました"),
        QStringLiteral("指定された画像と思われるファイルの内、") + QString::number(failed.Count()) +
            QStringLiteral("項目は開く事ができませんでした。\rメモリが不足しているかファイルが破損している可能性があります。\r\r"
                           "確認のため、印刷に失敗した項目をピックアップする事ができます。"),
        QStringLiteral("閉じる"), QStringLiteral("ピックアップ"), 3);
    if (closeOnly) return;
    const FolderItem pickups = SpFolders::Pickups();
    if (pickups.IsNull() || BasicFileInfo::CheckBasicalFileErr(pickups)) return;
    const QString name = FileAction::FindName(pickups, QStringLiteral("印刷に失敗した項目"), QStringLiteral("pickup"));
    auto pickup = std::make_shared<TavraPickUpFolder>(pickups.Child(name));
    pickup->MoveFInto(failed.GetFiles());
    tavraPrintingMng::OpenPickup(pickup->GetFolderItem());
}

void WinTavraPrinting::PushButton1_Action() {
    if (Print() != 1) close();
}

void WinTavraPrinting::PushButton2_Action() { close(); }
