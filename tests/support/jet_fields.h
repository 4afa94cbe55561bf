#pragma once
// A field definition as the database creators make them, for tests that build
// tables of their own.

#include "platform/jet/jet.h"

namespace testsupport {

// Texts allow "" as the creators' text fields do.
inline jet::Field fieldOf(const QString& name, int type, int size = 0)
{
    jet::Field f;
    f.Name = name;
    f.Type = type;
    f.Size = size;
    f.AllowZeroLength = type == jet::dbText;
    return f;
}

}  // namespace testsupport
