#pragma once
#include "core/state.h"
#include "platform/edit/edit.h"
#include "app/start.h"
