#pragma once
// A watch on the message boxes of the scripted mode: tests read what the windows
// show at the moment a box comes up, while the caller waits for its answer.

#include "platform/ui/message.h"

#include <functional>

namespace ui::script {

// Called with every message box as it is shown in the scripted mode (reset clears it).
void onMessage(std::function<void(const Shown&)> hook);

}  // namespace ui::script
