// Everything a plug-in sees of the host.
#pragma once

#include "host/Hy2dCurve.h"
#include "host/HyBehavior.h"
#include "host/HyContext.h"
#include "host/HyDeclaration.h"
#include "host/HyInput.h"
#include "host/HyObjects.h"
#include "host/HyParameter.h"
#include "host/HyPlatform.h"
#include "host/HyPluginInfo.h"
#include "host/HyRender.h"
#include "host/HyScene.h"
#include "host/HyTypes.h"
#include "host/LuMath.h"
