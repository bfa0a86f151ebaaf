#include "common/ui/counter.h"

#include <QLCDNumber>

void StyleCounter(QLCDNumber* counter)
{
    // Thin flat segments in a tall digit cell read better than thick ones
    // crowded into a small one.
    counter->setSegmentStyle(QLCDNumber::Flat);
    counter->setFrameShape(QFrame::NoFrame);
    const int digits = counter->digitCount();
    counter->setFixedSize(digits * 26 + 18, 46);
    counter->setStyleSheet(QStringLiteral("QLCDNumber { background: #0f1d14; color: #62ff84;"
                                          " border: 2px inset #53645a; padding: 4px 6px; }"));
}
