#pragma once

#include <QString>

// Texts that more than one part of the window core shows.
inline const QString kIdleTime = QStringLiteral("Execution Time in msec");
inline const QString kShowFileNames = QStringLiteral("Show File Names only");
inline const QString kHideFileNames = QStringLiteral("Hide File Names only");
