#pragma once

#include "foundation/Event.h"

namespace Modules {

// A connection that a copied component does not share: the copy subscribes for itself.
struct OwnConnection {
    Common::Connection connection;
    OwnConnection() = default;
    OwnConnection(const OwnConnection&) {}
    OwnConnection& operator=(const OwnConnection&) { return *this; }
};

}  // namespace Modules
