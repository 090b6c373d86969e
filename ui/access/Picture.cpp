/*
 * Turns an artwork value into a theme icon name, a resource path and an accessible name, and
 * builds from them the icon that the label paints. The desktop theme is asked first, with the
 * program's own drawing as the fallback. The icon is looked up at construction and again on a
 * theme change, so painting itself does no lookup.
 */
#include "Picture.h"

#include <QEvent>
#include <QPainter>

namespace {

struct ArtworkFiles {
    const char* themeName;
    const char* ownFile;
    const char* accessibleName;
};

ArtworkFiles filesOf(Artwork artwork)
{
    switch (artwork) {
    case Artwork::Product:
        return {"tavrolin", "tavrolin.svg", "Tavrolin"};
    case Artwork::TextFiles:
        return {"text-x-generic", "text-files.svg", "Text files"};
    case Artwork::Media:
        return {"audio-x-generic", "media.svg", "Media files"};
    case Artwork::Search:
        return {"system-search", "search.svg", "Search"};
    case Artwork::ProductInformation:
        return {"help-about", "product-information.svg", "Product information"};
    case Artwork::Chooser:
        return {"go-previous", "chooser.svg", "Go to Option Selection Screen"};
    case Artwork::Contact:
        return {"mail-message-new", "contact.svg", "Contact information"};
    }
    // Reached only by a value that is no enumerator, as every case above returns.
    return {"", "", ""};
}

} // namespace

QString artworkThemeName(Artwork artwork)
{
    return QString::fromLatin1(filesOf(artwork).themeName);
}

QIcon ownArtworkIcon(Artwork artwork)
{
    return QIcon(QStringLiteral(":/artwork/") + QString::fromLatin1(filesOf(artwork).ownFile));
}

QIcon artworkIcon(Artwork artwork)
{
    return QIcon::fromTheme(artworkThemeName(artwork), ownArtworkIcon(artwork));
}

Picture::Picture(Artwork artwork, QWidget* parent)
    : QLabel(parent), m_artwork(artwork), m_icon(artworkIcon(artwork))
{
    setAccessibleName(QString::fromLatin1(filesOf(artwork).accessibleName));
}

void Picture::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the icon lies over the label's own frame.
    QLabel::paintEvent(event);
    QPainter painter(this);
    // The painter's device carries the screen's pixel ratio: the icon is drawn at that density.
    m_icon.paint(&painter, contentsRect(), Qt::AlignCenter,
                 isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

void Picture::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::ThemeChange) {
        // The held icon was chosen for the former theme, so it is chosen anew before the repaint.
        m_icon = artworkIcon(m_artwork);
        update();
    }
}
