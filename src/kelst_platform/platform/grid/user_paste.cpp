/*
 * Builds the shared object on the first call and keeps it until exit.
 */
#include "platform/outside_headers.h"

#include "platform/grid/user_paste.h"

namespace grid {

UserPastes& UserPastes::Instance()
{
    static UserPastes pastes;
    return pastes;
}

}  // namespace grid
