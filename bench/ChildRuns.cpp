/*
 * Runs measurements in child processes and carries their results back as text. Runner settles the
 * display and environment once, in its constructor; each run() then starts this same program
 * again, waits for it and parses its output, with printFigures() as the writing end and
 * readFigures() as the reading end. Series compares the collected runs, taking smaller values as
 * better.
 */
#include "ChildRuns.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

// Three decimals survive the trip to the parent, so 0.0004 arrives as 0.
void printFigures(const Figures& figures)
{
    std::printf("figures");
    for (const auto& [key, value] : figures)
        std::printf(" %s=%.3f", key.c_str(), value);
    std::printf("\n");
    std::fflush(stdout);
}

// The first line that starts with "figures" counts and other output is passed over: "figures
// seconds=1.250" gives seconds 1.25. A value that is not a number reads as 0.
std::optional<Figures> readFigures(const QByteArray& output)
{
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith("figures"))
            continue;
        Figures figures;
        for (const QByteArray& word : line.split(' ').mid(1)) {
            const qsizetype equals = word.indexOf('=');
            if (equals > 0)
                figures[word.left(equals).toStdString()] = word.mid(equals + 1).toDouble();
        }
        return figures;
    }
    return std::nullopt;
}

// Gives 1e300 when there are no runs; a run that lacks the key makes at() throw.
double Series::best(const char* key) const
{
    double value = 1e300;
    for (const Figures& figures : runs)
        value = std::min(value, figures.at(key));
    return value;
}

// Needs at least one run. An even count takes the upper middle value: 1, 2, 3, 4 gives 3.
double Series::median(const char* key) const
{
    std::vector<double> values;
    for (const Figures& figures : runs)
        values.push_back(figures.at(key));
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Needs at least one run. The reference points into `runs` and lasts only until that vector
// changes.
const Figures& Series::bestRun(const char* key) const
{
    return *std::min_element(runs.begin(), runs.end(), [key](const Figures& a, const Figures& b) {
        return a.at(key) < b.at(key);
    });
}

Runner::Runner()
{
    m_program = QCoreApplication::applicationFilePath();
    m_environment = QProcessEnvironment::systemEnvironment();
    startDisplay();
    // Checked after startDisplay(), and only when that left no reason, so the display's reason is
    // the one reported.
    if (m_busMissing.isEmpty() &&
        QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty())
        m_busMissing = QStringLiteral("no dbus-run-session (apt-get install dbus-bin)");
}

Runner::~Runner()
{
    if (m_xvfb) {
        m_xvfb->terminate();
        m_xvfb->waitForFinished(5000);
    }
}

std::optional<Figures> Runner::run(const QStringList& arguments, bool withBus, QString* whyNot)
{
    QProcess child;
    QProcessEnvironment environment = m_environment;
    // An inherited setting would switch accessibility on in the runs without a bus too.
    environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (withBus) {
        child.start(QStringLiteral("dbus-run-session"),
                    QStringList{QStringLiteral("--"), m_program, QStringLiteral("--bus")} +
                        arguments);
    } else {
        child.start(m_program, arguments);
    }
    child.waitForFinished(-1);
    const QByteArray output = child.readAll();
    // A failed run is still parsed below: the caller may get figures from it, while childFailed()
    // stays true for good.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "a run failed: %s\n", qPrintable(arguments.join(u' ')));
        m_childFailed = true;
    }
    // Skips "nobus" and the one character after it, so "nobus no D-Bus session" leaves "no D-Bus
    // session".
    if (output.startsWith("nobus") && whyNot)
        *whyNot = QString::fromLocal8Bit(output.mid(6).trimmed());
    return readFigures(output);
}

void Runner::startDisplay()
{
    if (m_environment.value(QStringLiteral("QT_QPA_PLATFORM")) == QStringLiteral("offscreen")) {
        m_busMissing = QStringLiteral("QT_QPA_PLATFORM=offscreen has no accessibility bridge");
        return;
    }
    if (!m_environment.value(QStringLiteral("DISPLAY")).isEmpty()) {
        m_display = m_environment.value(QStringLiteral("DISPLAY"));
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_busMissing = QStringLiteral("no display and no Xvfb (apt-get install xvfb)");
        return;
    }
    m_xvfb = std::make_unique<QProcess>();
    m_xvfb->start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp")});
    QByteArray number;
    // Xvfb picks a free display and writes its number to the descriptor named by -displayfd, here
    // its standard output. The number may come in pieces, so reading goes on to the line's end or
    // until 10 seconds pass in silence; "99" becomes ":99".
    while (!number.contains('\n') && m_xvfb->waitForReadyRead(10000))
        number += m_xvfb->readAll();
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    m_environment.insert(QStringLiteral("DISPLAY"), m_display);
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Added only after DISPLAY has been set, since the children need the bare name.
    m_display += QStringLiteral(" (Xvfb, started for the benchmark)");
}
