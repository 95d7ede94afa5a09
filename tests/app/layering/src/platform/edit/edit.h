#pragma once
#include "platform/keys/keys.h"
#include "core/base.h"
#include "shell/window.h"
