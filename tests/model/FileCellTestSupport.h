#pragma once
// Scoped replacements of the file cell's seams: the style factory and the picture factory.
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

#include "model/CellStyle.h"
#include "model/CellStyleGraphics.h"
#include "model/ModelPictures.h"
#include "model/TavraFileView.h"

// A style with chosen properties; unset ones answer the stand-in's defaults.
class TableStyle : public CellStyle {
public:
    QHash<QString, int32_t> Integers;
    QHash<QString, QString> Strings;
    QHash<QString, Color> Colors;

    QString PropString(const QString& name) const override {
        return Strings.contains(name) ? Strings.value(name) : CellStyle::PropString(name);
    }
    int32_t PropInteger(const QString& name) const override {
        return Integers.contains(name) ? Integers.value(name) : CellStyle::PropInteger(name);
    }
    Color PropColor(const QString& name) const override {
        return Colors.contains(name) ? Colors.value(name) : CellStyle::PropColor(name);
    }
};

// Installs styles per package for its lifetime and records which packages were asked for.
class ScopedCellStyles {
public:
    ScopedCellStyles() {
        m_previous = CellStyleGraphics::SetStyleFactory([this](const QString& package) {
            Asked.append(package);
            auto it = Styles.find(package);
            return it != Styles.end() ? std::shared_ptr<CellStyle>(it.value()) : std::make_shared<CellStyle>();
        });
    }
    ~ScopedCellStyles() { CellStyleGraphics::SetStyleFactory(m_previous); }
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
    CellStyleGraphics::StyleFactory m_previous;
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
