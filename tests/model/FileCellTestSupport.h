#pragma once
// Scoped replacements of the file cell's seams: the style factory and the picture factory.
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

#include "framework/Graphics.h"
#include "model/CellStyle.h"
#include "model/CellStyleGraphics.h"
#include "model/ModelPictures.h"
#include "model/TavraFileView.h"

// A style with chosen properties; unset ones answer what a theme that sets nothing answers: ""
// and 0, the built-in colours of "fillColor" (EE EE EE) and "lineColor" (80 80 80), else black.
class TableStyle : public CellStyle {
public:
    QHash<QString, int32_t> Integers;
    QHash<QString, QString> Strings;
    QHash<QString, Color> Colors;

    QString PropString(const QString& name) const override { return Strings.value(name); }
    int32_t PropInteger(const QString& name) const override { return Integers.value(name, 0); }
    Color PropColor(const QString& name) const override {
        if (Colors.contains(name)) return Colors.value(name);
        if (name.compare(QLatin1String("fillColor"), Qt::CaseInsensitive) == 0) return Color::FromUInt32(0xEEEEEE);
        if (name.compare(QLatin1String("lineColor"), Qt::CaseInsensitive) == 0) return Color::FromUInt32(0x808080);
        return Color();
    }
    // The frame template of the cells' pictures ("iconTemplate"); none unless set.
    std::shared_ptr<CellImageTemplate> Frame;

    std::shared_ptr<CellImageTemplate> PropCellTemplate(const QString& name) const override {
        return name.compare(QLatin1String("iconTemplate"), Qt::CaseInsensitive) == 0 ? Frame : nullptr;
    }
};

// A table style that frames its cells' pictures with the template.
inline std::shared_ptr<TableStyle> FramedStyle(std::shared_ptr<CellImageTemplate> frame) {
    auto style = std::make_shared<TableStyle>();
    style->Frame = std::move(frame);
    return style;
}

// A picture with a colour wash across it, a dark bar near its top left corner and a light one
// near its bottom right, so that a picture out of place, out of shape or out of scale shows.
inline QImage Washed(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(255 * x / w, 255 * y / h, 160));
    for (int y = h / 8; y < h / 4; ++y)
        for (int x = w / 8; x < w / 2; ++x) image.setPixel(x, y, qRgb(20, 20, 40));
    for (int y = h * 3 / 4; y < h * 7 / 8; ++y)
        for (int x = w / 2; x < w * 7 / 8; ++x) image.setPixel(x, y, qRgb(250, 250, 200));
    return image;
}

// A drawer over a table style: the text state from the style, then the plain string drawing.
class TableDrawer : public CellStyleGraphics {
public:
    explicit TableDrawer(std::shared_ptr<CellStyle> style) : m_style(std::move(style)) {}
    std::shared_ptr<CellStyle> CellStyleOf() const override { return m_style; }
    void DrawString(Graphics& g, const QString& text, int32_t x, int32_t y, int32_t wrapWidth,
                    bool condense) override {
        g.SetTextFont(m_style->PropString(QStringLiteral("textFont")));
        g.SetTextSize(m_style->PropInteger(QStringLiteral("textSize")));
        g.SetForeColor(m_style->PropColor(QStringLiteral("textColor")));
        g.DrawString(text, x, y, wrapWidth, condense);
    }

private:
    std::shared_ptr<CellStyle> m_style;
};

// Installs styles per package for its lifetime and records which packages were asked for.
class ScopedCellStyles {
public:
    ScopedCellStyles() {
        m_previous = CellStyleGraphics::SetDrawerFactory([this](const QString& package) {
            Asked.append(package);
            auto it = Styles.find(package);
            std::shared_ptr<CellStyle> style =
                it != Styles.end() ? std::shared_ptr<CellStyle>(it.value()) : std::make_shared<TableStyle>();
            return std::unique_ptr<CellStyleGraphics>(std::make_unique<TableDrawer>(std::move(style)));
        });
    }
    ~ScopedCellStyles() { CellStyleGraphics::SetDrawerFactory(m_previous); }
    ScopedCellStyles(const ScopedCellStyles&) = delete;
    ScopedCellStyles& operator=(const ScopedCellStyles&) = delete;

    // A style whose "textSize" is the given one, for the package.
    std::shared_ptr<TableStyle> SetTextSize(const QString& package, int32_t textSize) {
        auto style = std::make_shared<TableStyle>();
        style->Integers.insert(QStringLiteral("textSize"), textSize);
        Styles.insert(package, style);
        return style;
    }

    QHash<QString, std::shared_ptr<TableStyle>> Styles;
    QStringList Asked;

private:
    CellStyleGraphics::DrawerFactory m_previous;
};

// Replaces the model's picture factory for its lifetime.
class ScopedModelPictures {
public:
    explicit ScopedModelPictures(ModelPictures::PictureFactory factory)
        : m_previous(ModelPictures::SetPictureFactory(std::move(factory))) {}
    ~ScopedModelPictures() { ModelPictures::SetPictureFactory(m_previous); }
    ScopedModelPictures(const ScopedModelPictures&) = delete;
    ScopedModelPictures& operator=(const ScopedModelPictures&) = delete;

private:
    ModelPictures::PictureFactory m_previous;
};

// The style packages of the folder view's cells.
inline const QString kPanel = QStringLiteral("app.folderView.panel");
inline const QString kPickup = QStringLiteral("app.folderView.panel.pickup");

// Opens the cached picture of a cell for the tests.
class ProbeCell : public TavraFileView {
public:
    void SetBG(PicturePtr picture) { BG = std::move(picture); }
    bool HasBG() const { return BG != nullptr; }
};
