#pragma once
// Stand-in for the Core Image filter objects until the filter engine is built: one class for the
// eighteen filters of the picture menu, made by the name of the class it stands for
// ("ZuCIGaussianBlur", "ZuCustomCIHSVAdjust", ...). It knows the Core Image filters the real one
// chains and its display name; applying it inverts the picture's colours, so a filtered picture
// is told from an untouched one.
//
// Threads: Apply on any thread (it touches only the image it is given).
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class ZuCIFilter {
public:
    // The filter of that class (letter case ignored); null for a class not in the menu.
    static std::shared_ptr<ZuCIFilter> Make(const QString& filterClass);
    // The eighteen class names.
    static QStringList FilterClasses();

    ZuCIFilter(QString filterClass, QStringList coreImageFilters, QString displayName);

    QString FilterClass() const { return m_class; }
    QStringList CoreImageFilters() const { return m_filters; }
    QString DisplayName() const { return m_displayName; }

    void Apply(QImage& image) const;

private:
    QString m_class;
    QStringList m_filters;
    QString m_displayName;
};
