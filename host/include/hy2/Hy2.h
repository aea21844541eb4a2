// Everything a plug-in sees of the host. The rules for calling it (threads,
// where each operation may be called, ownership) open hy2/HyApi.h.
#pragma once

#include "hy2/Hy2dCurve.h"
#include "hy2/HyBehavior.h"
#include "hy2/HyBehaviorContext.h"
#include "hy2/HyBlockFacts.h"
#include "hy2/HyContext.h"
#include "hy2/HyDeclaration.h"
#include "hy2/HyInput.h"
#include "hy2/HyObjects.h"
#include "hy2/HyParameter.h"
#include "hy2/HyParameterSlot.h"
#include "hy2/HyPlatform.h"
#include "hy2/HyPluginInfo.h"
#include "hy2/HyPrototype.h"
#include "hy2/HyRender.h"
#include "hy2/HyScene.h"
#include "hy2/HyString.h"
#include "hy2/HyTriggerStates.h"
#include "hy2/HyTypes.h"
#include "hy2/LuMath.h"
