/*
 * Lets callers ask about administrator rights without knowing the platform.
 */
#pragma once

class Rights {
public:
    virtual ~Rights() = default;
    virtual bool isAdministrator() const = 0;
};
