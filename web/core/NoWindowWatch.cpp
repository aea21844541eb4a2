// The page has no X connection to lose: the renderer's fault point is idle.
#include "player/render/XWindowWatch.h"

void XConnectionFaultPoint() {}
