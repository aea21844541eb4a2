// Pins the layouts that modules compile against (filled in below).
#include "hy2/HyVersion.h"
