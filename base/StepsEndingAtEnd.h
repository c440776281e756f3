#pragma once
// A loop over a run in fixed-size steps that covers a run of any length from
// one step up: when the length is not a whole number of steps, the last step
// is moved back to end at the run's last element. That step then writes
// again some elements that the step before it wrote, with the same values:
// a step's output depends only on its own input, and input and output never
// overlap. So nothing is read or written past the run, and there is no
// element-by-element tail.

#include <concepts>

namespace quillfax {

// Calls `step(i)` for i = 0, size, 2 * size, ... while a whole step fits, and
// finally for count - size if elements are left; `count` >= `size` > 0.
template <std::integral Index, typename Step>
[[gnu::always_inline]] inline void forStepsEndingAtEnd(Index count, Index size, Step step)
{
    const Index last = count - size;
    for (Index i = 0; i < last; i += size) {
        step(i);
    }
    step(last);
}

}  // namespace quillfax
