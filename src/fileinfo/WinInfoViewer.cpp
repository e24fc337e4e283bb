/*
 * Shows one item's picture, name and information text, and writes back the name, comment and
 * extension edits made there. Init must run first, since SetInfo, UpdateInfo and SavePrefs do
 * nothing until it has marked the window ready. SetInfo then settles pending edits of the old
 * item, draws the type's icon, queues a preview job and calls UpdateInfo, which fills the controls
 * and fixes the height. An edit remembers the item it belongs to, so it can be settled after the
 * target has moved on. Preview results return through the event queue and count only while their
 * generation number is still the window's.
 */
#include "fileinfo/WinInfoViewer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextCharFormat>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

#include "commands/MenuDispatch.h"
#include "fileinfo/FileInfoMng.h"
#include "fileinfo/FileInfoViewerMng.h"
#include "fileinfo/SinglePreview.h"
#include "framework/Fonts.h"
#include "framework/Format.h"
#include "framework/Graphics.h"
#include "framework/ParallelJobs.h"
#include "framework/Picture.h"
#include "framework/TsanAnnotations.h"
#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "imaging/QuickLookThumbnail.h"
#include "model/BasicFileInfo.h"
#include "model/BasicFileInfoFinder.h"
#include "model/FileAction.h"
#include "model/TavraFile.h"

namespace {
const QString kWinInfoSender = QStringLiteral("WinInfoV");
// Top of the information label, and so also the fixed part of the window height that UpdateInfo
// computes.
const int kWinInfoTop = 116;

// One value for the whole process: a geometry set here holds for each later Init until it is set
// to nullopt.
std::optional<QRect>& InjectedScreen() {
    static std::optional<QRect> screen;
    return screen;
}

// The window's previews, on the program's pool: an arrow-key walk queues a request per item, and
// every request but the newest finds itself stale before it decodes anything. Never destroyed:
// the application waits for the pool's jobs as it ends.
ParallelJobs::Group& PreviewJobs() {
    static auto* jobs = new ParallelJobs::Group;
    return *jobs;
}

// The newest request's number, shared by all windows and read on the workers. Relaxed order is
// enough because the number guards no other data: a job that misses a newer value only decodes in
// vain, and its result is tested again on the main thread.
std::atomic<uint64_t>& LatestPreview() {
    static std::atomic<uint64_t> latest{0};
    return latest;
}

// The first number is 1, so no request ever matches the 0 that LatestPreview and a new window's
// m_previewGeneration start with.
uint64_t NextPreviewGeneration() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

// The item's picture for the icon box: a fitted preview, else the desktop's cached thumbnail.
QImage MakeWinInfoPreview(const FolderItem& item) {
    // A null image means no preview: RequestPreview then leaves the type's icon in place, as it
    // does for every folder.
    if (item.Directory()) return {};
    QImage image = SinglePreview::Make(item, WinInfoViewer::kIconBox, WinInfoViewer::kIconBox, true);
    if (!image.isNull()) return image;
    image = OSLib::CachedDesktopThumbnail(item, WinInfoViewer::kIconBox);
    if (image.isNull()) return {};
    // The thumbnail is centred unscaled on a transparent box of the full size: one 48 wide and 32
    // high lands at (64 - 48) / 2 = 8 and (64 - 32) / 2 = 16.
    QImage boxed(WinInfoViewer::kIconBox, WinInfoViewer::kIconBox, QImage::Format_ARGB32_Premultiplied);
    boxed.fill(Qt::transparent);
    QPainter p(&boxed);
    p.drawImage((boxed.width() - image.width()) / 2, (boxed.height() - image.height()) / 2, image);
    return boxed;
}

QFont WinInfoFont(const char* name, int size, bool bold = false) { return FrameworkFont(QString::fromUtf8(name), size, bold); }
}  // namespace

WinInfoViewer::WinInfoViewer(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The keys stay with the folder window whose selection the window follows.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QString());
    resize(kDefaultWidth, kDefaultHeight);
    setMinimumSize(200, 250);
    // The height limits hold only until UpdateInfo sets both to the height of the text; the width
    // limits of 200 to 400 stay.
    setMaximumSize(400, 800);
    BuildControls();
    // No menu bar of its own: the menu's keys (Ctrl+I, Ctrl+Q...) work while it is in front.
    MenuDispatch::ForwardMenuKeys(this);
}

WinInfoViewer::~WinInfoViewer() = default;

void WinInfoViewer::BuildControls() {
    m_canvas = new QLabel(this);
    m_canvas->setGeometry(20, 14, kIconBox, kIconBox);

    m_name = new QLineEdit(this);
    m_name->setGeometry(96, 25, 197, 21);
    m_name->setFont(WinInfoFont("System", 12));
    // No length limit: a cut name would be renamed to its cut form on the next target switch.
    m_name->setMaxLength(32767);
    QPalette namePalette = m_name->palette();
    namePalette.setColor(QPalette::Text, Qt::black);
    namePalette.setColor(QPalette::Base, Qt::white);
    m_name->setPalette(namePalette);
    // textEdited is raised for the user's typing but not for setText, so filling the field in
    // ShowName never counts as a rename.
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_nameEditFor = m_target; });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { EFName_KeyDown(); });

    m_hideExt = new QCheckBox(QStringLiteral("拡張子を隠す"), this);
    m_hideExt->setGeometry(201, 51, 100, 20);
    m_hideExt->setFont(WinInfoFont("osaka", 12));
    // toggled is also raised by setChecked in UpdateInfo; CBHideEx_Action filters those calls out
    // by comparing with the stored state.
    connect(m_hideExt, &QCheckBox::toggled, this, [this](bool checked) { CBHideEx_Action(checked); });

    m_alias = new QLabel(QStringLiteral("[エイリアスの情報]"), this);
    m_alias->setGeometry(142, 7, 152, 15);
    m_alias->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont aliasFont = WinInfoFont("osaka", 10, true);
    aliasFont.setItalic(true);
    m_alias->setFont(aliasFont);
    m_alias->setStyleSheet(QStringLiteral("color: rgb(102, 102, 102);"));
    m_alias->hide();

    m_comment = new QPlainTextEdit(this);
    m_comment->setGeometry(20, 293, 273, 57);
    m_comment->setFont(WinInfoFont("System", 12));
    m_comment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_comment->hide();

    m_commentHint = new QLabel(QStringLiteral("Enterキーで確定"), this);
    m_commentHint->setGeometry(194, 352, 100, 14);
    m_commentHint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_commentHint->setFont(WinInfoFont("System", 10, true));
    m_commentHint->setStyleSheet(QStringLiteral("color: rgb(127, 127, 127);"));
    m_commentHint->hide();

    m_group = new QGroupBox(this);
    m_group->setGeometry(331, 51, 274, 190);
    m_group->setFont(WinInfoFont("System", 12));
    // Never shown here, but its position and height still place the comment area in UpdateInfo.
    m_group->hide();
    m_kind = new QComboBox(m_group);
    m_kind->setGeometry(16, 0, 126, 20);
    m_kind->setFont(WinInfoFont("System", 12));
    m_kind->addItems({QStringLiteral("一般情報"), QStringLiteral("形式固有情報")});
    // Connected after the items are added, so the box choosing its first entry does not reach
    // PopupMenu1_Change.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int index) { PopupMenu1_Change(index); });

    m_info = new QLabel(QStringLiteral("ラベル:"), this);
    m_info->setGeometry(20, 90, 273, 191);
    m_info->setFont(WinInfoFont("System", 12));
    m_info->setWordWrap(true);
    m_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_info->setStyleSheet(QStringLiteral("color: black;"));

    setTabOrder(m_name, m_hideExt);
}

// Splits at the last dot. "photo.jpg" shown as "photo" with a hidden extension gives baseLength 9
// - 3 - 1 = 5 and a grey part from 5 of length 4, dot included. A name such as ".profile" has
// baseLength 0, so nothing gets selected, and a name ending in a dot has no grey part.
WinInfoViewer::NameField WinInfoViewer::NameFieldOf(const QString& name, const QString& displayName, bool extensionHidden) {
    NameField field;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? name.mid(dot + 1) : QString();
    const int baseLength = dot >= 0 ? int(name.size() - extension.size() - 1) : int(name.size());
    // The display name must begin the real name, letter case aside; then the field shows the full
    // name and may be edited. Otherwise the text is not the file's name, and enabled stays false
    // so that it cannot be taken for a new one.
    if (name.left(displayName.size()).compare(displayName, Qt::CaseInsensitive) == 0) {
        field.text = name;
        field.enabled = true;
        field.baseLength = baseLength;
        if (!extension.isEmpty() && extensionHidden) {
            field.greyStart = baseLength;
            field.greyLength = int(extension.size()) + 1;
        }
    } else {
        field.text = displayName;
        // The base length was counted in the real name, so it is cut to the shown text: a 9-letter
        // name shown in 2 characters selects 2.
        field.baseLength = std::min<int>(baseLength, int(displayName.size()));
    }
    return field;
}

// Reads the x/y/height/width text that SavePrefs writes. Field 2, the height, is ignored because
// the information text decides it, and a missing field counts as 0. On a screen of 1920 x 1080 at
// 0,0, "1900/1000/376/500" gives left 1720, top 880 and width 400.
WinInfoViewer::Frame WinInfoViewer::FrameOf(const QString& text, const QRect& available) {
    Frame frame;
    if (text.isEmpty()) return frame;
    const QStringList fields = text.split(QLatin1Char('/'));
    auto field = [&](int i) { return i < fields.size() ? Val(fields.at(i)) : 0.0; };
    // The lower bound is applied last, so on a screen too small for both bounds the left and top
    // edges win.
    const double left = std::max(std::min(double(available.x() + available.width() - 200), field(0)), double(available.x() + 20));
    const double top = std::max(std::min(double(available.y() + available.height() - 200), field(1)), double(available.y()));
    const double width = std::max(std::min(400.0, field(3)), 220.0);
    frame.left = int(std::lround(left));
    frame.top = int(std::lround(top));
    frame.width = int(std::lround(width));
    return frame;
}

void WinInfoViewer::SetScreenGeometry(std::optional<QRect> available) { InjectedScreen() = available; }

void WinInfoViewer::Init(const QString& frameText) {
    QRect available;
    if (InjectedScreen()) {
        available = *InjectedScreen();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        available = screen->availableGeometry();
    }
    const Frame frame = FrameOf(frameText, available);
    // Wayland places windows itself: only the width comes back there.
    const bool placeable = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (placeable && frame.left && frame.top) move(*frame.left, *frame.top);
    if (frame.width) resize(*frame.width, height());
    // A hidden widget gets its resize event only when it is shown, so the controls are laid out
    // here directly.
    LayoutForWidth(width());
    m_infoType = QStringLiteral("Gen");
    // Set after the move and resize above, so that events they raise cannot make SavePrefs store a
    // half-restored frame.
    m_inited = true;
    LogMng::AddToLog(kWinInfoSender, QStringLiteral("初期化が完了しました"));
}

void WinInfoViewer::SetInfo(const std::shared_ptr<TavraFile>& file) {
    // Runs before the checks below, so an edited comment is written even when the new file is null
    // or missing.
    ChangeComment();
    if (!m_inited || !file || !file->Exists()) return;
    const FolderItem item = file->GetFolderItem();
    // Must come before m_target changes: it compares the edited item with the target and, for a
    // match, stores the renamed item there.
    CommitPendingName();
    // The same target again leaves the controls, the selection and any preview as they are. A file
    // object that is gone locks to null and so never equals the new one.
    if (file == m_targetFile.lock() && item == m_target) return;

    // The type's icon now; the preview follows from the worker.
    PicturePtr icon = Picture::New(kIconBox, kIconBox, 32);
    if (icon) {
        icon->Image().fill(Qt::transparent);
        // Three quarters of the box: 64 * 3 / 4 = 48, drawn 8 pixels in from each side.
        const int size = int(std::min(kIconBox, kIconBox) * 3 / 4);
        {
            // The inner block ends this Graphics before the QPainter below opens on the same
            // image.
            Graphics g(*icon);
            file->PlotIcon(g, (kIconBox - size) / 2, (kIconBox - size) / 2, size);
        }
        QPainter p(&icon->Image());
        p.setPen(QColor(204, 204, 204));
        // An outline drawn with a one-pixel pen reaches one pixel past its width and height, so 63
        // covers pixels 0 to 63.
        p.drawRect(0, 0, kIconBox - 1, kIconBox - 1);
    }
    m_target = item;
    m_targetFile = file;
    m_picture = icon ? icon->Image() : QImage();
    RequestPreview(item);
    UpdateInfo();
}

void WinInfoViewer::RequestPreview(const FolderItem& item) {
    const uint64_t generation = NextPreviewGeneration();
    // Both numbers are stored before the job starts; a job that ran earlier would find itself
    // stale and give up.
    m_previewGeneration = generation;
    LatestPreview().store(generation, std::memory_order_relaxed);
    // The worker only carries this pointer; it is tested on the main thread alone, where the
    // window is also deleted.
    QPointer<WinInfoViewer> self(this);
    // The hand-over back is marked for the thread sanitizer (Qt's event queue locks inside Qt,
    // where it cannot see).
    PreviewJobs().Start([self, item, generation] {
        if (LatestPreview().load(std::memory_order_relaxed) != generation) return;
        QImage preview = MakeWinInfoPreview(item);
        if (preview.isNull()) return;
        // Posted to the application object, not to the window, which may be deleted while the
        // worker is still decoding.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            TsanAnnotations::HandOver([self, generation, preview = std::move(preview)] {
                // By now the window may be deleted, may have asked for another item's preview, or
                // may be closed and awaiting deletion.
                if (!self || self->m_previewGeneration != generation || self->m_closed) return;
                self->ShowPicture(preview);
                emit self->PreviewShown();
            }),
            Qt::QueuedConnection);
    });
}

// Controls locked to both sides keep their margins; those locked right keep their distance to
// the right edge (the designed 313-pixel layout).
void WinInfoViewer::LayoutForWidth(int w) {
    // Everything is computed from the designed positions, not the current ones, so repeated calls
    // do not add up. At width 400, grow is 87: the name field becomes 284 wide and ends at 380,
    // still 20 from the edge.
    const int grow = w - kDefaultWidth;
    m_name->resize(197 + grow, m_name->height());
    m_hideExt->move(201 + grow, m_hideExt->y());
    m_alias->move(142 + grow, m_alias->y());
    m_comment->resize(273 + grow, m_comment->height());
    m_commentHint->move(194 + grow, m_commentHint->y());
    m_group->resize(274 + grow, m_group->height());
    // UpdateInfo measures the wrapped text with this same width minus 78; if the two differed, the
    // computed height would not fit the label.
    m_info->resize(w - 78, m_info->height());
}

void WinInfoViewer::ShowPicture(const QImage& picture) {
    // Kept as well as shown, because UpdateInfo draws from m_picture and would otherwise bring the
    // icon back.
    m_picture = picture;
    m_canvas->setPixmap(QPixmap::fromImage(picture));
}

void WinInfoViewer::CommitPendingName() {
    if (m_nameEditFor.IsNull() || !m_name->isEnabled() || !m_name->isModified()) return;
    FolderItem edited = m_nameEditFor;
    const bool isTarget = edited == m_target;
    const QString typed = m_name->text();
    // The marks are cleared before the rename, so a call arriving while it is under way finds
    // nothing pending and does not rename twice.
    m_nameEditFor = FolderItem();
    m_name->setModified(false);
    // A change of letter case alone waits for Return.
    if (edited.Name().compare(typed, Qt::CaseInsensitive) == 0) return;
    FileAction::SetFileNameWithUI(edited, typed);
    if (isTarget) m_target = edited;
}

// Unlike CommitPendingName, this also passes on a name that differs only in letter case.
void WinInfoViewer::EFName_KeyDown() {
    if (m_nameEditFor.IsNull() || !m_name->isModified()) return;
    FolderItem edited = m_nameEditFor;
    const bool isTarget = edited == m_target;
    // Compared before the rename, while the item still has the identity the comment was read
    // under; otherwise a later comment edit would be kept for the old name.
    const bool holdsComment = edited == m_commentFor;
    m_nameEditFor = FolderItem();
    m_name->setModified(false);
    const bool renamed = FileAction::SetFileNameWithUI(edited, m_name->text()) == 0;
    // The window is not refreshed; it goes on describing the item under its new name. A refused
    // name gives way to the name the item has.
    if (isTarget) m_target = edited;
    if (holdsComment) m_commentFor = edited;
    if (!renamed && isTarget && !BasicFileInfo::CheckBasicalFileErr(m_target)) ShowName();
}

void WinInfoViewer::ApplyGrey(int start, int length) {
    // A line edit colours a range only through input-method formats (relative to the cursor).
    QList<QInputMethodEvent::Attribute> attributes;
    if (length > 0) {
        QTextCharFormat grey;
        grey.setForeground(QColor(128, 128, 128));
        // Positions count from the cursor. ShowName puts the cursor at 0 first, so start 5 stays
        // 5.
        attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, start - m_name->cursorPosition(), length, grey));
    }
    // An event without attributes removes the colouring of the previous name.
    QInputMethodEvent event(QString(), attributes);
    QCoreApplication::sendEvent(m_name, &event);
    m_greyRange = {length > 0 ? start : 0, length};
}

bool WinInfoViewer::ShowName() {
    const QString name = m_target.Name();
    const QString displayName = m_target.DisplayName();
    const bool hidden = !m_target.ExtensionVisible();
    setWindowTitle(displayName + QStringLiteral("の情報"));

    const NameField field = NameFieldOf(name, displayName, hidden);
    // Filling the field drops any rename still pending, so callers that want it kept must settle
    // it first, as SetInfo does.
    m_nameEditFor = FolderItem();
    m_name->setText(field.text);
    m_name->setModified(false);
    m_name->setEnabled(field.enabled);
    // The cursor goes to 0 before the grey range is set, and the selection follows last because it
    // moves the cursor to its end.
    m_name->setCursorPosition(0);
    ApplyGrey(field.greyStart, field.greyStart >= 0 ? field.greyLength : 0);
    if (field.baseLength > 0) {
        m_name->setSelection(0, field.baseLength);
    } else {
        m_name->deselect();
    }
    return hidden;
}

void WinInfoViewer::UpdateInfo() {
    if (!m_inited) return;
    ++m_refreshes;
    try {
        // An item that no longer passes the check closes the window instead of leaving old details
        // on show.
        if (BasicFileInfo::CheckBasicalFileErr(m_target)) {
            DelInfo();
            return;
        }
        const bool hidden = ShowName();
        // This may raise toggled, but the box then agrees with the stored state, so
        // CBHideEx_Action returns without calling back into UpdateInfo.
        m_hideExt->setChecked(hidden);
        m_hideExt->setEnabled(true);
        m_alias->setVisible(m_target.IsAlias());

        if (m_picture.isNull()) {
            m_picture = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
            m_picture.fill(Qt::transparent);
        }
        m_canvas->setPixmap(QPixmap::fromImage(m_picture));

        // Null while the area is refilled: if reading the comment throws, text still standing
        // there belongs to no item and cannot be written to the wrong one.
        m_commentFor = FolderItem();
        m_comment->setPlainText(BasicFileInfo::FInfo_GetFileComment(m_target));
        m_comment->document()->setModified(false);
        m_commentFor = m_target;

        QString text;
        if (m_infoType == QLatin1String("Gen")) {
            text = FileInfoMng::FInfoMng_GetDefaultInfo(m_target);
        } else if (m_infoType == QLatin1String("FormatOption")) {
            text = FileInfoMng::FInfoMng_GetFormatInfoOfF(m_target);
        }
        // The model keeps CR line ends; the label breaks on line feeds.
        QString shown = text;
        // The pairs go first; replacing single carriage returns first would turn each pair into
        // two line breaks.
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));

        LayoutForWidth(width());
        const int infoWidth = width() - 78;
        const QFontMetrics metrics(m_info->font());
        // The rectangle is practically unlimited in height, so only the width wraps the text; half
        // of INT_MAX leaves room for sums on its edges.
        const int textHeight = metrics.boundingRect(QRect(0, 0, infoWidth, INT_MAX / 2), Qt::TextWordWrap, shown).height();
        const int infoHeight = textHeight + 20;
        m_info->setGeometry(m_info->x(), kWinInfoTop, infoWidth, infoHeight);
        m_group->resize(m_group->width(), infoHeight + 20);
        m_comment->move(m_comment->x(), m_group->y() + m_group->height() + 20);
        m_commentHint->move(m_commentHint->x(), m_comment->y() + m_comment->height() + 2);
        // A text 150 high gives a label of 170 and a window of 116 + 170 + 20 = 306. The group is
        // then 190 high, which puts the comment area at 51 + 190 + 20 = 261.
        const int windowHeight = kWinInfoTop + infoHeight + 20;
        setMinimumHeight(windowHeight);
        setMaximumHeight(windowHeight);
        resize(width(), windowHeight);
        m_info->setText(shown);
    } catch (const std::exception&) {
        // The window stays open with whatever was filled before the exception; the information
        // text is set last and so keeps its old content.
        ErrMng::LogError(kWinInfoSender, QStringLiteral("WinInfoViewer:Update"));
    }
}

void WinInfoViewer::DelInfo() {
    // Set before close(), so that closeEvent does not report this close as the window manager's.
    m_programClose = true;
    // Deletion on close goes through the event loop, so the members may still be read after this
    // call.
    close();
    // A window whose native window was never made gets no close event: close it by hand.
    if (!m_closed) {
        ChangeComment();
        SavePrefs();
        m_closed = true;
        hide();
        deleteLater();
    }
}

void WinInfoViewer::ChangeComment() {
    if (!m_comment->document()->isModified()) return;
    // Cleared before the write, so the calls from SetInfo, closeEvent and DelInfo write one edit
    // once. If the item fails the check below, the edit is dropped.
    m_comment->document()->setModified(false);
    if (BasicFileInfo::CheckBasicalFileErr(m_commentFor)) return;
    BasicFileInfo::FInfo_SetFileComment(m_commentFor, m_comment->toPlainText());
}

void WinInfoViewer::CBHideEx_Action(bool checked) {
    if (m_target.IsNull()) return;
    // A checked box means hidden, so visible and checked differ exactly when the item is already
    // as asked. Visible with a box just checked are both true, and only then is there something to
    // store.
    if (m_target.ExtensionVisible() != checked) return;
    if (!m_target.SetExtensionVisible(!checked)) {
        ErrMng::LogError(kWinInfoSender, QStringLiteral("拡張子の表示を変更できません : ") + m_target.NativePath());
        // The box shows what is stored, not what was asked.
        const QSignalBlocker quiet(m_hideExt);
        m_hideExt->setChecked(!m_target.ExtensionVisible());
        return;
    }
    UpdateInfo();
}

void WinInfoViewer::PopupMenu1_Change(int index) {
    // Any other index, such as -1 for no choice, keeps the current kind.
    if (index == 0) m_infoType = QStringLiteral("Gen");
    if (index == 1) m_infoType = QStringLiteral("FormatOption");
    UpdateInfo();
}

void WinInfoViewer::SavePrefs() {
    if (!m_inited) return;
    // The order must match FrameOf, which takes fields 0, 1 and 3: a window at 100,80 of 313 x 306
    // is stored as "100/80/306/313".
    FileInfoViewerMng::FInfoViewer_SavePrefs(QStringLiteral("%1/%2/%3/%4").arg(x()).arg(y()).arg(height()).arg(width()));
}

void WinInfoViewer::closeEvent(QCloseEvent* event) {
    ChangeComment();
    SavePrefs();
    // From here on a preview still under way is dropped, and DelInfo sees that its close was
    // handled.
    m_closed = true;
    event->accept();
    // A spontaneous close the program did not ask for comes from the window manager.
    if (event->spontaneous() && !m_programClose) emit ClosedByWindowManager();
}

void WinInfoViewer::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    SavePrefs();
}

void WinInfoViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Uses the event's new width, so the controls follow a drag of the window's edge at once; the
    // text height is measured again only in UpdateInfo.
    LayoutForWidth(event->size().width());
    SavePrefs();
}
