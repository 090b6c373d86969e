#pragma once

#include <QByteArray>
#include <QLineEdit>

// A text box for a path: it shows the path decoded for the screen but keeps the file system's
// bytes, so a name that is not valid UTF-8 survives the round trip.
class PathBox : public QLineEdit {
    Q_OBJECT
public:
    explicit PathBox(QWidget* parent = nullptr);

    void setPath(const QByteArray& path);
    // The bytes set, or the UTF-8 of the text once it differs from what setPath showed.
    QByteArray path() const;
    void clearPath();

private:
    QByteArray m_path;
    QString m_shown;
};
