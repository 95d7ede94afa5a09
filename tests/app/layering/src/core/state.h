#pragma once
#include "core/base.h"
#include "shell/window.h"
