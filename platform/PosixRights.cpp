/*
 * Asks the system on each call, so dropped privileges show at once.
 */
#include "PosixRights.h"

#include <unistd.h>

bool PosixRights::isAdministrator() const
{
    return geteuid() == 0;
}
