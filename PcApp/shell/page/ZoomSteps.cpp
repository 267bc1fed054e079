/*
 * Maps an integer step to a zoom factor, a percentage label and a menu caption, clamping every
 * step to kMinStep through kMaxStep. Step 2 gives 1.2 and "120%".
 */
#include "shell/page/ZoomSteps.h"

#include <algorithm>

namespace ZoomSteps {

double Factor(int step) {
    return 1.0 + 0.1 * std::clamp(step, kMinStep, kMaxStep);
}

int Next(int step, int direction) {
    // Only the sign of direction counts: a direction of 5 moves one step.
    return std::clamp(step + (direction > 0 ? 1 : direction < 0 ? -1 : 0), kMinStep, kMaxStep);
}

QString Label(int step) {
    return QStringLiteral("%1%").arg(100 + 10 * std::clamp(step, kMinStep, kMaxStep));
}

QString MenuCaption(int step) {
    return step == 0 ? QStringLiteral("页面缩放") : QStringLiteral("页面缩放(%1)").arg(Label(step));
}

}  // namespace ZoomSteps
