#pragma once
#include "app/start.h"
#include "shell/window.h"
#include "core/state.h"
