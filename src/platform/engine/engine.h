#pragma once

// Everything a component needs of the player.
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/log.h"
#include "platform/engine/player.h"
#include "platform/engine/result.h"
#include "platform/engine/settings.h"
#include "platform/engine/task.h"
#include "platform/engine/time.h"
