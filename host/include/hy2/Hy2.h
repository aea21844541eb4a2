// Everything a plug-in sees of the host.
#pragma once

#include "hy2/Hy2dCurve.h"
#include "hy2/HyBehavior.h"
#include "hy2/HyContext.h"
#include "hy2/HyDeclaration.h"
#include "hy2/HyInput.h"
#include "hy2/HyObjects.h"
#include "hy2/HyParameter.h"
#include "hy2/HyPlatform.h"
#include "hy2/HyPluginInfo.h"
#include "hy2/HyRender.h"
#include "hy2/HyScene.h"
#include "hy2/HyTypes.h"
#include "hy2/LuMath.h"
