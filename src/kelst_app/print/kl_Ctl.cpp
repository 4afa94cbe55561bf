/*
 * Holds the one host in a function-local static: Load makes it when absent, and Unload destroys
 * it, leaving earlier references dangling.
 */
#include "platform/outside_headers.h"

#include "print/kl_Ctl.h"

namespace {
std::unique_ptr<kl_Ctl>& instance()
{
    static std::unique_ptr<kl_Ctl> p;
    return p;
}
}  // namespace

kl_Ctl& kl_Ctl::Load()
{
    if (!instance()) instance() = std::make_unique<kl_Ctl>();
    return *instance();
}

kl_Ctl* kl_Ctl::Loaded() { return instance().get(); }

void kl_Ctl::Unload() { instance().reset(); }

void kl_Ctl::ResetJob() { CrDraw1.reset(); }
