// The automation language's `screenshot FILE` saves the frame with write_png.
#pragma once
#include "platform/headless/png_write.h"
