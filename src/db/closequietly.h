#pragma once
// Closing a connection or recordset where a failure to close has nothing left
// to report (after another failure, on shutdown, before reopening): the
// handle is released either way.

#include "engine.h"

#include <memory>

namespace velmora {

template <class Handle>
void CloseQuietly(std::unique_ptr<Handle> &handle)
{
    if (!handle)
        return;
    try {
        handle->Close();
    } catch (const DbError &) {
        // Released below all the same.
    }
    handle.reset();
}

} // namespace velmora
