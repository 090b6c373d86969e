#pragma once

#include "Rights.h"

// Administrator rights are those of the effective user id 0.
class PosixRights final : public Rights {
public:
    bool isAdministrator() const override;
};
