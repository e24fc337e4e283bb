/*
 * Shows live picture-memory figures in a single reusable window. The constructor builds every
 * control with fixed positions, then Event_Open reads the debug mode once and reveals either the
 * picture list or a notice explaining how to get it. From then on the repeating timer calls
 * Update, which pulls fresh totals from CPicMng and PictureMemoryMng. The list is not part of that
 * refresh: it is a snapshot refilled only by PBUpdateMPic_Action, so choosing a row looks its
 * picture up again by ID and copes with one that is gone.
 */
#include "tasks/WinCPicViewer.h"

#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <limits>

#include "foundation/TypeExchanger.h"
#include "framework/Fonts.h"
#include "framework/Format.h"
#include "tasks/CPicMng.h"
#include "tasks/MPicMng.h"
#include "tasks/PictureMemoryMng.h"

namespace {
// A QPointer turns null by itself when the window is destroyed. Since closing deletes the window,
// a plain pointer would dangle here and Instance() would hand out a dead object instead of making
// a new one.
QPointer<WinCPicViewer> g_window;

constexpr int kDesignWidth = 410;
constexpr int kCPicViewerHeight = 539;

QLabel* makeLabel(QWidget* parent, const QString& text, Qt::Alignment alignment, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setGeometry(geometry);
    return label;
}
}  // namespace

WinCPicViewer* WinCPicViewer::Current() { return g_window.data(); }

WinCPicViewer* WinCPicViewer::Instance() {
    if (!g_window) g_window = new WinCPicViewer();
    return g_window.data();
}

// Sizes up to 2147483647 bytes go to the 32-bit formatter; anything larger would not survive the
// cast, so it is divided here instead. For example, 3221225472 bytes become 3.0 before formatting
// and get the GB suffix.
QString WinCPicViewer::SizeText(int64_t bytes) {
    if (bytes <= std::numeric_limits<int32_t>::max()) return TypeExchanger::TCast_MakeSizeStr(int32_t(bytes));
    return Format(double(bytes) / (1024.0 * 1024.0 * 1024.0), QStringLiteral("####.0")) + QStringLiteral("GB");
}

// The controls must exist before Event_Open runs, because it dereferences them. The height set
// here is provisional: Event_Open changes it to 530 or 300 depending on the mode.
WinCPicViewer::WinCPicViewer() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("メモリとディスクキャッシュの状態"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kDesignWidth, kCPicViewerHeight);
    CreateControls();
    Event_Open();
}

// Every control is a child of the window and is deleted with it, so the member pointers need no
// cleanup. The update button, the list and the notice start hidden, and Event_Open shows the ones
// its mode needs.
void WinCPicViewer::CreateControls() {
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment left = Qt::AlignLeft;
    // The captions are wider than their design boxes in this font; they grow to the left, so
    // their right edges stay where the design puts them.
    makeLabel(this, QStringLiteral("管理Picture使用メモリ："), right, QRect(0, 21, 142, 20));
    m_pbrMemSize = new QProgressBar(this);
    m_pbrMemSize->setGeometry(149, 23, 213, 24);
    m_pbrMemSize->setTextVisible(false);
    m_stMemSize = makeLabel(this, QString(), Qt::AlignHCenter, QRect(190, 49, 100, 20));
    makeLabel(this, QStringLiteral("管理Picture総数："), right, QRect(0, 73, 137, 20));
    m_stPicCount = makeLabel(this, QString(), left, QRect(149, 73, 241, 20));
    makeLabel(this, QStringLiteral("非管理Picture総数："), right, QRect(0, 96, 137, 20));
    m_stNotMPicCount = makeLabel(this, QString(), left, QRect(149, 96, 241, 20));
    makeLabel(this, QStringLiteral("使用ディスク："), right, QRect(37, 119, 100, 20));
    m_stDisk = makeLabel(this, QString(), left, QRect(149, 119, 185, 20));
    makeLabel(this, QStringLiteral("管理Picture一覧："), right, QRect(0, 150, 136, 20));

    m_pbUpdateMPic = new QPushButton(QStringLiteral("更新"), this);
    m_pbUpdateMPic->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    m_pbUpdateMPic->setGeometry(145, 150, 69, 20);
    m_pbUpdateMPic->setAutoDefault(false);
    m_pbUpdateMPic->hide();
    connect(m_pbUpdateMPic, &QPushButton::clicked, this, [this] { PBUpdateMPic_Action(); });

    m_lbm = new QTreeWidget(this);
    m_lbm->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    m_lbm->setGeometry(37, 182, 338, 154);
    m_lbm->setColumnCount(2);
    m_lbm->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("サイズ")});
    m_lbm->setRootIsDecorated(false);
    m_lbm->setUniformRowHeights(true);
    m_lbm->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lbm->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_lbm->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lbm->header()->setSectionsMovable(false);
    m_lbm->header()->setStretchLastSection(true);
    // Two columns of half the inner width each.
    const int inner = m_lbm->width() - 2 * m_lbm->frameWidth() - m_lbm->verticalScrollBar()->sizeHint().width();
    // Only the first column needs a width, as the last one stretches over the rest. With a frame
    // of 1 and a scroll bar of 16 pixels, the inner width is 338 - 2 - 16 = 320 and this column
    // gets 160.
    m_lbm->setColumnWidth(0, inner / 2);
    m_lbm->hide();
    connect(m_lbm, &QTreeWidget::itemSelectionChanged, this, [this] { LBM_Change(); });

    m_stNotDebugging = makeLabel(
        this,
        QStringLiteral("現在タヴラはデバッグモードで実行されていません。画像の詳細な管理情報を表示するためには、"
                       "タヴラ起動時にスペースを押し続け、表示されたダイアログで「デバックツールを開いて起動する」を"
                       "選択します。"),
        left, QRect(89, 182, 251, 182));
    // makeLabel adds vertical centring to whatever it is given, so the alignment is set again to
    // start this multi-line text at the top.
    m_stNotDebugging->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_stNotDebugging->setWordWrap(true);
    m_stNotDebugging->hide();

    // The pixmap is not scaled to the label, so a picture larger than 160 × 160 shows only its
    // top-left part.
    m_canvas1 = new QLabel(this);
    m_canvas1->setGeometry(37, 348, 160, 160);
    m_canvas1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_canvas1->setFocusPolicy(Qt::NoFocus);
    m_stWidth = makeLabel(this, QStringLiteral("幅："), left, QRect(212, 348, 122, 20));
    m_stHeight = makeLabel(this, QStringLiteral("高："), left, QRect(211, 372, 122, 20));
    m_stRef = makeLabel(this, QStringLiteral("参照数："), left, QRect(210, 397, 152, 20));

    m_timer1 = new QTimer(this);
    m_timer1->setInterval(2500);
    m_timer1->setSingleShot(false);
    connect(m_timer1, &QTimer::timeout, this, [this] { Timer1_Action(); });
    m_timer1->start();
}

// The mode is asked only here, so a window keeps its layout until it is closed. The final Update
// fills in the figures at once instead of leaving them blank until the first tick.
void WinCPicViewer::Event_Open() {
    if (MPicMng::IsDebugMode()) {
        PBUpdateMPic_Action();
        m_lbm->show();
        m_pbUpdateMPic->show();
        resize(width(), 530);
    } else {
        m_stNotDebugging->show();
        resize(width(), 300);
        m_timer1->setInterval(1000);
    }
    Update();
}

void WinCPicViewer::Update() {
    // The bar counts in units of 10 KB.
    const int64_t budget = CPicMng::GetMaxMemSizeByte();
    const int64_t inUse = PictureMemoryMng::GetTotalAllocatedMemoryByte();
    // QProgressBar takes int values, which byte counts could exceed, hence the coarse unit and the
    // cap. A budget of 268435456 bytes gives 262144 KB and so a maximum of 26214.
    const int64_t maxUnits = std::min<int64_t>(budget / 1024 / 10, std::numeric_limits<int>::max());
    m_pbrMemSize->setRange(0, int(maxUnits));
    // Usage may exceed the budget. QProgressBar ignores a value above its non-zero maximum and
    // would keep the old reading, so the value is clamped and the bar shows full.
    m_pbrMemSize->setValue(int(std::clamp<int64_t>(inUse / 1024 / 10, 0, maxUnits)));

    m_stMemSize->setText(SizeText(inUse) + QStringLiteral("/") + SizeText(budget));
    m_stPicCount->setText(QString::number(PictureMemoryMng::GetTotalPictureCount()) + QStringLiteral("項目（内") +
                          SizeText(CPicMng::PictureSizeOnMemoryCashableByte()) +
                          QStringLiteral("がディスクに待避可能") + QStringLiteral("）"));
    m_stDisk->setText(SizeText(CPicMng::PictureSizeOnDiskByte()));
    // Pictures outside the accounting cannot be counted: the framework keeps no list of live
    // objects here.
    m_stNotMPicCount->setText(QStringLiteral("-項目（タヴラ全体の管理下にない項目）"));
}

void WinCPicViewer::Timer1_Action() { Update(); }

// Rebuilds the list from nothing. Rows hold only text and no picture pointer, so the list does not
// keep pictures alive and its sizes stay as they were at this moment.
void WinCPicViewer::PBUpdateMPic_Action() {
    m_lbm->clear();
    const int32_t count = MPicMng::Debug_Count();
    for (int32_t i = 0; i < count; ++i) {
        const std::shared_ptr<MPicture> picture = MPicMng::Debug_GetAtIndex(i);
        if (!picture) continue;
        auto* row = new QTreeWidgetItem(m_lbm);
        row->setText(0, Format(MPicMng::Debug_GetIDAtIndex(i), QStringLiteral("##########")));
        row->setText(1, Format(double(picture->MemSize()) / 1024.0, QStringLiteral("00000.00")) + QStringLiteral("KB"));
    }
}

// The old details are cleared first, so an empty selection or a picture that no longer exists
// leaves blanks instead of stale values. The ID is parsed back from the text of column 0, so that
// column must stay a plain number.
void WinCPicViewer::LBM_Change() {
    m_canvas1->clear();
    m_stWidth->clear();
    m_stHeight->clear();
    m_stRef->clear();
    const QList<QTreeWidgetItem*> chosen = m_lbm->selectedItems();
    if (chosen.isEmpty()) return;
    const std::shared_ptr<MPicture> picture = MPicMng::Debug_GetByID(int32_t(Val(chosen.first()->text(0))));
    if (!picture) return;
    m_stWidth->setText(QStringLiteral("幅：") + QString::number(picture->Width()));
    m_stHeight->setText(QStringLiteral("高さ：") + QString::number(picture->Height()));
    // Holders besides the debug registry and this look-up.
    m_stRef->setText(QStringLiteral("参照数：") + QString::number(picture.use_count() - 2));
    // The label receives a pixmap made from the image, not the shared pointer, so leaving a
    // picture on display does not raise its holder count.
    m_canvas1->setPixmap(QPixmap::fromImage(picture->ToQImageWithAlpha()));
}
