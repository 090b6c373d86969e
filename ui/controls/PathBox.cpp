#include "PathBox.h"

#include "PathText.h"

PathBox::PathBox(QWidget* parent) : QLineEdit(parent) {}

void PathBox::setPath(const QByteArray& path)
{
    m_path = path;
    setText(::displayText(path)); // the free function, not QLineEdit::displayText()
    m_shown = text();             // as the box holds it, in case it changed anything on the way in
}

QByteArray PathBox::path() const
{
    const QString shown = text();
    return shown == m_shown ? m_path : typedNameBytes(shown);
}

void PathBox::clearPath()
{
    setPath({});
}
