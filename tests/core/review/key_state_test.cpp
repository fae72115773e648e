/*
 * Plays written sequences of key events through TKeyStates and compares what it says of the
 * presses with the expected letters. A sequence is a list of steps, which PressesOf feeds in order
 * to one TKeyStates, collecting a letter per press. Order matters, because the answer for a press
 * depends on the presses, releases and losses of the keyboard before it.
 */
#include "core/review/key_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gryndle {
namespace {

constexpr int Del = 46;
constexpr int Esc = 27;

// One step of a sequence: a key event, or the keyboard going to another program.
struct Step {
    char kind; // 'P' press, 'R' release, 'L' keyboard lost
    // The defaults keep steps short: {'L'} needs no key, and {'P', Del} leaves the time at 0,
    // which stands for an event without a time stamp.
    int key = Del;
    std::uint64_t time = 0;
    bool flagged = false;
};

struct Sequence {
    const char* what;
    std::vector<Step> steps;
    // For each press in order: 'F' a first press, 'r' a key already down.
    std::string presses;
};

std::string PressesOf(const std::vector<Step>& steps) {
    TKeyStates states;
    std::string presses;
    for (const Step& step : steps) {
        if (step.kind == 'L') {
            states.ReleaseAll();
            continue;
        }
        // Releases go through WasDown as well, though their result is dropped: the next press is
        // judged against them. In the X case without detectable auto-repeat, the release at 600
        // and the press at 600 make a repeat, 'r', while in "two taps" the release at 200 and the
        // press at 300 make a new press, 'F'.
        bool wasDown = states.WasDown({step.kind == 'P', step.key, step.time, step.flagged});
        if (step.kind == 'P')
            presses += wasDown ? 'r' : 'F';
    }
    return presses;
}

TEST(TKeyStates, AKeyHeldDownIsPressedOnceHoweverItsRepeatsArrive) {
    const std::vector<Sequence> sequences = {
        {"a tap", {{'P', Del, 100}, {'R', Del, 180}}, "F"},
        {"X without detectable auto-repeat: unflagged release and press pairs with one stamp",
         {{'P', Del, 100},
          {'R', Del, 600},
          {'P', Del, 600},
          {'R', Del, 633},
          {'P', Del, 633},
          {'R', Del, 900}},
         "Frr"},
        {"X with detectable auto-repeat: flagged presses only",
         {{'P', Del, 100}, {'P', Del, 600, true}, {'P', Del, 633, true}, {'R', Del, 900}},
         "Frr"},
        {"repeated presses that nobody flagged", {{'P', Del, 100}, {'P', Del, 600}, {'P', Del, 633}}, "Frr"},
        {"Wayland and Windows through Qt: flagged pairs",
         {{'P', Del, 100},
          {'R', Del, 600, true},
          {'P', Del, 600, true},
          {'R', Del, 633, true},
          {'P', Del, 633, true},
          {'R', Del, 900}},
         "Frr"},
        {"Windows: bit 30 set on the first press seen, the key held before the window had the keyboard",
         {{'P', Del, 100, true}, {'R', Del, 200}},
         "r"},
        {"two taps", {{'P', Del, 100}, {'R', Del, 200}, {'P', Del, 300}, {'R', Del, 400}}, "FF"},
        {"a press at the stamp of the release of another key is a press of its own",
         {{'P', Del, 100}, {'R', Del, 200}, {'P', Esc, 200}},
         "FF"},
        {"a release and press of one stamp with another key between them",
         {{'P', Del, 100}, {'R', Del, 200}, {'R', Esc, 200}, {'P', Del, 200}},
         "FF"},
        {"events without time stamps never pair", {{'P', Del}, {'R', Del}, {'P', Del}}, "FF"},
        {"two keys held: each has its own state",
         {{'P', Del, 100}, {'P', Esc, 150}, {'P', Del, 600}, {'R', Esc, 700}, {'P', Esc, 800}},
         "FFrF"},
        {"the keyboard lost while a key was down: its release went elsewhere",
         {{'P', Del, 100}, {'L'}, {'P', Del, 5000}},
         "FF"},
        {"a key without a code is down only when flagged",
         {{'P', 0, 100}, {'P', 0, 600}, {'P', 0, 633, true}},
         "FFr"},
    };
    // PressesOf makes a new TKeyStates per call, so no key stays down from one sequence into the
    // next.
    for (const Sequence& sequence : sequences)
        EXPECT_EQ(PressesOf(sequence.steps), sequence.presses) << sequence.what;
}

} // namespace
} // namespace gryndle
