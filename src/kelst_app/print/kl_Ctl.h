#pragma once
// The hidden host of the report control: loaded while a print job runs.

#include "platform/report/control.h"

#include <memory>

class kl_Ctl {
public:
    // Loads the host (nothing happens when it is loaded already) and returns it.
    static kl_Ctl& Load();
    // The loaded host, or nullptr.
    static kl_Ctl* Loaded();
    static void Unload();
    // Drops what the control holds of a job that was abandoned.
    void ResetJob();

    report::Control CrDraw1;
};
