/*
 * Runs a task in a process of its own and ends it abruptly once the file-moving code has reported
 * a chosen number of steps. RunKilledAt makes that process: a fork goes straight into RunTask,
 * while on Windows a second start of the program finds step, task and arguments in its
 * environment, where RunAsChild picks them up. RunTask sets the counters and hooks CountStep in
 * before the task starts. A newly started program shares no memory with its parent, so tasks are
 * looked up by name.
 */
#include "testkit/killed_child.h"

#include "core/platform/pair_move/pair_move.h"

#include <cstdlib>
#include <map>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace gryndle::testkit {

namespace {

// Built on first use, because tasks are registered by static constructors, whose order across
// source files isn't fixed.
std::map<std::string, TChildTask>& Tasks() {
    static std::map<std::string, TChildTask> tasks;
    return tasks;
}

int stepsTaken = 0;
// CountStep counts before it compares, so the first step is 1 and a 0 here never matches.
int killAtStep = 0;

#ifdef _WIN32
// The exit code of a child that ended itself at its step.
constexpr DWORD KilledCode = 0xDEAD;
#endif

// No destructor, exit handler or stream flush runs, as in a crash.
void Die() {
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), KilledCode);
#else
    raise(SIGKILL);
#endif
}

void CountStep() {
    if (++stepsTaken == killAtStep)
        Die();
}

void RunTask(int step, const std::string& task, const std::vector<std::string>& arguments) {
    stepsTaken = 0;
    killAtStep = step;
    platform::SetMoveStepHook(&CountStep);
    try {
        // An unknown name makes at() throw as well; the parent then sees an ordinary end and
        // RunKilledAt gives false.
        Tasks().at(task)(arguments);
    } catch (...) {
    }
}

#ifdef _WIN32
constexpr const char* TaskVariable = "GRYNDLE_CHILD_TASK";
constexpr const char* StepVariable = "GRYNDLE_CHILD_KILL_AT";
constexpr const char* ArgumentsVariable = "GRYNDLE_CHILD_ARGUMENTS";

// The arguments as one variable's value: each as hexadecimal bytes, ended by a blank.
std::string Encoded(const std::vector<std::string>& arguments) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::string& argument : arguments) {
        for (unsigned char c : argument) {
            text += digits[c >> 4];
            text += digits[c & 15];
        }
        text += ' ';
    }
    return text;
}

// Undoes Encoded. Each blank opens a new argument, so the last one leaves an empty extra that is
// dropped at the end: 6162 and two blanks give ab and an empty argument, and an empty text gives
// none.
std::vector<std::string> Decoded(const std::string& text) {
    std::vector<std::string> arguments(1);
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == ' ') {
            arguments.emplace_back();
            ++at;
            continue;
        }
        arguments.back() += static_cast<char>(std::stoi(text.substr(at, 2), nullptr, 16));
        at += 2;
    }
    arguments.pop_back();
    return arguments;
}
#endif

} // namespace

bool RegisterChildTask(const std::string& name, TChildTask task) {
    Tasks()[name] = std::move(task);
    return true;
}

bool RunKilledAt(int step, const std::string& task, const std::vector<std::string>& arguments) {
#ifdef _WIN32
    // The child's environment is this process's own as the runtime holds it, and the task's.
    std::string block;
    for (char** variable = _environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        // The parent's own variables of this prefix are left out, so none can stand beside the
        // ones added below.
        if (entry.rfind("GRYNDLE_CHILD_", 0) != 0)
            block += entry + '\0';
    }
    block += std::string(TaskVariable) + "=" + task + '\0';
    block += std::string(StepVariable) + "=" + std::to_string(step) + '\0';
    block += std::string(ArgumentsVariable) + "=" + Encoded(arguments) + '\0';
    block += '\0';
    char self[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = "\"" + std::string(self, length) + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // Wine under load now and then refuses a start for a moment: it is tried again a few times.
    DWORD refused = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, block.data(), nullptr,
                           &startup, &child)) {
            // Clears the code of an earlier refusal, or the check below would throw although the
            // child runs.
            refused = 0;
            break;
        }
        refused = GetLastError();
        Sleep(200);
    }
    if (refused != 0)
        throw std::runtime_error("the child process could not be started: error " + std::to_string(refused));
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return code == KilledCode;
#else
    pid_t child = fork();
    if (child == 0) {
        RunTask(step, task, arguments);
        // _exit keeps the child from running the parent's exit handlers, flushing its copied
        // buffers or returning into the tests.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
#endif
}

int RunAsChild() {
#ifdef _WIN32
    const char* task = std::getenv(TaskVariable);
    if (task == nullptr || *task == '\0')
        return -1;
    const char* step = std::getenv(StepVariable);
    const char* arguments = std::getenv(ArgumentsVariable);
    RunTask(step != nullptr ? std::atoi(step) : 0, task, Decoded(arguments != nullptr ? arguments : ""));
    return 0;
#else
    return -1;
#endif
}

} // namespace gryndle::testkit
