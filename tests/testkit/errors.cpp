/*
 * Runs an action and turns the one kind of error it expects into a plain value; any other kind
 * passes through to the caller.
 */
#include "testkit/errors.h"

#include "core/platform/errors.h"

namespace gryndle::testkit {

std::string RegistryErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ERegistryException& error) {
        return error.what();
    }
    return "no error";
}

int IoErrorCodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EInOutError& error) {
        return error.ErrorCode();
    }
    return 0;
}

} // namespace gryndle::testkit
