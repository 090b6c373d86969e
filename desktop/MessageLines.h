#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

// Breaks each line of `text` that is wider than `maxWidth` (as `width` measures a piece) into
// lines that are not: outside the `paths` it holds only after a blank, inside one only after a
// "/", so no folder or file name is split. A piece with no break that fits stays whole on a line
// of its own. The breaks are line feeds put between the text's own characters, none of which is
// changed or dropped.
QString brokenLines(const QString& text, const QStringList& paths, int maxWidth,
                    const std::function<int(QStringView)>& width);
