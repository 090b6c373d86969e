#pragma once

#include <QIcon>
#include <QLabel>

// What a window's pictures show. Each comes from the desktop's icon theme when the theme has it,
// and from the program's own drawing otherwise.
enum class Artwork {
    Product,            // the program's mark
    TextFiles,          // the lists written as text files
    Media,              // media files play in the window
    Search,             // the name search
    ProductInformation, // the product information message
    Chooser,            // back to the edition chooser
    Contact,            // the chooser's contact information
};

// The icon of `artwork`: the theme's, else the program's own vector drawing.
QIcon artworkIcon(Artwork artwork);
// The program's own drawing alone, whatever the theme has.
QIcon ownArtworkIcon(Artwork artwork);
// The theme's name for it.
QString artworkThemeName(Artwork artwork);

// A picture drawn from its icon at the size it is given, at the screen's own pixel density, so
// it stays sharp at any scale factor. Its accessible name is what the picture stands for.
class Picture : public QLabel {
    Q_OBJECT
public:
    Picture(Artwork artwork, QWidget* parent = nullptr);

    Artwork artwork() const { return m_artwork; }
    const QIcon& icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Artwork m_artwork;
    QIcon m_icon;
};
