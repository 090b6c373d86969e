#pragma once

#include <QProcess>
#include <QString>

#include <memory>

// An AT-SPI accessibility bus on the current D-Bus session, with a listener registered for every
// object, window and focus event, as a screen reader registers them, that asks each event's object
// for its role, state, name and child count, as a screen reader does. Made for one benchmark run
// inside `dbus-run-session`; everything it started ends with it.
class AccessibilityBus {
public:
    // Starts the bus launcher and the listener (`program --listen`); false with a reason in
    // `whyNot` when either cannot be had.
    bool start(const QString& program, QString& whyNot);
    // Ends the listener and gives the number of events it received.
    long long stopListening();
    ~AccessibilityBus();

private:
    std::unique_ptr<QProcess> m_launcher;
    std::unique_ptr<QProcess> m_listener;
};

// The listener's process: connects to the accessibility bus, registers for the events, prints
// "listening", counts what arrives (asking each event's object about itself) and, when its
// standard input closes, prints the count.
int listenToAccessibilityBus(int argc, char** argv);
