#pragma once

// A benchmark's runs, each in a process of its own: the child prints its figures on one line, the
// parent reads them back. The parent gives its children a display (Xvfb, started for the
// benchmark, when there is none) and, where asked, a D-Bus session of their own.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One child's figures, printed as "key=value" words on one line and read back by the parent.
using Figures = std::map<std::string, double>;

void printFigures(const Figures& figures);
std::optional<Figures> readFigures(const QByteArray& output);

// The figures of several runs of one kind.
struct Series {
    std::vector<Figures> runs;
    double best(const char* key) const;
    double median(const char* key) const;
    // The run whose `key` was best, for its other figures.
    const Figures& bestRun(const char* key) const;
};

// The parent's side: runs this program again with arguments and reads the figures it prints.
// A run with a bus runs it as `dbus-run-session -- PROGRAM --bus ARGUMENTS`.
class Runner {
public:
    Runner();
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    QString display() const { return m_display; }
    // Why runs with a bus cannot be made here; empty when they can.
    const QString& busMissing() const { return m_busMissing; }
    // True once a run ended otherwise than normally with status 0.
    bool childFailed() const { return m_childFailed; }

    // The figures of one run; `whyNot` gets the child's reason when it could not start its bus.
    std::optional<Figures> run(const QStringList& arguments, bool withBus,
                               QString* whyNot = nullptr);

private:
    void startDisplay();

    QString m_program;
    QProcessEnvironment m_environment;
    std::unique_ptr<QProcess> m_xvfb;
    bool m_childFailed = false;
    QString m_display = QStringLiteral("none (offscreen)");
    QString m_busMissing;
};
