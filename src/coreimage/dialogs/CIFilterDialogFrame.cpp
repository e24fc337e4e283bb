/*
 * Builds a dialog's controls from its table and links them to the preview and the answer. A slider
 * move rewrites its value label and, with the check box on, requests a preview; subclasses later
 * read the positions through Pos. Controls find each other by object name, so the prefixes "Sl"
 * and "Lb" tie sliders, labels and table rows together.
 */
#include "coreimage/dialogs/CIFilterDialogFrame.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

#include "framework/Format.h"

namespace {
// The framework's "System" font.
const QString kSystemFont = QStringLiteral("Noto Sans CJK JP");

QString SliderName(const char* name) { return QStringLiteral("Sl") + QLatin1String(name); }
QString LabelName(const char* name) { return QStringLiteral("Lb") + QLatin1String(name); }
}  // namespace

// The spec is kept by reference and the slider handlers refer to its rows, so it must outlive the
// dialog and its rows must not be moved.
CIFilterDialogFrame::CIFilterDialogFrame(const CIDialogSpec& spec) : m_spec(spec) {
    setObjectName(QLatin1String(spec.ClassName));
    // Titles and captions hold Japanese text and are decoded as UTF-8; class and control names are
    // plain ASCII.
    setWindowTitle(QString::fromUtf8(spec.Title));
    setFixedSize(365, spec.Height);

    // Sorts pointers, not rows, so the spec stays in screen order and the handlers later refer to
    // the spec's own rows.
    std::vector<const CIDialogRow*> byCaption;
    for (const CIDialogRow& row : spec.Rows) byCaption.push_back(&row);
    std::stable_sort(byCaption.begin(), byCaption.end(), [](const CIDialogRow* a, const CIDialogRow* b) { return a->Caption < b->Caption; });

    // Without a caption 1 this is null and the buttons are made first, as for a table with
    // captions 3 and 4 only.
    const CIDialogRow* first = !byCaption.empty() && byCaption.front()->Caption == 1 ? byCaption.front() : nullptr;
    if (first) addRow(*first, false, false);
    addButtons(spec.Height);
    if (first) addRow(*first, true, true);
    for (const CIDialogRow* row : byCaption)
        if (row != first) addRow(*row, true, false);
}

void CIFilterDialogFrame::addButtons(int height) {
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("PushButton1"));
    m_ok->setGeometry(265, height - 40, 80, 20);
    m_ok->setFont(QFont(kSystemFont));
    m_ok->setAutoDefault(false);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, [this] { AnswerOk(); });

    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("PushButton2"));
    cancel->setGeometry(173, height - 40, 80, 20);
    cancel->setFont(QFont(kSystemFont));
    cancel->setAutoDefault(false);
    // Cancel only hides the dialog; AnswerOk is not called.
    connect(cancel, &QPushButton::clicked, this, [this] { hide(); });

    m_preview = new QCheckBox(QStringLiteral("プレビュー"), this);
    m_preview->setObjectName(QStringLiteral("CBPreview"));
    m_preview->setGeometry(20, height - 40, 130, 20);
    m_preview->setFont(QFont(kSystemFont));
    // Checked before the handler is connected, so that building the dialog starts no preview.
    m_preview->setChecked(true);
    connect(m_preview, &QCheckBox::toggled, this, [this](bool on) {
        if (on) UpdatePreview();
    });
}

void CIFilterDialogFrame::addRow(const CIDialogRow& row, bool withValueLabel, bool valueLabelOnly) {
    if (!valueLabelOnly) {
        auto* caption = new QLabel(QString::fromUtf8(row.CaptionText), this);
        caption->setObjectName(QStringLiteral("Label%1").arg(row.Caption));
        caption->setGeometry(row.CaptionLeft, row.Top + 3, row.CaptionWidth, 20);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        caption->setAutoFillBackground(true);

        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(SliderName(row.Name));
        slider->setGeometry(row.SliderLeft, row.Top, row.SliderWidth, 23);
        // The range goes before the value, because Qt clamps a value to the current range: with
        // the default 0 to 99, an initial 1000 would become 99.
        slider->setRange(row.Minimum, row.Maximum);
        slider->setValue(row.Initial);
        slider->setSingleStep(1);
        slider->setPageStep(1);
        slider->setTracking(true);
        slider->setTickPosition(QSlider::NoTicks);
        if (!row.TakesFocus) slider->setFocusPolicy(Qt::NoFocus);
        // Attached after the initial position: building the dialog raises no handler, so each value
        // label keeps its initial text until its slider first moves.
        connect(slider, &QSlider::valueChanged, this, [this, &row](int position) {
            // Looked up at each move, because the first row's value label is made after its
            // slider. m_preview is tested for a similar reason: that slider exists before the
            // check box.
            if (QLabel* label = ValueLabel(QLatin1String(row.Name))) label->setText(LabelText(row, position));
            if (m_preview && m_preview->isChecked()) RequestPreview();
        });
    }
    if (!withValueLabel) return;
    auto* value = new QLabel(QString::fromUtf8(row.InitialText), this);
    value->setObjectName(LabelName(row.Name));
    value->setGeometry(row.SliderLeft, row.Top + 27, row.SliderWidth, 20);
    value->setAlignment(Qt::AlignCenter);
    QFont font(kSystemFont);
    font.setPixelSize(10);
    value->setFont(font);
    value->setAutoFillBackground(true);
}

// The cast to double keeps the fraction: position 250 with scale 100 is formatted as 2.5, where
// whole-number division would give 2.
QString CIFilterDialogFrame::LabelText(const CIDialogRow& row, int position) {
    if (!row.Pattern) return QString::number(position);
    return Format(double(position) / row.Scale, QLatin1String(row.Pattern));
}

QSlider* CIFilterDialogFrame::Slider(const QString& name) const {
    return findChild<QSlider*>(QStringLiteral("Sl") + name, Qt::FindDirectChildrenOnly);
}

QLabel* CIFilterDialogFrame::ValueLabel(const QString& name) const {
    return findChild<QLabel*>(QStringLiteral("Lb") + name, Qt::FindDirectChildrenOnly);
}

// A name that matches no slider reads as 0 with no warning, so names passed here must match the
// table's exactly.
int CIFilterDialogFrame::Pos(const char* name) const {
    const QSlider* slider = Slider(QLatin1String(name));
    return slider ? slider->value() : 0;
}
