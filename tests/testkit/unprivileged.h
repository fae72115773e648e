#pragma once
// Runs a check where the system refuses rights: as root (as CI runs) in a child
// process that has dropped to the unprivileged user "nobody".

#include <functional>

namespace gryndle::testkit {

// Runs check in a child process without root's rights and gives its result;
// -1 when rights cannot be dropped here. On Windows, runs it directly.
int RunUnprivileged(const std::function<int()>& check);

} // namespace gryndle::testkit
