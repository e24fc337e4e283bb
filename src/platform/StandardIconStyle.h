#pragma once
// The application's style: the platform's own style, with the standard icons that Qt draws from
// its own PNG files (files, folders, drives, the tool bar's extension arrows) read through Qt's
// built-in PNG reader. Qt's style reads them by file name with the format left to be found, which
// loads and asks every image-format plug-in of the system (TIFF, WebP, SVG... with their
// libraries) first; a window's first frame needs these icons (its menu bar, its folder icon).
// The icons are the same pictures in the same sizes and states. Where an icon theme is in use, an
// icon is the theme's picture of the name Qt's style asks the theme for, and Qt's own pictures
// (read as above) where the theme has none; the bars' extension arrows, which show only when a bar
// overflows, are then the platform style's, asked for when first drawn (a theme's index is read
// at its first question). For a right-to-left layout, or for any other icon, the platform's style
// answers. Main thread only, as every style; ReadAhead on any thread. Its icons wait for the icon
// theme read ahead (IconTheme), as the platform style's own questions to the theme would race it.
#include <QHash>
#include <QIcon>
#include <QProxyStyle>

class StandardIconStyle : public QProxyStyle {
public:
    // Over the style of that name (QStyleFactory's key); without one, over the style the
    // application would make (made at its first use, not before).
    explicit StandardIconStyle(const QString& baseKey = QString());

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap icon, const QStyleOption* option = nullptr,
                           const QWidget* widget = nullptr) const override;

    // Whether this style answers the icon itself (else the platform's style does).
    static bool ReadsItself(StandardPixmap icon);

    // Reads the files of the icons a folder window's first frame shows (the folder's, the menu
    // bar's extension arrow) into pictures kept for the style, on the calling thread (any
    // thread): the first of these icons a style makes takes its pictures from there instead of
    // reading the files on the main thread. A file the style read itself meanwhile is not read
    // again, nor kept.
    static void ReadAhead();
    // How many pictures read ahead wait for their icon.
    static int ReadAheadWaiting();
    // Drops the pictures read ahead and forgets which files were read (tests).
    static void ResetReadAheadForTesting();

private:
    // The icon as answered once the icon theme's read-ahead has ended (it waits for that).
    QIcon iconNow(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const;

    mutable QHash<int, QIcon> m_icons;
};
