#pragma once
// The transition types a page stores. Types up to the cross-fade count their frames in steps;
// the later ones run by a progress from 0 to 1.

namespace qlx {

enum ETransitionType : int {
    kTransitionNone = 0,              // so is every type below it
    kTransitionDissolve = 1,          // pixels change over by a threshold on a pattern
    kTransitionUncoverFromTop = 2,    // the old page is wiped away and the new one uncovered
    kTransitionUncoverFromBottom = 3,
    kTransitionUncoverFromLeft = 4,
    kTransitionUncoverFromRight = 5,
    kTransitionSlideFromTop = 6,      // the new page slides in over the old one
    kTransitionSlideFromBottom = 7,
    kTransitionSlideFromLeft = 8,
    kTransitionSlideFromRight = 9,
    kTransitionBlinds = 10,           // bands of rows uncover the new page
    kTransitionSlidingBlinds = 11,    // each band of the new page slides in
    kTransitionCrossFade = 12,
    kTransitionBurn = 13,
    kTransitionScatterUp = 14,        // the old page's pixels fly off beyond the top edge
    kTransitionScatterDown = 15,      // ... and fall below the bottom edge
    kTransitionRollAway = 16,         // the old page rolls up off the new one
    kTransitionRollOn = 17,           // the new page unrolls over the old one
    kTransitionPlugin = 18,           // a plug-in module computes the frames
};

// Whether a type runs by progress rather than by counted steps.
constexpr bool RunsByProgress(int type)
{
    return type > kTransitionCrossFade;
}

} // namespace qlx
