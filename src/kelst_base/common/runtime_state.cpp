/*
 * Keeps one shared state, built at the first State() call; resetting overwrites it in place.
 */
#include "platform/outside_headers.h"

#include "common/runtime_state.h"

namespace kelst {

RuntimeState& State()
{
    static RuntimeState s;
    return s;
}

void ResetState() { State() = RuntimeState{}; }

}  // namespace kelst
