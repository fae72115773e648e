#pragma once
// What error an action raises, for tables of expected failures.

#include <functional>
#include <string>

namespace gryndle::testkit {

// The text of the registry error the action raises, or "no error".
std::string RegistryErrorOf(const std::function<void()>& action);

// The code of the I/O error the action raises, 0 when it raises none.
int IoErrorCodeOf(const std::function<void()>& action);

} // namespace gryndle::testkit
