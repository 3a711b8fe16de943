// Inner workings of the windowing layer, gathered for its white-box tests.
// Qt is allowed here; nothing outside app/pm and its tests includes this.
#pragma once

#include "bridge.h"
#include "controls.h"
#include "cp437.h"
#include "geometry.h"
#include "presparam.h"
#include "queue.h"
#include "realise.h"
#include "resources.h"
#include "table.h"
#include "toplevel.h"
#include "window.h"
