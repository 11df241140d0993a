// The whole PC in one include, for the program's modules.
#pragma once
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/idle.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/speaker.h"
#include "platform/video.h"
