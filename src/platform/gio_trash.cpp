/*
 * Moves a path to the desktop's trash through GIO's g_file_trash and gives GIO's error message as
 * the reason on failure. This is the service UserTrash hands out.
 */
#include "platform/trash.h"

#include <gio/gio.h>

namespace hm {

TrashService::Result GioTrashService::MoveToTrash(const std::string& path)
{
    Result result;
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    result.moved = g_file_trash(file, nullptr, &error) != FALSE;
    if (!result.moved)
        result.reason = error && error->message ? error->message : "The trash refused the folder";
    if (error)
        g_error_free(error);
    g_object_unref(file);
    return result;
}

std::unique_ptr<TrashService> UserTrash()
{
    return std::make_unique<GioTrashService>();
}

} // namespace hm
