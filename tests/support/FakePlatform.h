#pragma once

#include "Clock.h"
#include "RecordingShell.h"
#include "Rights.h"
#include "ScriptedDialogs.h"
#include "Services.h"
#include "Volumes.h"

class FakeVolumes final : public Volumes {
public:
    QList<Volume> volumes;
    QList<Volume> mounted() const override { return volumes; }
};

// Advances by `step` on every reading, from `next`.
class FakeClock final : public Clock {
public:
    mutable quint32 next = 1000;
    quint32 step = 0;
    quint32 tickCount() const override
    {
        const quint32 now = next;
        next += step;
        return now;
    }
};

class FakeRights final : public Rights {
public:
    bool administrator = false;
    bool isAdministrator() const override { return administrator; }
};

// One set of stand-ins for everything a window asks of its platform.
struct FakePlatform {
    ScriptedDialogs dialogs;
    RecordingShell shell;
    FakeVolumes volumes;
    FakeClock clock;
    FakeRights rights;

    Services services() { return {dialogs, shell, volumes, clock, rights}; }
};
