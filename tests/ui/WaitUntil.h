#pragma once
// Waiting in a window test for what the event loop brings about. It stands in
// for QTRY_*, whose expansion trips -Wconversion under newer Qt versions; the
// caller checks afterwards what it waited for, so a failure shows the values.

#include <QTest>

// Handles events until `holds()` is true or `milliseconds` have passed.
template <typename Condition>
void waitUntil(Condition holds, int milliseconds = 5000)
{
    static_cast<void>(QTest::qWaitFor(holds, milliseconds));
}
