#pragma once
// A disposition or a recovery cut short as a kill cuts it: run in a child
// process that dies right after a given step of the file system (the step seam
// of moves, erases and recoveries), so that a test sees what a crash at that
// moment leaves. On POSIX the child is a fork that raises SIGKILL; on Windows,
// which has no fork, the test program is started again to run the one task
// and ends itself with TerminateProcess. A test program that uses it has
// killed_child_main.cpp as its main.

#include <functional>
#include <string>
#include <vector>

namespace gryndle::testkit {

using TChildTask = std::function<void(const std::vector<std::string>& arguments)>;

// Makes a task known by name to this test program and to its children;
// registered before main runs (a static object's constructor).
bool RegisterChildTask(const std::string& name, TChildTask task);

// Runs the named task with its arguments in a child killed right after its
// step'th step (0: never); true when the child was killed. An error the task
// raises ends the child normally.
bool RunKilledAt(int step, const std::string& task, const std::vector<std::string>& arguments);

// In main: runs the task a parent started this process for, and gives its exit
// code; -1 when this process is no such child.
int RunAsChild();

} // namespace gryndle::testkit
